/*
 * Tiles pictures of one size into a single sheet in memory and writes it as a PNG. The first
 * picture fixes the cell size and the number of pictures fixes the grid; the ground is painted
 * before the shrunken pictures are laid over it.
 */
#include "shots/contact_sheet.h"

#include <cstring>

#include "offscreen.h"

namespace desktop {
namespace {

constexpr int kColumns = 3;
constexpr int kShrink = 3;  // each picture at a third of its size
constexpr int kGap = 8;

// Averages each kShrink × kShrink block of `from` into one pixel of `to` at (x0, y0).
void paintShrunk(const stage::Image& from, stage::Image& to, int x0, int y0) {
  // Division drops leftover edge pixels: 960 × 640 becomes 320 × 213, leaving the bottom row
  // unread.
  const int w = from.width() / kShrink, h = from.height() / kShrink;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < kShrink; ++dy) {
        const uint8_t* row = from.data() + static_cast<size_t>(y * kShrink + dy) * from.stride();
        for (int dx = 0; dx < kShrink; ++dx) {
          const uint8_t* p = row + static_cast<size_t>(x * kShrink + dx) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      uint8_t* out =
          to.data() + static_cast<size_t>(y0 + y) * to.stride() + static_cast<size_t>(x0 + x) * 4;
      // Nine bytes sum to at most 2295, and 2295 / 9 = 255 still fits a byte.
      for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(sum[c] / (kShrink * kShrink));
    }
  }
}

}  // namespace

bool writeContactSheet(const std::vector<stage::Image>& pictures, const std::string& path) {
  if (pictures.empty() || pictures.front().empty()) return false;
  const int cellW = pictures.front().width() / kShrink, cellH = pictures.front().height() / kShrink;
  const int count = static_cast<int>(pictures.size());
  const int columns = count < kColumns ? count : kColumns;
  // Rounds up, so 7 pictures take (7 + 2) / 3 = 3 rows.
  const int rows = (count + kColumns - 1) / kColumns;
  stage::Image sheet(kGap + columns * (cellW + kGap), kGap + rows * (cellH + kGap));
  // A dark grey ground between the pictures.
  for (int i = 0; i < sheet.width() * sheet.height(); ++i) {
    uint8_t* p = sheet.data() + static_cast<size_t>(i) * 4;
    p[0] = p[1] = p[2] = 48;
    p[3] = 255;
  }
  for (int i = 0; i < count; ++i) {
    const stage::Image& picture = pictures[static_cast<size_t>(i)];
    // A picture of another size is skipped but keeps its place, which stays bare ground.
    if (picture.width() != pictures.front().width() ||
        picture.height() != pictures.front().height())
      continue;
    // With 320 × 213 cells, picture 4 (counting from 0) lands in column 1, row 1, at (336, 229).
    paintShrunk(picture, sheet, kGap + (i % kColumns) * (cellW + kGap),
                kGap + (i / kColumns) * (cellH + kGap));
  }
  return stage::soft::writePng(sheet, path);
}

}  // namespace desktop
