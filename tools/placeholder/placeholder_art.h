// Placeholder pictures for the content pipeline: a labelled, outlined shape on a transparent
// background, drawn in memory and written as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace placeholder {

// The largest width or height drawPlaceholder and writePng accept, in pixels.
constexpr int kMaxSide = 16384;

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
};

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

// What drawPlaceholder draws.
struct Placeholder {
  int width = 128;   // pixels, 1..kMaxSide
  int height = 128;  // pixels, 1..kMaxSide
  Shape shape = Shape::RoundRect;
  Rgba fill{200, 200, 200, 255};
  Rgba outline{40, 40, 40, 255};  // drawn inside the shape's edge, about 3.5% of the shorter side
  // Centred; '\n' starts a new line; characters outside printable ASCII are drawn as '?'.
  std::string label;
  Rgba labelColor{20, 20, 20, 255};  // drawn over a contrasting halo so it reads on any fill
};

// The picture as width * height RGBA8 pixels (straight alpha, top row first, no row padding);
// empty when a side is outside 1..kMaxSide. The label is scaled by a whole factor, as large as
// fits inside the shape; a label too wide even unscaled is wrapped at spaces, and what still does
// not fit is clipped.
std::vector<uint8_t> drawPlaceholder(const Placeholder& picture);

// Writes RGBA8 pixels (layout as drawPlaceholder's) as an 8-bit RGBA PNG with fast compression.
// The file is written beside `path` and renamed into place, so a reader never sees half a file.
// False, with a reason in `error` when given, on bad arguments or any write failure.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, size_t size,
              std::string* error = nullptr);
inline bool writePng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& rgba, std::string* error = nullptr) {
  return writePng(path, width, height, rgba.data(), rgba.size(), error);
}

}  // namespace placeholder
