// A built-in 5x7 pixel font for printable ASCII, used to label placeholder pictures.
#pragma once

#include <cstdint>

namespace placeholder {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// The glyph for `c` as kGlyphWidth column bytes, left to right; bit 0 of each byte is the top row.
// Characters outside 32..126 get the glyph for '?'.
const uint8_t* glyphColumns(unsigned char c);

}  // namespace placeholder
