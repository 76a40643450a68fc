// The software rasterizer's inner loops on one 960-pixel row: compositing premultiplied pixels
// (opaque, translucent, modulated), filling, and bilinear sampling upright and turned. Figures
// per row; divide by 960 for a pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "canvas_spans.h"
#include "soft_picture.h"

namespace {

using stage::soft::Blend;
using stage::soft::Modulate;

constexpr int kRow = 960;

// A picture with every alpha from clear to opaque, as sprites have at their rims.
stage::Image mixedImage(int w, int h) {
  stage::Image image(w, h);
  for (int i = 0; i < w * h; ++i) {
    uint8_t* p = image.data() + static_cast<size_t>(i) * 4;
    p[0] = static_cast<uint8_t>(i * 7);
    p[1] = static_cast<uint8_t>(i * 13);
    p[2] = static_cast<uint8_t>(i * 3);
    p[3] = static_cast<uint8_t>(i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : i * 5);
  }
  return image;
}

void BM_CompositeRow(benchmark::State& state) {
  const auto blend = static_cast<Blend>(state.range(0));
  const bool modulated = state.range(1) != 0;
  const stage::soft::Picture picture(mixedImage(kRow, 2));
  std::vector<uint32_t> dst(kRow, 0xFF336699u);
  const Modulate m = modulated ? Modulate::of(200, 128, 255, 180) : Modulate{};
  for (auto _ : state) {
    stage::soft::compositeRow(dst.data(), picture.row(0), kRow, blend, m);
    benchmark::DoNotOptimize(dst.data());
  }
}

void BM_FillRow(benchmark::State& state) {
  std::vector<uint32_t> dst(kRow, 0xFF336699u);
  for (auto _ : state) {
    stage::soft::fillRow(dst.data(), kRow, 0x80000000u, Blend::Normal);
    benchmark::DoNotOptimize(dst.data());
  }
}

// A row sampled from a 1280 × 400 picture: upright at 3/4 of its size (argument 0), upright at
// 5/4 (a sprite popping in, 2), both as the renderer samples an upright picture (its columns'
// sampling worked out once for all rows); or turned by about 20 degrees (1), in steps of picture
// pixels.
void BM_SampleRow(benchmark::State& state) {
  const stage::soft::Picture picture(mixedImage(1280, 400));
  std::vector<uint32_t> out(kRow);
  if (state.range(0) == 1) {
    for (auto _ : state) {
      picture.sampleRow(0.0, 100.0, 1.25, 0.35, 0, kRow, out.data());
      benchmark::DoNotOptimize(out.data());
    }
    return;
  }
  const double scale = state.range(0) == 0 ? 0.75 : 1.25;
  const int w = static_cast<int>(1280 * scale), h = static_cast<int>(400 * scale);
  stage::soft::Picture::UprightRows rows(picture, w, h, false, false, 0, kRow);
  for (auto _ : state) {
    rows.row(h / 4, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

BENCHMARK(BM_CompositeRow)
    ->Args({static_cast<int>(Blend::Copy), 0})
    ->Args({static_cast<int>(Blend::Copy), 1})
    ->Args({static_cast<int>(Blend::Normal), 0})
    ->Args({static_cast<int>(Blend::Normal), 1})
    ->Args({static_cast<int>(Blend::Add), 1});
BENCHMARK(BM_FillRow);
BENCHMARK(BM_SampleRow)->Arg(0)->Arg(1)->Arg(2);

namespace {

// A full-screen picture taken in (premultiplied) once it is decoded.
void BM_PictureFromImage(benchmark::State& state) {
  const stage::Image image = mixedImage(960, 640);
  for (auto _ : state) {
    stage::soft::Picture picture(image);
    benchmark::DoNotOptimize(picture.row(0));
  }
}

// A 560 × 380 panel popping in: sampled whole at 1.1 times its size (616 × 418), as in a frame
// of its entry, when no copy at that size exists.
void BM_SampleUprightPopIn(benchmark::State& state) {
  const stage::soft::Picture picture(mixedImage(560, 380));
  std::vector<uint32_t> out(size_t{616} * 418);
  for (auto _ : state) {
    picture.sampleUpright(616, 418, false, false, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ns_per_pixel"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 616.0 * 418.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

}  // namespace

BENCHMARK(BM_PictureFromImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleUprightPopIn)->Unit(benchmark::kMillisecond);
