// Every scene the demo reaches, drawn by the GLES2 renderer (Mesa, EGL pbuffer) and by the
// offscreen software rasterizer from the same frame, compared pixel by pixel. Besides each scene at
// rest, a frame in the middle of every fade and a frame every few seconds of play are compared, so
// the fade overlay, particles and moving pieces are covered too.
//
// On a mismatch both pictures and a mask of the differing pixels are written to
// NURSERY_COMPARE_DIR (default: the system temp dir) and named in the failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "egl_offscreen.h"
#include "gles2_renderer.h"
#include "offscreen.h"
#include "picture_compare.h"
#include "runner/demo.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "stage/engine.h"
#include "stage/scene_runner.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
// A scene is compared once it has been on the stage this long (its entry has settled).
constexpr uint64_t kSettleFrames = 45;
// And a frame every this many of play.
constexpr uint64_t kEveryFrames = 150;
// Linear filtering and blending round differently in the two rasterisers: a channel may differ
// by this much...
constexpr int kTolerance = 24;
// ...or match a pixel this far away (the software rasterizer puts an upright picture on whole
// pixels, GL at its exact place)...
constexpr int kSlack = 1;
// ...and on this share of the pixels neither holds (small print shrunk by a scale below 1 is
// resampled differently), as long as no 16 × 16 block is mostly different.
constexpr double kOutlierShare = 0.005;

class SceneWatch : public desktop::TraceSink {
 public:
  void write(const desktop::TraceEvent& event) override {
    if (event.ev != "scene") return;
    const desktop::TraceValue* name = event.member("name");
    name_ =
        name && std::holds_alternative<std::string>(*name) ? std::get<std::string>(*name) : "scene";
    enteredAt_ = event.f;
    settlePending_ = true;
    fadePending_ = true;
    scenes_.insert(name_);
  }
  const std::string& name() const { return name_; }
  uint64_t enteredAt() const { return enteredAt_; }
  bool settlePending_ = false;
  bool fadePending_ = false;
  std::set<std::string> scenes_;

 private:
  std::string name_;
  uint64_t enteredAt_ = 0;
};

std::string outputDir() {
  const char* dir = std::getenv("NURSERY_COMPARE_DIR");
  std::string path =
      dir && *dir ? dir
                  : (std::filesystem::temp_directory_path() / "nursery-gles2-compare").string();
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return path;
}

TEST(DemoScenes, GlesPicturesMatchTheSoftwareOnes) {
  stage::soft::OffscreenRenderer software(kWidth, kHeight);
  stage::gles2::EglOffscreen egl(kWidth, kHeight);
  ASSERT_TRUE(egl.ok()) << "no EGL pbuffer context (Mesa's libegl-mesa0 and libgl1-mesa-dri)";
  stage::gles2::Renderer gles;
  ASSERT_TRUE(gles.contextCreated());
  gles.setViewport(kWidth, kHeight);

  SceneWatch watch;
  int compared = 0;
  int worstPixels = 0;
  int worstDense = 0;
  std::vector<std::string> failures;
  auto compareNow = [&](const char* moment) {
    gles.draw(stage::runner());
    const stage::Image ours = egl.capture();
    software.draw(stage::runner());
    const stage::Image theirs = software.capture();
    gles2_test::Difference d = gles2_test::compare(ours, theirs, kTolerance, kSlack);
    const stage::Image mask = gles2_test::differenceMask(ours, theirs, kTolerance, kSlack);
    d.denseBlocks = gles2_test::denseBlocks(mask);
    worstDense = std::max(worstDense, d.denseBlocks);
    ++compared;
    worstPixels = std::max(worstPixels, d.pixels);
    if (d.sizesDiffer || d.pixels > kOutlierShare * kWidth * kHeight || d.denseBlocks > 0) {
      char base[160];
      std::snprintf(base, sizeof base, "%s/f%llu-%s", outputDir().c_str(),
                    static_cast<unsigned long long>(stage::runner().frameCount()),
                    watch.name().c_str());
      stage::soft::writePng(ours, std::string(base) + "-gles2.png");
      stage::soft::writePng(theirs, std::string(base) + "-software.png");
      stage::soft::writePng(mask, std::string(base) + "-diff.png");
      char line[400];
      std::snprintf(line, sizeof line,
                    "%s (%s, frame %llu): %d pixels off by more than %d (largest %d, first at "
                    "%d,%d), %d dense blocks; pictures %s-*.png",
                    watch.name().c_str(), moment,
                    static_cast<unsigned long long>(stage::runner().frameCount()), d.pixels,
                    kTolerance, d.largest, d.firstX, d.firstY, d.denseBlocks, base);
      failures.push_back(line);
    }
  };

  desktop::RunOptions run;
  run.assetRoot = NURSERY_ASSET_DIR;
  run.afterFrame = [&] {
    const stage::SceneRunner& runner = stage::runner();
    const uint64_t frame = runner.frameCount();
    if (watch.fadePending_ && runner.inTransition() && runner.fadeOpacity() > 100) {
      watch.fadePending_ = false;
      compareNow("in the fade");
    } else if (watch.settlePending_ && frame >= watch.enteredAt() + kSettleFrames &&
               !runner.inTransition()) {
      watch.settlePending_ = false;
      compareNow("at rest");
    } else if (frame % kEveryFrames == 0) {
      compareNow("in play");
    }
  };
  const int status = desktop::runScript(desktop::parseScript(desktop::demoScript()), run, watch);
  EXPECT_EQ(status, desktop::kRunOk);
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  EXPECT_GE(watch.scenes_.size(), 6u) << "the demo reaches fewer scenes than it did";
  EXPECT_GT(compared, 40);
  std::printf(
      "compared %d frames of %zu scenes; at most %d pixels beyond the tolerance, %d dense blocks\n",
      compared, watch.scenes_.size(), worstPixels, worstDense);
}

}  // namespace
