// Pictures as the rasterizer keeps them: premultiplied, sampled bilinearly, and copied at a
// drawn size only once that size has held for two frames.
#include "soft_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas_spans.h"

namespace {

using stage::soft::Picture;

// w × h, each pixel's red its column × 16, green its row × 16, opaque.
stage::Image ramp(int w, int h) {
  stage::Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = image.data() + (static_cast<size_t>(y) * w + x) * 4;
      p[0] = static_cast<uint8_t>(x * 16);
      p[1] = static_cast<uint8_t>(y * 16);
      p[2] = 0;
      p[3] = 255;
    }
  }
  return image;
}

int red(uint32_t p) {
  return (p >> 16) & 0xFF;
}
int green(uint32_t p) {
  return (p >> 8) & 0xFF;
}

TEST(SoftPicture, PixelsArePremultipliedAndOpacityIsFound) {
  stage::Image image(2, 1);
  const uint8_t pixels[] = {255, 0, 0, 255, 255, 255, 255, 128};
  std::copy(pixels, pixels + 8, image.data());
  const Picture picture(image);
  EXPECT_EQ(picture.row(0)[0], 0xFFFF0000u);
  EXPECT_EQ(picture.row(0)[1], 0x80808080u);
  EXPECT_FALSE(picture.opaque());
  EXPECT_TRUE(Picture(ramp(3, 3)).opaque());
}

TEST(SoftPicture, SamplingAtItsOwnSizeGivesItsPixelsAndHalvingAveragesFours) {
  const Picture picture(ramp(8, 8));
  std::vector<uint32_t> same(64), half(16), mirrored(64);
  picture.sampleUpright(8, 8, false, false, same.data());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(same[y * 8 + x], picture.row(y)[x]) << x << ", " << y;
  }
  picture.sampleUpright(4, 4, false, false, half.data());
  EXPECT_EQ(red(half[0]), 8) << "columns 0 and 1: 0 and 16";
  EXPECT_EQ(green(half[size_t{4} * 3]), 7 * 16 - 8) << "rows 6 and 7";
  picture.sampleUpright(8, 8, true, true, mirrored.data());
  EXPECT_EQ(mirrored[0], picture.row(7)[7]);
  EXPECT_EQ(mirrored[63], picture.row(0)[0]);
}

TEST(SoftPicture, SamplesOutsideAreClampedToTheRim) {
  const Picture picture(ramp(4, 4));
  std::vector<uint32_t> out(12);
  // A long line from far left of the picture to far right of it, below the bottom row.
  picture.sampleRow(-5.0, 9.0, 1.0, 0.25, 0, 12, out.data());
  EXPECT_EQ(out[0], picture.row(3)[0]);
  EXPECT_EQ(out[11], picture.row(3)[3]);
  picture.sampleRow(1.0e9, -1.0e9, -1.0e6, 1.0e6, 0, 12, out.data());  // absurd, still inside
  for (uint32_t p : out) EXPECT_EQ(p >> 24, 255u);
}

TEST(SoftPicture, APartOfARunIsExactlyThatPartOfTheWholeRun) {
  // Parts of a row are drawn where only part of a quad is redrawn: they must not differ by a
  // rounding from the whole row.
  const Picture picture(ramp(16, 12));
  struct Run {
    double x, y, dx, dy;
  };
  const Run runs[] = {
      {-3.3, 4.7, 0.37, 0.0},     // upright, in from the left rim
      {15.2, 2.1, -0.41, 0.0},    // mirrored
      {-2.0, -2.0, 0.13, 0.09},   // turned, across two rims
      {7.77, 13.0, 0.052, -0.11}  // turned, from below the bottom
  };
  for (const Run& r : runs) {
    std::vector<uint32_t> whole(200), part(200);
    picture.sampleRow(r.x, r.y, r.dx, r.dy, 0, 200, whole.data());
    for (int first : {1, 17, 63, 150, 199}) {
      const int n = 200 - first;
      picture.sampleRow(r.x, r.y, r.dx, r.dy, first, n, part.data());
      EXPECT_TRUE(std::equal(part.begin(), part.begin() + n, whole.begin() + first))
          << "run from " << r.x << ", " << r.y << ", from step " << first;
    }
    // One pixel at a time (runs too short for the rows' wide loops): the same pixels.
    for (int step = 0; step < 200; ++step) {
      picture.sampleRow(r.x, r.y, r.dx, r.dy, step, 1, part.data());
      ASSERT_EQ(part[0], whole[static_cast<size_t>(step)])
          << "run from " << r.x << ", " << r.y << ", step " << step;
    }
  }
  // An upright row of a sampled size, from a column on, is that part of the whole row.
  std::vector<uint32_t> row(37), part(37);
  for (bool mirror : {false, true}) {
    Picture::UprightRows(picture, 37, 29, mirror, false, 0, 37).row(5, row.data());
    Picture::UprightRows(picture, 37, 29, mirror, false, 11, 26).row(5, part.data());
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + 26, row.begin() + 11)) << mirror;
  }
}

TEST(SoftPicture, UprightRowsAreTheRunsSampledAlongEachRow) {
  // The shortcut for upright pictures against the general sampler, pixel centres mapped onto
  // pixel centres: grown, shrunk, shrunk to under half (each pixel mixed alone), mirrored, and
  // pictures one pixel high or wide (every row on the rim).
  struct Case {
    int pw, ph, w, h;
    bool mirrorX, mirrorY;
  };
  const Case cases[] = {{16, 12, 37, 29, false, false}, {16, 12, 11, 7, true, false},
                        {16, 12, 5, 4, false, true},    {16, 12, 40, 3, true, true},
                        {1, 12, 9, 20, false, false},   {16, 1, 30, 5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " at " + std::to_string(c.w) +
                 "x" + std::to_string(c.h));
    const Picture picture(ramp(c.pw, c.ph));
    std::vector<uint32_t> all(static_cast<size_t>(c.w) * c.h), expected(static_cast<size_t>(c.w));
    picture.sampleUpright(c.w, c.h, c.mirrorX, c.mirrorY, all.data());
    const double stepX = static_cast<double>(c.pw) / c.w, stepY = static_cast<double>(c.ph) / c.h;
    for (int r = 0; r < c.h; ++r) {
      const int rr = c.mirrorY ? c.h - 1 - r : r;
      const double x = c.mirrorX ? (c.w - 0.5) * stepX - 0.5 : 0.5 * stepX - 0.5;
      picture.sampleRow(x, (rr + 0.5) * stepY - 0.5, c.mirrorX ? -stepX : stepX, 0.0, 0, c.w,
                        expected.data());
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(),
                             all.begin() + static_cast<std::ptrdiff_t>(r) * c.w))
          << "row " << r;
    }
  }
}

TEST(SoftPicture, ACopyIsMadeForASizeAskedOnTwoFramesRunning) {
  Picture picture(ramp(8, 8));
  EXPECT_EQ(picture.uprightAt(8, 8, false, false, 1), picture.row(0)) << "its own size";
  EXPECT_EQ(picture.uprightAt(4, 4, false, false, 1), nullptr) << "first frame: sampled";
  EXPECT_EQ(picture.uprightAt(4, 4, false, false, 1), nullptr) << "same frame again";
  const uint32_t* copy = picture.uprightAt(4, 4, false, false, 2);
  ASSERT_NE(copy, nullptr) << "second frame running";
  std::vector<uint32_t> sampled(16);
  picture.sampleUpright(4, 4, false, false, sampled.data());
  EXPECT_TRUE(std::equal(sampled.begin(), sampled.end(), copy)) << "the same pixels";
  EXPECT_EQ(picture.uprightAt(4, 4, false, false, 9), copy) << "kept";
  EXPECT_EQ(picture.copyBytes(), 16u * 4u);
  // Asked for when only a little of it is drawn: no copy then, one the next frame it may.
  EXPECT_EQ(picture.uprightAt(2, 2, false, false, 10), nullptr);
  EXPECT_EQ(picture.uprightAt(2, 2, false, false, 11, false), nullptr) << "may not copy";
  EXPECT_NE(picture.uprightAt(2, 2, false, false, 12), nullptr) << "asked on three frames running";
}

TEST(SoftPicture, AGrowingSizeMakesNoCopiesAndOldCopiesGiveWay) {
  Picture picture(ramp(8, 8));
  for (uint64_t frame = 1; frame < 20; ++frame) {
    EXPECT_EQ(picture.uprightAt(8 + static_cast<int>(frame), 8, false, false, frame), nullptr);
  }
  EXPECT_EQ(picture.copyBytes(), 0u) << "a pulsing sprite is sampled, not copied";

  uint64_t frame = 100;
  auto settle = [&](int w) {
    picture.uprightAt(w, w, false, false, frame++);
    return picture.uprightAt(w, w, false, false, frame++);
  };
  for (int w = 1; w <= Picture::kMaxCopies; ++w) ASSERT_NE(settle(w), nullptr);
  picture.uprightAt(2, 2, false, false, frame++);  // 1 is now the least recently drawn
  ASSERT_NE(settle(Picture::kMaxCopies + 1), nullptr);
  EXPECT_EQ(picture.uprightAt(1, 1, false, false, frame++), nullptr) << "gave way";
  EXPECT_NE(picture.uprightAt(2, 2, false, false, frame++), nullptr);
}

}  // namespace

namespace {

TEST(SoftPicture, EveryPixelIsPremultipliedWhateverItsPlaceInARow) {
  // 7 × 3: rows of four-pixel groups and a tail, every alpha from clear to opaque.
  stage::Image image(7, 3);
  for (int i = 0; i < 21; ++i) {
    uint8_t* p = image.data() + std::ptrdiff_t{i} * 4;
    p[0] = static_cast<uint8_t>(200 - i * 3);
    p[1] = static_cast<uint8_t>(i * 11);
    p[2] = static_cast<uint8_t>(255 - i);
    p[3] = static_cast<uint8_t>(i == 20 ? 255 : i * 12);
  }
  const stage::soft::Picture picture(image);
  for (int i = 0; i < 21; ++i) {
    const uint8_t* p = image.data() + std::ptrdiff_t{i} * 4;
    EXPECT_EQ(picture.row(i / 7)[i % 7], stage::soft::premultiply(p[0], p[1], p[2], p[3])) << i;
  }
  EXPECT_FALSE(picture.opaque());
  image.data()[3] = 255;  // one clear pixel made opaque is not enough
  EXPECT_FALSE(stage::soft::Picture(image).opaque());
}

}  // namespace
