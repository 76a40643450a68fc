// What of the canvas must be drawn again: the pixels on which two frames' quads may disagree.
//
// A frame is its list of quads in draw order, each with what it draws (compared exactly) and
// the pixels it may touch. Quads of the last frame and of this one are paired in order
// (pairInOrder): a pixel that no unpaired quad of either frame may touch is covered in both
// frames by the same quads in the same order, so it is unchanged. A quad moved above or below
// another one stays unpaired, and is redrawn.
//
// Damage gathers the unpaired quads' rectangles on a grid of tiles and settles them into
// rectangles of whole tiles that do not overlap (each pixel is redrawn once: a blend drawn twice
// would be wrong); when they cover most of the canvas, it is the whole canvas. Many small
// rectangles (a burst of particles) cost no more than a few large ones.
#pragma once

#include <cstddef>
#include <vector>

namespace stage::soft {

// Pixels x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
  PixelRect intersection(const PixelRect& o) const;
  bool operator==(const PixelRect& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
  }
};

// Pairs quads of the last frame (`last` of them) with quads of this one (`now`) in order, by
// same(i, j): whether last frame's quad i draws exactly what this frame's quad j does. Walks
// both lists, and where they differ looks up to kLookAhead quads ahead in either for the
// other's quad (quads added or removed in between); what is left unpaired is reported by index.
template <class Same>
void pairInOrder(size_t last, size_t now, Same same, std::vector<size_t>& unpairedLast,
                 std::vector<size_t>& unpairedNow) {
  constexpr size_t kLookAhead = 8;
  size_t i = 0, j = 0;
  while (i < last && j < now) {
    if (same(i, j)) {
      ++i, ++j;
      continue;
    }
    size_t skip = 1;
    bool removed = false, added = false;
    for (; skip <= kLookAhead; ++skip) {
      removed = i + skip < last && same(i + skip, j);
      added = j + skip < now && same(i, j + skip);
      if (removed || added) break;
    }
    if (removed) {
      for (size_t k = 0; k < skip; ++k) unpairedLast.push_back(i++);
    } else if (added) {
      for (size_t k = 0; k < skip; ++k) unpairedNow.push_back(j++);
    } else {
      unpairedLast.push_back(i++);
      unpairedNow.push_back(j++);
    }
  }
  for (; i < last; ++i) unpairedLast.push_back(i);
  for (; j < now; ++j) unpairedNow.push_back(j);
}

class Damage {
 public:
  // The side of a tile, in pixels.
  static constexpr int kTile = 32;

  // Nothing damaged, on a width × height canvas.
  void reset(int width, int height);
  // `rect`, clipped to the canvas, needs drawing again.
  void add(const PixelRect& rect);
  // The whole canvas does.
  void addAll() { add({0, 0, width_, height_}); }
  // Turns the damaged tiles into rectangles, none overlapping another; call before rects().
  void settle();

  const std::vector<PixelRect>& rects() const { return rects_; }
  bool whole() const;
  long pixels() const;

 private:
  int width_ = 0;
  int height_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<unsigned char> tiles_;  // row by row: whether each tile is damaged
  std::vector<PixelRect> rects_;
};

}  // namespace stage::soft
