// Pictures of the content pipeline: SVG documents rendered by librsvg into RGBA pixels and
// written as PNG, and the plain shapes and colours picture lists describe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace artwork {

// The largest width or height renderSvg and writePng accept, in pixels.
constexpr int kMaxSide = 16384;

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
};

// "#rrggbb" (the alpha is left out: SVG takes it as an opacity of its own).
std::string hexColor(Rgba c);

enum class Shape {
  Rect,       // fills the whole picture
  RoundRect,  // the whole picture, corners rounded by a fifth of the shorter side
  Ellipse,    // touches all four edges
  Circle,     // centred, diameter the shorter side
  Star,       // five points, one up, as large as fits
  Frame,      // the picture's border only; the inside stays transparent
};

// "rect", "roundrect", "ellipse", "circle", "star" or "frame". False for any other name.
bool parseShape(const std::string& name, Shape& out);
const char* shapeName(Shape shape);

// Renders an SVG document (UTF-8 text) into width * height RGBA8 pixels (straight alpha, top row
// first, no row padding): the document's own size or viewBox is fitted into the picture, keeping
// its aspect. Text is set with the fonts fontconfig finds. False, with the reason in `error`, on
// a malformed document or a side outside 1..kMaxSide.
bool renderSvg(const std::string& svg, int width, int height, std::vector<uint8_t>& rgba,
               std::string& error);

// The font family text is set in ("Comic Neue", from the Debian package fonts-comic-neue).
constexpr const char* kTextFont = "Comic Neue";
// The family fontconfig picks for `family`: `family` itself when it is installed, else the one
// that stands in for it.
std::string installedFont(const std::string& family);

// Writes RGBA8 pixels (layout as renderSvg's) as an 8-bit RGBA PNG with fast compression.
// The file is written beside `path` and renamed into place, so a reader never sees half a file.
// False, with a reason in `error` when given, on bad arguments or any write failure.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, size_t size,
              std::string* error = nullptr);
inline bool writePng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& rgba, std::string* error = nullptr) {
  return writePng(path, width, height, rgba.data(), rgba.size(), error);
}

}  // namespace artwork
