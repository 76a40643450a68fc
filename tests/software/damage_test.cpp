// Finding what changed between two frames: quads paired in order, and the damaged rectangles.
#include "damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stage::soft::Damage;
using stage::soft::PixelRect;

TEST(PairInOrder, LeavesUnpairedExactlyWhatWasAddedRemovedOrMoved) {
  // Each letter a quad; the same letter draws the same.
  struct Case {
    const char* what;
    std::string last, now;
    std::vector<size_t> goneLast, newNow;
  };
  const Case cases[] = {
      {"the same", "abcd", "abcd", {}, {}},
      {"one changed", "abcd", "abXd", {2}, {2}},
      {"one added", "abcd", "abXcd", {}, {2}},
      {"one removed", "abcd", "abd", {2}, {}},
      {"added at the end", "ab", "abcd", {}, {2, 3}},
      {"all gone", "abc", "", {0, 1, 2}, {}},
      {"two swapped: one stays unpaired", "abcd", "acbd", {1}, {2}},
      {"moved far down", "abcdefgh", "bcdefgha", {0}, {7}},
      {"more added than looked ahead",
       "az",
       "a0123456789z",
       {1},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<size_t> goneLast, newNow;
    stage::soft::pairInOrder(
        c.last.size(), c.now.size(), [&](size_t i, size_t j) { return c.last[i] == c.now[j]; },
        goneLast, newNow);
    EXPECT_EQ(goneLast, c.goneLast);
    EXPECT_EQ(newNow, c.newNow);
  }
}

// Whether the rectangles overlap nowhere and every pixel of `wanted` lies in one of them.
void expectDisjointCover(const std::vector<PixelRect>& rects,
                         const std::vector<PixelRect>& wanted) {
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size(); ++j) {
      EXPECT_TRUE(rects[i].intersection(rects[j]).empty()) << "rectangles " << i << " and " << j;
    }
  }
  for (const PixelRect& w : wanted) {
    long covered = 0;
    for (const PixelRect& r : rects) covered += r.intersection(w).area();
    EXPECT_EQ(covered, w.area());
  }
}

TEST(Damage, SettlesIntoTilesThatDoNotOverlapAndCoverWhatChanged) {
  Damage damage;
  damage.reset(500, 333);  // edges that are not whole tiles
  const std::vector<PixelRect> changed = {
      {10, 10, 40, 40}, {30, 30, 90, 50}, {480, 300, 520, 400}, {200, 100, 201, 101}};
  for (const PixelRect& r : changed) damage.add(r);
  damage.settle();
  expectDisjointCover(
      damage.rects(),
      {{10, 10, 40, 40}, {30, 30, 90, 50}, {480, 300, 500, 333}, {200, 100, 201, 101}});
  for (const PixelRect& r : damage.rects()) {
    EXPECT_LE(r.x1, 500);
    EXPECT_LE(r.y1, 333);
  }
  EXPECT_FALSE(damage.whole());
  EXPECT_LT(damage.pixels(), 500L * 333 / 4) << "a few tiles";

  // A burst of many small changes costs a few rectangles, not one each.
  damage.reset(960, 640);
  std::vector<PixelRect> burst;
  for (int i = 0; i < 200; ++i) burst.push_back({300 + (i * 37) % 200, 200 + (i * 53) % 150, 0, 0});
  for (PixelRect& r : burst) {
    r.x1 = r.x0 + 6;
    r.y1 = r.y0 + 6;
    damage.add(r);
  }
  damage.settle();
  expectDisjointCover(damage.rects(), burst);
  EXPECT_LE(damage.rects().size(), 10u);

  // Most of the canvas: all of it, in one.
  damage.reset(960, 640);
  damage.add({0, 0, 960, 500});
  damage.settle();
  EXPECT_TRUE(damage.whole());
  EXPECT_EQ(damage.pixels(), 960L * 640);

  // Nothing, or only what lies off the canvas.
  damage.reset(960, 640);
  damage.add({-50, -50, -1, 700});
  damage.settle();
  EXPECT_TRUE(damage.rects().empty());
}

}  // namespace
