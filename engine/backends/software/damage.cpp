#include "damage.h"

#include <algorithm>

namespace stage::soft {

PixelRect PixelRect::intersection(const PixelRect& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void Damage::reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  columns_ = (width_ + kTile - 1) / kTile;
  rows_ = (height_ + kTile - 1) / kTile;
  tiles_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
  rects_.clear();
}

void Damage::add(const PixelRect& rect) {
  const PixelRect clipped = rect.intersection({0, 0, width_, height_});
  if (clipped.empty()) return;
  for (int r = clipped.y0 / kTile; r <= (clipped.y1 - 1) / kTile; ++r) {
    unsigned char* row = tiles_.data() + static_cast<size_t>(r) * static_cast<size_t>(columns_);
    std::fill(row + clipped.x0 / kTile, row + (clipped.x1 - 1) / kTile + 1, 1);
  }
}

void Damage::settle() {
  rects_.clear();
  long damaged = 0;
  // Runs of damaged tiles along each row of tiles; a run under one of the same columns in the
  // row above lengthens that rectangle downwards.
  size_t aboveFrom = 0;  // the rectangles ending on the row above start here
  for (int r = 0; r < rows_; ++r) {
    const size_t aboveTo = rects_.size();
    const unsigned char* row =
        tiles_.data() + static_cast<size_t>(r) * static_cast<size_t>(columns_);
    const int y0 = r * kTile, y1 = std::min(y0 + kTile, height_);
    size_t above = aboveFrom;
    for (int c = 0; c < columns_;) {
      if (!row[c]) {
        ++c;
        continue;
      }
      const int first = c;
      while (c < columns_ && row[c]) ++c;
      damaged += c - first;
      const int x0 = first * kTile, x1 = std::min(c * kTile, width_);
      while (above < aboveTo && rects_[above].x0 < x0) ++above;
      if (above < aboveTo && rects_[above].x0 == x0 && rects_[above].x1 == x1) {
        // Moved to this row's rectangles, so that the next row finds it among them, in order.
        PixelRect longer = rects_[above];
        longer.y1 = y1;
        rects_[above] = PixelRect{};
        rects_.push_back(longer);
        ++above;
      } else {
        rects_.push_back({x0, y0, x1, y1});
      }
    }
    aboveFrom = aboveTo;
  }
  rects_.erase(std::remove_if(rects_.begin(), rects_.end(),
                              [](const PixelRect& rect) { return rect.empty(); }),
               rects_.end());
  // Most of the canvas: drawn whole, in one pass.
  if (damaged * 3 > static_cast<long>(columns_) * rows_ * 2) {
    rects_.assign(1, {0, 0, width_, height_});
  }
}

bool Damage::whole() const {
  return rects_.size() == 1 && rects_.front() == PixelRect{0, 0, width_, height_};
}

long Damage::pixels() const {
  long sum = 0;
  for (const PixelRect& r : rects_) sum += r.area();
  return sum;
}

}  // namespace stage::soft
