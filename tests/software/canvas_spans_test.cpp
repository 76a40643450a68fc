// The rasterizer's row operations against the blending formulas worked out in doubles, for rows
// of every length from 1 to 11 (the four-pixel loop and its tail both run).
#include "canvas_spans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using stage::soft::Blend;
using stage::soft::Modulate;

// A small deterministic generator, so that failures repeat.
struct Lcg {
  // Each generator starts from the same seed, so a test's pixels don't depend on which tests ran
  // before it.
  uint32_t state = 12345;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after very few steps (the lowest just alternates),
    // so the bottom eight are dropped.
    return state >> 8;
  }
  uint8_t byte() { return static_cast<uint8_t>(next()); }
};

// Shifts 0, 8, 16 and 24 pick blue, green, red and alpha.
double channel(uint32_t p, int shift) {
  return static_cast<double>((p >> shift) & 0xFF);
}

// A premultiplied pixel: every colour channel at most its alpha.
uint32_t randomPremultiplied(Lcg& random) {
  // A quarter of the pixels are clear and a quarter opaque, so the extremes turn up often beside
  // the mixed alphas.
  const int pick = random.next() % 4;
  const uint8_t a = pick == 0 ? 0 : pick == 1 ? 255 : random.byte();
  // The a + 1 lets a channel reach its alpha but not pass it: alpha 255 gives 0 to 255.
  auto c = [&] { return static_cast<uint32_t>(a == 0 ? 0 : random.next() % (a + 1u)); };
  return (uint32_t{a} << 24) | (c() << 16) | (c() << 8) | c();
}

// What one canvas pixel becomes, in doubles.
uint32_t reference(uint32_t d, uint32_t s, Blend blend, const Modulate& m) {
  // Ordered blue first, so that index i matches the channel at shift i * 8.
  const double factor[4] = {m.b / 255.0, m.g / 255.0, m.r / 255.0, m.a / 255.0};
  double src[4], out[4];
  // Alpha is modulated along with the colours, and the Normal blend below uses this modulated
  // alpha.
  for (int i = 0; i < 4; ++i) src[i] = channel(s, i * 8) * factor[i];
  for (int i = 0; i < 3; ++i) {
    const double dst = channel(d, i * 8);
    switch (blend) {
      case Blend::Copy:
        out[i] = src[i];
        break;
      case Blend::Normal:
        // The source is already multiplied by its alpha, so only the canvas is weighted: 128 at
        // alpha 128 over 52 gives 128 + 52 × 127 / 255, about 153.9, stored as 154.
        out[i] = src[i] + dst * (1.0 - src[3] / 255.0);
        break;
      case Blend::Add:
        out[i] = src[i] + dst;
        break;
    }
  }
  uint32_t result = 0;
  for (int i = 0; i < 3; ++i) {
    // Clipping comes before the shift, since a sum such as 300 needs nine bits and would spill
    // into the next channel.
    result |= static_cast<uint32_t>(std::lround(std::fmin(out[i], 255.0))) << (i * 8);
  }
  return result;
}

// Whether the colour channels of `a` and `b` differ by at most `tolerance`.
bool close(uint32_t a, uint32_t b, int tolerance) {
  // Alpha is left out because reference() leaves that byte zero.
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>(channel(a, shift)) - static_cast<int>(channel(b, shift))) >
        tolerance)
      return false;
  }
  return true;
}

TEST(CanvasSpans, CompositeRowMatchesTheFormulasForEveryBlendAndLength) {
  const Modulate factors[] = {Modulate{}, Modulate::of(255, 255, 255, 128),
                              Modulate::of(200, 64, 255, 255), Modulate::of(10, 250, 90, 33)};
  // One generator serves all the loops, so every combination goes on to new pixels instead of
  // repeating the first ones.
  Lcg random;
  for (Blend blend : {Blend::Copy, Blend::Normal, Blend::Add}) {
    for (const Modulate& m : factors) {
      for (int n = 1; n <= 11; ++n) {
        // The row is blended in place, so `before` keeps the canvas the formulas need.
        std::vector<uint32_t> src(n), dst(n), before(n);
        for (int i = 0; i < n; ++i) {
          src[i] = randomPremultiplied(random);
          // Canvas pixels are made opaque; only their colours vary.
          dst[i] = before[i] = 0xFF000000u | (random.next() & 0xFFFFFFu);
        }
        stage::soft::compositeRow(dst.data(), src.data(), n, blend, m);
        for (int i = 0; i < n; ++i) {
          // Two roundings (modulation, then the blend) may each be half a unit off.
          EXPECT_TRUE(close(dst[i], reference(before[i], src[i], blend, m), 1))
              << "blend " << static_cast<int>(blend) << ", n " << n << ", pixel " << i << ": got "
              << std::hex << dst[i] << " from " << src[i] << " over " << before[i];
        }
      }
    }
  }
}

TEST(CanvasSpans, ClearAndOpaqueSourcesAreExact) {
  // Nine pixels make two groups of four and a tail of one. Each call below works on the canvas the
  // one before it left.
  std::vector<uint32_t> dst(9, 0xFF123456u);
  const std::vector<uint32_t> clear(9, 0u);
  stage::soft::compositeRow(dst.data(), clear.data(), 9, Blend::Normal, Modulate{});
  for (uint32_t p : dst) EXPECT_EQ(p & 0xFFFFFFu, 0x123456u) << "a clear source leaves the canvas";
  const std::vector<uint32_t> opaque(9, 0xFFABCDEFu);
  stage::soft::compositeRow(dst.data(), opaque.data(), 9, Blend::Normal, Modulate{});
  for (uint32_t p : dst) EXPECT_EQ(p & 0xFFFFFFu, 0xABCDEFu) << "an opaque one replaces it";
  const std::vector<uint32_t> white(9, 0xFFFFFFFFu);
  // Red, for one, would come to 0xAB + 0xFF = 426 and must stop at 255 without carrying into its
  // neighbour.
  stage::soft::compositeRow(dst.data(), white.data(), 9, Blend::Add, Modulate{});
  for (uint32_t p : dst) EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << "adding saturates";
}

TEST(CanvasSpans, FillRowMatchesTheFormulas) {
  Lcg random;
  for (Blend blend : {Blend::Copy, Blend::Normal, Blend::Add}) {
    for (int n = 1; n <= 11; ++n) {
      // One colour serves the whole row, and the identity Modulate lets the same reference check
      // it as a source pixel.
      const uint32_t color = randomPremultiplied(random);
      std::vector<uint32_t> dst(n), before(n);
      for (int i = 0; i < n; ++i) dst[i] = before[i] = 0xFF000000u | (random.next() & 0xFFFFFFu);
      stage::soft::fillRow(dst.data(), n, color, blend);
      for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(close(dst[i], reference(before[i], color, blend, Modulate{}), 1))
            << "blend " << static_cast<int>(blend) << ", n " << n << std::hex << ": got " << dst[i]
            << " from " << color << " over " << before[i];
      }
    }
  }
}

TEST(CanvasSpans, PremultiplyAndModulateRound) {
  EXPECT_EQ(stage::soft::premultiply(255, 128, 0, 255), 0xFFFF8000u);
  // 255 × 128 / 255 is 128, so white at half alpha has 0x80 in all four bytes.
  EXPECT_EQ(stage::soft::premultiply(255, 255, 255, 128), 0x80808080u);
  EXPECT_EQ(stage::soft::premultiply(200, 100, 50, 0), 0u);
  // Modulate::of multiplies the colour factors by the alpha: red becomes 128, while green stays 0.
  const Modulate half = Modulate::of(255, 0, 255, 128);
  EXPECT_EQ(half.r, 128);
  EXPECT_EQ(half.g, 0);
  EXPECT_FALSE(half.identity());
  EXPECT_TRUE(Modulate{}.identity());
  EXPECT_EQ(stage::soft::modulate(0xFFFFFFFFu, half), 0x80800080u);
}

}  // namespace
