// Pixel-by-pixel comparison of two pictures of the same frame drawn by two renderers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "stage/image.h"

namespace gles2_test {

struct Difference {
  int pixels = 0;   // pixels where some channel differs by more than the tolerance
  int largest = 0;  // the largest channel difference anywhere
  int firstX = -1;  // the first such pixel, row by row
  int firstY = -1;
  int denseBlocks = 0;  // 16 × 16 blocks of which half the pixels or more differ
  bool sizesDiffer = false;
};

// Counts the 16 × 16 blocks of `mask` (white = differs) that are at least half white: a piece
// missing, misplaced or wrongly coloured, rather than edges and fine print resampled differently.
inline int denseBlocks(const stage::Image& mask) {
  int dense = 0;
  for (int by = 0; by + 16 <= mask.height(); by += 16) {
    for (int bx = 0; bx + 16 <= mask.width(); bx += 16) {
      int white = 0;
      for (int y = by; y < by + 16; ++y) {
        for (int x = bx; x < bx + 16; ++x)
          white += mask.data()[(static_cast<size_t>(y) * mask.width() + x) * 4] ? 1 : 0;
      }
      if (white >= 128) ++dense;
    }
  }
  return dense;
}

// The picture shrunk by `side` each way, each pixel the mean of a side × side block.
inline stage::Image blockMeans(const stage::Image& a, int side) {
  stage::Image out(a.width() / side, a.height() / side);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < side; ++dy) {
        const uint8_t* p =
            a.data() + (static_cast<size_t>(y * side + dy) * a.width() + x * side) * 4;
        for (int dx = 0; dx < side; ++dx, p += 4) {
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      uint8_t* q = out.data() + (static_cast<size_t>(y) * out.width() + x) * 4;
      for (int c = 0; c < 3; ++c)
        q[c] = static_cast<uint8_t>((sum[c] + side * side / 2) / (side * side));
      q[3] = 255;
    }
  }
  return out;
}

inline int channelDistance(const uint8_t* p, const uint8_t* q) {
  int worst = 0;
  for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(q[c])));
  return worst;
}

// Whether each channel of a's pixel (x, y) lies, within `tolerance`, between the lowest and the
// highest value of that channel among b's pixels at most `slack` pixels away: an edge drawn a
// fraction of a pixel off blends the colours on its two sides.
inline bool matchesNearby(const stage::Image& a, const stage::Image& b, int x, int y, int tolerance,
                          int slack) {
  const uint8_t* p = a.data() + (static_cast<size_t>(y) * a.width() + x) * 4;
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  for (int dy = -slack; dy <= slack; ++dy) {
    for (int dx = -slack; dx <= slack; ++dx) {
      const int bx = x + dx, by = y + dy;
      if (bx < 0 || by < 0 || bx >= b.width() || by >= b.height()) continue;
      const uint8_t* q = b.data() + (static_cast<size_t>(by) * b.width() + bx) * 4;
      for (int c = 0; c < 3; ++c) {
        low[c] = std::min(low[c], int(q[c]));
        high[c] = std::max(high[c], int(q[c]));
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    if (p[c] < low[c] - tolerance || p[c] > high[c] + tolerance) return false;
  }
  return true;
}

// Compares red, green and blue (the outputs are opaque). With `slack` > 0 a pixel also matches
// when the other picture has a close colour that many pixels away, both ways round: the two
// rasterisers may put a hard edge of a picture at a fractional place on either side of a pixel.
inline Difference compare(const stage::Image& a, const stage::Image& b, int tolerance,
                          int slack = 0) {
  if (slack > 0) {
    Difference d;
    if (a.width() != b.width() || a.height() != b.height()) {
      d.sizesDiffer = true;
      return d;
    }
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const size_t i = (static_cast<size_t>(y) * a.width() + x) * 4;
        const int here = channelDistance(a.data() + i, b.data() + i);
        if (here <= tolerance) continue;
        if (matchesNearby(a, b, x, y, tolerance, slack) &&
            matchesNearby(b, a, x, y, tolerance, slack))
          continue;
        d.largest = std::max(d.largest, here);
        if (d.pixels++ == 0) {
          d.firstX = x;
          d.firstY = y;
        }
      }
    }
    return d;
  }
  Difference d;
  if (a.width() != b.width() || a.height() != b.height()) {
    d.sizesDiffer = true;
    return d;
  }
  const uint8_t* p = a.data();
  const uint8_t* q = b.data();
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x, p += 4, q += 4) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(q[c])));
      d.largest = std::max(d.largest, worst);
      if (worst > tolerance) {
        if (d.pixels++ == 0) {
          d.firstX = x;
          d.firstY = y;
        }
      }
    }
  }
  return d;
}

// A picture that is white where compare() counts a difference and black elsewhere.
inline stage::Image differenceMask(const stage::Image& a, const stage::Image& b, int tolerance,
                                   int slack = 0) {
  stage::Image mask(a.width(), a.height());
  if (a.width() != b.width() || a.height() != b.height()) return mask;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const size_t i = (static_cast<size_t>(y) * a.width() + x) * 4;
      bool differs = channelDistance(a.data() + i, b.data() + i) > tolerance;
      if (differs && slack > 0) {
        differs = !(matchesNearby(a, b, x, y, tolerance, slack) &&
                    matchesNearby(b, a, x, y, tolerance, slack));
      }
      mask.data()[i] = mask.data()[i + 1] = mask.data()[i + 2] = differs ? 255 : 0;
      mask.data()[i + 3] = 255;
    }
  }
  return mask;
}

}  // namespace gles2_test
