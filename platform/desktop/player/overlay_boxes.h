// Text drawn as boxes of one colour each: a 5 × 7 pixel font, each of its pixels a square of
// `scale` output pixels, a row's neighbouring pixels one box. What any output can draw without a
// font or a texture (a scissored clear in GL, a filled rectangle in a surface).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// A rectangle in output pixels (y down) of one opaque colour.
struct OverlayBox {
  int x = 0, y = 0, w = 0, h = 0;
  uint8_t r = 0, g = 0, b = 0;
};

// The boxes of `lines` of text (printable ASCII; anything else shows as '?') at (x, y), on a dark
// backdrop a little larger than the text, which comes first.
std::vector<OverlayBox> textBoxes(const std::vector<std::string>& lines, int x, int y, int scale);

}  // namespace desktop
