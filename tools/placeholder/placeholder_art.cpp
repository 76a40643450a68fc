/*
 * Draws a shape with an outline and an optional label into an RGBA buffer, and writes such buffers
 * as PNG. drawPlaceholder derives the geometry from the picture's size and hands drawShape a
 * distance functor, whose signed distances become coverage and colour. drawLabel then wraps,
 * scales and blends the text over the result, so it has to run after the shape. The buffer holds
 * straight alpha throughout and starts out transparent, which lets drawShape skip the pixels
 * outside. writePng is separate: it takes finished pixels and replaces the target file only after
 * a complete write.
 */
#include "placeholder_art.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "font5x7.h"

namespace placeholder {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kGlyphAdvance = kGlyphWidth + 1;  // one blank column between letters
constexpr int kLineAdvance = kGlyphHeight + 2;  // two blank rows between lines

float clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v))));
}

// Signed distance, in pixels, from a point to the shape's edge: negative inside. Pixel centres
// are at half-integer coordinates; y grows downwards.
struct BoxDistance {
  // Read by drawShape: true promises that the distance changes by at most one per pixel moved,
  // which its tile shortcut depends on. A functor that only approximates the distance has to say
  // false.
  static constexpr bool kExact = true;
  float cx, cy, hx, hy, radius;
  float operator()(float x, float y) const {
    // Measures from a box shrunk by the radius, whose corners are the centres of the rounding
    // circles. With centre and half sizes 50 and radius 20, the point (95, 95) gives qx = qy = 45
    // - 30 = 15.
    const float qx = std::fabs(x - cx) - (hx - radius);
    const float qy = std::fabs(y - cy) - (hy - radius);
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    // At most one of the first two terms is nonzero: the root outside the shrunk box, the min
    // inside it. The point (95, 95) above yields 21.2 - 20 = 1.2, just outside the rounded corner,
    // while (50, 95) yields 15 - 20 = -5.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  }
};

// A close approximation of the distance to an ellipse, exact on the edge itself, which is all
// the antialiasing and the outline need.
struct EllipseDistance {
  static constexpr bool kExact = false;
  float cx, cy, a, b;
  float operator()(float x, float y) const {
    const float px = x - cx;
    const float py = y - cy;
    // k0 is 1 on the edge, and k1 / k0 is the length of its gradient, so the result is k0 - 1
    // divided by its slope. For a = 100, b = 50 and a point 110 to the right of the centre, k0 =
    // 1.1 and k1 = 0.011, giving 10.
    const float k0 = std::sqrt((px / a) * (px / a) + (py / b) * (py / b));
    const float k1 = std::sqrt((px / (a * a)) * (px / (a * a)) + (py / (b * b)) * (py / (b * b)));
    // At the centre both terms vanish; the shorter half axis is the true depth there and avoids a
    // division by zero.
    if (k1 < 1e-6f) return -std::min(a, b);
    return k0 * (k0 - 1.0f) / k1;
  }
};

struct CircleDistance {
  static constexpr bool kExact = true;
  float cx, cy, r;
  float operator()(float x, float y) const { return std::hypot(x - cx, y - cy) - r; }
};

struct PolygonDistance {
  static constexpr bool kExact = true;
  static constexpr int kCorners = 10;
  float vx[kCorners], vy[kCorners];
  float operator()(float x, float y) const {
    float best = 1e30f;
    // Flipped at every edge crossed. The test requires the edge's ends to lie on different sides
    // of y, so ey is not zero where it divides, and a corner shared by two edges is not counted
    // twice as the ray passes it.
    bool inside = false;
    // j trails i by one and starts at the last corner, so the closing edge is included.
    for (int i = 0, j = kCorners - 1; i < kCorners; j = i++) {
      const float ex = vx[j] - vx[i], ey = vy[j] - vy[i];
      const float wx = x - vx[i], wy = y - vy[i];
      // The nearest point of the edge as a fraction of its length, held to 0..1 so that beyond an
      // end the corner itself counts. Neighbouring corners must differ, or this divides by zero.
      const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
      const float dx = wx - ex * t, dy = wy - ey * t;
      // Compares squared distances, which leaves a single square root for the end.
      best = std::min(best, dx * dx + dy * dy);
      // Even-odd rule: count edges crossed by a ray from the point towards +x.
      if ((vy[i] > y) != (vy[j] > y) && x < vx[i] + (y - vy[i]) * ex / ey) inside = !inside;
    }
    return inside ? -std::sqrt(best) : std::sqrt(best);
  }
};

// Fills the picture with the shape: `fill` inside, `outline` in a band `thickness` wide along the
// inner side of the edge, with a one-pixel antialiased edge. Pixels outside stay transparent.
// Works in tiles: when the distance is exact (changes by at most one per pixel moved), one look-up
// at a tile's centre settles tiles lying wholly outside or wholly in the fill, so only the tiles
// along the edge cost a look-up per pixel.
template <typename Distance>
void drawShape(uint8_t* out, int w, int h, const Distance& distance, float thickness, Rgba fill,
               Rgba outline, bool frameOnly) {
  constexpr int kTile = 8;
  const float fillA = fill.a / 255.0f;
  const float lineA = outline.a / 255.0f;
  const size_t stride = static_cast<size_t>(w) * 4;
  for (int ty = 0; ty < h; ty += kTile) {
    // Tiles at the right and bottom borders may be smaller than kTile.
    const int th = std::min(kTile, h - ty);
    for (int tx = 0; tx < w; tx += kTile) {
      const int tw = std::min(kTile, w - tx);
      if (Distance::kExact) {
        const float d = distance(tx + tw / 2.0f, ty + th / 2.0f);
        // The farthest pixel centre of the tile from the tile's centre.
        const float reach = 0.5f * std::sqrt(float((tw - 1) * (tw - 1) + (th - 1) * (th - 1)));
        // For a full 8x8 tile reach is 0.5 * sqrt(98), about 4.95, so a centre distance of 5.45 or
        // more leaves each pixel without coverage.
        if (d - reach >= 0.5f) continue;
        // The same bound inwards, past the outline: with a thickness of 3 the centre has to be at
        // about -8.45 or deeper.
        if (d + reach + thickness <= -0.5f) {
          if (frameOnly) continue;
          for (int y = ty; y < ty + th; ++y) {
            uint8_t* p = out + static_cast<size_t>(y) * stride + static_cast<size_t>(tx) * 4;
            // Copies the colour whole, which relies on Rgba being four bytes in the buffer's r, g,
            // b, a order.
            for (int x = 0; x < tw; ++x, p += 4) std::memcpy(p, &fill, 4);
          }
          continue;
        }
      }
      for (int y = ty; y < ty + th; ++y) {
        uint8_t* p = out + static_cast<size_t>(y) * stride + static_cast<size_t>(tx) * 4;
        const float py = y + 0.5f;
        for (int x = tx; x < tx + tw; ++x, p += 4) {
          const float d = distance(x + 0.5f, py);
          // Falls from 1 half a pixel inside the edge, through 0.5 on it, to 0 half a pixel
          // outside.
          const float coverage = clamp01(0.5f - d);
          if (coverage <= 0.0f) continue;
          // The same ramp moved inwards by the thickness, giving the fill's share. With a
          // thickness of 3, d = -1 gives 0 and so pure outline, -3 gives an even mix and -4 pure
          // fill.
          const float inner = clamp01(0.5f - (d + thickness));
          if (frameOnly) {
            p[0] = outline.r;
            p[1] = outline.g;
            p[2] = outline.b;
            // coverage - inner is the part of the pixel the band covers. Only alpha varies, since
            // straight alpha keeps the colour itself unmixed.
            p[3] = toByte(outline.a * (coverage - inner));
            continue;
          }
          if (inner >= 1.0f && coverage >= 1.0f) {
            std::memcpy(p, &fill, 4);
            continue;
          }
          // Mix fill and outline with premultiplied weights, then scale by the edge coverage.
          const float wf = inner * fillA;
          const float wl = (1.0f - inner) * lineA;
          const float a = wf + wl;
          // Both paints may be transparent here, and the division below needs a nonzero weight.
          if (a <= 0.0f) continue;
          // Dividing by the summed weight returns to straight alpha: beside a fully transparent
          // outline the fill keeps its colour and only its alpha fades.
          p[0] = toByte((fill.r * wf + outline.r * wl) / a);
          p[1] = toByte((fill.g * wf + outline.g * wl) / a);
          p[2] = toByte((fill.b * wf + outline.b * wl) / a);
          p[3] = toByte(255.0f * a * coverage);
        }
      }
    }
  }
}

// Straight-alpha "source over destination" for one pixel.
void blendOver(uint8_t* p, Rgba c) {
  // Besides saving work, this keeps `a` above zero for the divisions below.
  if (c.a == 0) return;
  const float sa = c.a / 255.0f;
  // What still shows of the pixel underneath: nothing under an opaque colour, all of its alpha
  // under a nearly transparent one.
  const float da = p[3] / 255.0f * (1.0f - sa);
  const float a = sa + da;
  p[0] = toByte((c.r * sa + p[0] * da) / a);
  p[1] = toByte((c.g * sa + p[1] * da) / a);
  p[2] = toByte((c.b * sa + p[2] * da) / a);
  p[3] = toByte(255.0f * a);
}

// The label as lines of printable ASCII: '\r' dropped, tabs as spaces, each UTF-8 sequence as '?'.
std::vector<std::string> labelLines(const std::string& label) {
  // Starts with one empty line, so back() is valid from the first character on; a trailing newline
  // leaves an empty last line.
  std::vector<std::string> lines(1);
  for (unsigned char c : label) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c == '\r' || (c >= 0x80 && c < 0xc0)) {
      // UTF-8 continuation bytes are dropped, so a two-byte letter yields one '?', from its lead
      // byte.
      continue;
    } else if (c == '\t') {
      lines.back() += ' ';
    } else if (c < 32 || c > 126) {
      lines.back() += '?';
    } else {
      lines.back() += static_cast<char>(c);
    }
  }
  return lines;
}

// Breaks lines longer than `maxColumns` at spaces, and mid-word when one word alone is too long.
std::vector<std::string> wrapLines(const std::vector<std::string>& lines, size_t maxColumns) {
  // maxColumns must be at least 1, or the loop that cuts long words would make no progress. With
  // 5, "ab cd efghijk" becomes "ab cd", "efghi" and "jk".
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    // Lines that fit keep their spacing, and empty ones stay as blank rows.
    if (line.size() <= maxColumns) {
      out.push_back(line);
      continue;
    }
    std::string current;
    size_t at = 0;
    while (at < line.size()) {
      // find gives npos after the last space; the min turns that into the line's end, and `at`
      // then moves past it and ends the loop.
      const size_t space = std::min(line.find(' ', at), line.size());
      std::string word = line.substr(at, space - at);
      at = space + 1;
      while (word.size() > maxColumns) {
        if (!current.empty()) out.push_back(std::move(current));
        // A moved-from string has unspecified contents, so it is emptied before being used again.
        current.clear();
        out.push_back(word.substr(0, maxColumns));
        word.erase(0, maxColumns);
      }
      // Runs of spaces produce empty words; dropping them collapses the run in a wrapped line.
      if (word.empty()) continue;
      if (current.empty()) {
        current = std::move(word);
      } else if (current.size() + 1 + word.size() <= maxColumns) {
        current += ' ' + word;
      } else {
        out.push_back(std::move(current));
        current = std::move(word);
      }
    }
    if (!current.empty()) out.push_back(std::move(current));
  }
  return out;
}

size_t widestLine(const std::vector<std::string>& lines) {
  size_t columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, line.size());
  return columns;
}

// Centre and full sides, unlike BoxDistance, which takes half sizes.
struct LabelBox {
  float cx, cy, w, h;
};

void drawLabel(uint8_t* out, int w, int h, const std::string& label, const LabelBox& box,
               Rgba color) {
  std::vector<std::string> lines = labelLines(label);
  size_t columns = widestLine(lines);
  // An empty label or one of line breaks alone has nothing to draw, and textW would come out
  // negative.
  if (columns == 0) return;
  // Too wide even unscaled: wrap to the box.
  if (static_cast<float>(columns * kGlyphAdvance - 1) > box.w) {
    // n letters take 6n - 1 pixels, as the last has no gap after it: a box 47 wide fits (47 + 1) /
    // 6 = 8 columns. At least one column is kept, as wrapLines requires.
    const size_t fit = static_cast<size_t>(std::max(1.0f, (box.w + 1) / kGlyphAdvance));
    lines = wrapLines(lines, fit);
    columns = widestLine(lines);
  }
  const int textW = static_cast<int>(columns) * kGlyphAdvance - 1;
  const int textH = static_cast<int>(lines.size()) * kLineAdvance - (kLineAdvance - kGlyphHeight);

  // The largest whole scale that fits the box, keeping the text to 60% of the box height so a
  // short word does not swamp the shape.
  int scale = static_cast<int>(std::min(box.w / textW, 0.6f * box.h / textH));
  // One five-letter word measures 29 x 7, so a 200 x 100 box allows min(6.9, 8.6), cut to 6. Text
  // too large for its box is still drawn at scale 1.
  scale = std::max(scale, 1);
  // Grows with the letters: 1 pixel at scale 1, 2 at scale 6, 3 at scale 9.
  const int halo = std::max(1, (scale + 1) / 3);

  // Mask over the text's bounding box: 2 = letter, 1 = halo around it.
  const int top = static_cast<int>(std::lround(box.cy - textH * scale / 2.0f));
  const int left = static_cast<int>(std::lround(box.cx - textW * scale / 2.0f));
  // The mask covers only the part inside the picture, so text running over the border is cut there
  // and the blending below stays within the buffer.
  const int x0 = std::max(0, left - halo), x1 = std::min(w, left + textW * scale + halo);
  const int y0 = std::max(0, top - halo), y1 = std::min(h, top + textH * scale + halo);
  if (x0 >= x1 || y0 >= y1) return;
  const int mw = x1 - x0;
  std::vector<uint8_t> mask(static_cast<size_t>(mw) * static_cast<size_t>(y1 - y0), 0);
  // Marks a rectangle that excludes bx and by, clipped to the mask. Taking the larger value keeps
  // the halo of one dot from erasing a neighbouring letter dot, whatever the order.
  auto mark = [&](int ax, int ay, int bx, int by, uint8_t value) {
    ax = std::max(ax, x0), ay = std::max(ay, y0), bx = std::min(bx, x1), by = std::min(by, y1);
    for (int y = ay; y < by; ++y) {
      uint8_t* row = mask.data() + static_cast<size_t>(y - y0) * static_cast<size_t>(mw);
      for (int x = ax; x < bx; ++x) row[x - x0] = std::max(row[x - x0], value);
    }
  };
  for (size_t li = 0; li < lines.size(); ++li) {
    const std::string& line = lines[li];
    const int lineW = static_cast<int>(line.size()) * kGlyphAdvance - 1;
    // Centres a shorter line within the widest one.
    const int lx = left + (textW - lineW) * scale / 2;
    const int ly = top + static_cast<int>(li) * kLineAdvance * scale;
    for (size_t ci = 0; ci < line.size(); ++ci) {
      const uint8_t* glyph = glyphColumns(static_cast<unsigned char>(line[ci]));
      const int gx = lx + static_cast<int>(ci) * kGlyphAdvance * scale;
      for (int col = 0; col < kGlyphWidth; ++col) {
        for (int row = 0; row < kGlyphHeight; ++row) {
          if (!((glyph[col] >> row) & 1)) continue;
          const int px = gx + col * scale, py = ly + row * scale;
          mark(px - halo, py - halo, px + scale + halo, py + scale + halo, 1);
          mark(px, py, px + scale, py + scale, 2);
        }
      }
    }
  }

  // Weighs the channels by perceived brightness to choose a contrasting halo: red 200 alone gives
  // 59.8, which counts as dark and gets white.
  const bool darkText = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b < 128.0f;
  const uint8_t haloAlpha = static_cast<uint8_t>(color.a * 4 / 5);
  const Rgba haloPaint = darkText ? Rgba{255, 255, 255, haloAlpha} : Rgba{0, 0, 0, haloAlpha};
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = mask.data() + static_cast<size_t>(y - y0) * static_cast<size_t>(mw);
    uint8_t* p =
        out + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x0)) * 4;
    for (int x = x0; x < x1; ++x, p += 4) {
      const uint8_t m = row[x - x0];
      // Blending from the finished mask touches each pixel once, so overlapping halo squares do
      // not add up to a denser halo.
      if (m != 0) blendOver(p, m == 2 ? color : haloPaint);
    }
  }
}

// Plain data that outlives the jump out of encodePng, because writePng owns it.
struct PngErrorState {
  char message[200];
};

// Must not return to libpng; the text is stored first because the jump carries only a number.
void onPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Only plain C data lives in this frame: libpng leaves it by longjmp on error.
bool encodePng(std::FILE* file, int width, int height, const uint8_t* rgba, PngErrorState* state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, onPngError, onPngWarning);
  if (!png) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  // Reached again, with a nonzero value, after an error in a libpng call below; this is then the
  // only place that frees both structs.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Fast settings: flat-coloured art compresses well even at a low level with one cheap filter.
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  // The header fields have to be set before png_write_info, which writes them ahead of the rows.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

// Tries each shape's own name, so the spellings cannot drift from shapeName's; the match is exact,
// including case.
bool parseShape(const std::string& name, Shape& out) {
  static const Shape kAll[] = {Shape::Rect,   Shape::RoundRect, Shape::Ellipse,
                               Shape::Circle, Shape::Star,      Shape::Frame};
  for (Shape s : kAll) {
    if (name == shapeName(s)) {
      out = s;
      return true;
    }
  }
  return false;
}

const char* shapeName(Shape shape) {
  switch (shape) {
    case Shape::Rect:
      return "rect";
    case Shape::RoundRect:
      return "roundrect";
    case Shape::Ellipse:
      return "ellipse";
    case Shape::Circle:
      return "circle";
    case Shape::Star:
      return "star";
    case Shape::Frame:
      return "frame";
  }
  return "?";
}

// Returns an empty vector for a side outside 1..kMaxSide, and otherwise width * height * 4 bytes.
std::vector<uint8_t> drawPlaceholder(const Placeholder& picture) {
  const int w = picture.width, h = picture.height;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return {};
  std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);

  const float shortSide = static_cast<float>(std::min(w, h));
  const float cx = w / 2.0f, cy = h / 2.0f;
  // 3.5% of the shorter side, held to 1.5..10 pixels: a side of 100 gives 3.5, 20 gives 1.5 and
  // 400 gives 10.
  const float line = std::min(10.0f, std::max(1.5f, shortSide * 0.035f));
  const float pad = std::max(2.0f, shortSide * 0.06f);
  // Where the label goes: a box inside the shape's outline.
  LabelBox box{cx, cy, w - 2 * (line + pad), h - 2 * (line + pad)};

  switch (picture.shape) {
    case Shape::Rect:
      // Half sizes equal to the centre put the edges on the picture's border. The outermost pixel
      // centres lie at -0.5 and get full coverage, so the border is not faded.
      drawShape(out.data(), w, h, BoxDistance{cx, cy, cx, cy, 0.0f}, line, picture.fill,
                picture.outline, false);
      break;
    case Shape::RoundRect:
      drawShape(out.data(), w, h, BoxDistance{cx, cy, cx, cy, shortSide * 0.2f}, line, picture.fill,
                picture.outline, false);
      break;
    case Shape::Frame:
      // The last argument makes drawShape ignore the fill and leave the middle transparent.
      drawShape(out.data(), w, h, BoxDistance{cx, cy, cx, cy, 0.0f}, std::max(2.0f, line),
                picture.fill, picture.outline, true);
      break;
    case Shape::Ellipse: {
      // Half a pixel is kept free for the soft edge. The lower limit matters for a side of 1,
      // where the half axis would be 0 and EllipseDistance would divide by it.
      const float a = std::max(0.5f, cx - 0.5f), b = std::max(0.5f, cy - 0.5f);
      drawShape(out.data(), w, h, EllipseDistance{cx, cy, a, b}, line, picture.fill,
                picture.outline, false);
      // The largest box inside an ellipse has sides of the axes divided by sqrt(2).
      box.w = 2 * a / std::sqrt(2.0f) - 2 * line - pad;
      box.h = 2 * b / std::sqrt(2.0f) - 2 * line - pad;
      break;
    }
    case Shape::Circle: {
      const float r = std::max(0.5f, shortSide / 2.0f - 0.5f);
      drawShape(out.data(), w, h, CircleDistance{cx, cy, r}, line, picture.fill, picture.outline,
                false);
      box.w = box.h = 2 * r / std::sqrt(2.0f) - 2 * line - pad;
      break;
    }
    case Shape::Star: {
      // Outer radius as large as fits: the star spans 2 R sin 72 across and R (1 + cos 36) down.
      const float across = 2.0f * std::sin(72.0f * kPi / 180.0f);
      const float down = 1.0f + std::cos(36.0f * kPi / 180.0f);
      // The factors are about 1.902 and 1.809, so a 200 x 200 picture gets min(104.6, 110.0) =
      // 104.6. The subtracted pixel leaves half a pixel on each side for antialiasing.
      const float outer = std::max(1.0f, std::min((w - 1.0f) / across, (h - 1.0f) / down));
      const float inner = outer * 0.5f;
      // The upper tip reaches a full radius above the centre, the lower ones only 0.809 of it
      // below, so the centre moves down: by about 9.5 pixels for a radius of 100.
      const float starCy = cy + outer * (2.0f - down) / 2.0f;  // centres the star's height
      PolygonDistance star{};
      for (int k = 0; k < PolygonDistance::kCorners; ++k) {
        // With y growing downwards, -90 degrees points up. Steps of 36 alternate between tips at
        // even k and notches at odd k.
        const float angle = (-90.0f + 36.0f * k) * kPi / 180.0f;
        const float radius = (k % 2 == 0) ? outer : inner;
        star.vx[k] = cx + radius * std::cos(angle);
        star.vy[k] = starCy + radius * std::sin(angle);
      }
      drawShape(out.data(), w, h, star, line, picture.fill, picture.outline, false);
      // Sized from the inner radius, because the points are too narrow for text.
      box = LabelBox{cx, starCy, 1.9f * inner, 1.4f * inner};
      break;
    }
  }
  // Small pictures can bring a side to zero or below: a 4 x 4 Rect gives 4 - 2 * (1.5 + 2) = -3.
  // drawLabel then works with one pixel.
  box.w = std::max(box.w, 1.0f);
  box.h = std::max(box.h, 1.0f);
  if (!picture.label.empty()) drawLabel(out.data(), w, h, picture.label, box, picture.labelColor);
  return out;
}

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, size_t size,
              std::string* error) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    return fail(error, "bad picture size " + std::to_string(width) + "x" + std::to_string(height));
  }
  // An exact size match is required because encodePng reads height rows of width * 4 bytes without
  // further checks.
  if (!rgba || size != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return fail(error, "pixel buffer does not hold " + std::to_string(width) + "x" +
                           std::to_string(height) + " RGBA pixels");
  }
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return fail(error, "cannot create " + temporary + ": " + std::strerror(errno));

  // Zeroed, so the message is an empty string if libpng reports nothing.
  PngErrorState state{};
  bool ok = encodePng(file, width, height, rgba, &state);
  std::string reason = state.message;
  if (ok && std::ferror(file)) {
    ok = false;
    reason = "write error";
  }
  // Buffered bytes may fail only at the close, which therefore happens before the rename and on
  // failed writes too.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = std::string("write error: ") + std::strerror(errno);
  }
  // Only a file that was completely written and closed takes the place of `path`.
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = "cannot rename into place: " + std::string(std::strerror(errno));
  }
  if (!ok) {
    std::remove(temporary.c_str());
    return fail(error, "cannot write " + path + ": " + reason);
  }
  return true;
}

}  // namespace placeholder
