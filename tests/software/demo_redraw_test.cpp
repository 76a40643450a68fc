// The whole demo drawn by the software rasterizer where each frame changed, set against the same
// frame drawn whole, pixel for pixel: every third frame of every scene (a pixel left wrong stays
// wrong until something is drawn over it, so the frames between are seen too).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/demo.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "soft_renderer.h"
#include "stage/engine.h"
#include "stage/scene_runner.h"

namespace {

class NoTrace : public desktop::TraceSink {
 public:
  void write(const desktop::TraceEvent&) override {}
};

TEST(DemoRedraw, FramesDrawnWhereTheyChangedAreTheFramesDrawnWhole) {
  // An odd size: the design area does not map onto whole pixels.
  constexpr int kWidth = 331, kHeight = 223;
  constexpr long kEvery = 3;
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  stage::soft::Renderer renderer(stage::soft::Canvas{pixels.data(), kWidth, kHeight, kWidth});
  std::vector<uint32_t> changed;
  long frames = 0, differing = 0, redrawn = 0;  // redrawn: where the frames changed
  std::string first;
  desktop::RunOptions run;
  run.assetRoot = NURSERY_ASSET_DIR;
  run.afterFrame = [&] {
    renderer.draw(stage::runner());
    redrawn += renderer.lastFrame().redrawn;
    if (++frames % kEvery != 0) return;
    changed = pixels;
    renderer.invalidate();
    renderer.draw(stage::runner());
    if (std::memcmp(changed.data(), pixels.data(), pixels.size() * sizeof(uint32_t)) != 0) {
      if (differing++ == 0) first = "frame " + std::to_string(stage::runner().frameCount());
    }
  };
  NoTrace trace;
  ASSERT_EQ(desktop::runScript(desktop::parseScript(desktop::demoScript()), run, trace),
            desktop::kRunOk);
  EXPECT_EQ(differing, 0) << "of " << frames / kEvery << " frames compared; the first: " << first;
  EXPECT_GT(frames, 1000);
  EXPECT_LT(redrawn, frames * kWidth * kHeight / 2) << "most of the demo redraws a part";
}

}  // namespace
