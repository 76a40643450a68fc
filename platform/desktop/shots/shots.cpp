#include "shots/shots.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "offscreen.h"
#include "runner/commands.h"
#include "runner/demo.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "shots/contact_sheet.h"
#include "stage/engine.h"
#include "stage/scene_runner.h"

namespace desktop {
namespace {

constexpr int kShotWidth = 960;
constexpr int kShotHeight = 640;
// A scene is pictured once it has been on the stage this long (its entry has settled).
constexpr uint64_t kSettleFrames = 45;

// Notes each scene as it enters, so the frame hook knows when to take its picture. A scene that
// is replaced before it has settled (the boot scene, shown for 0.4 s) is pictured as the next one
// comes in: the fade then still shows it whole.
class SceneWatch : public TraceSink {
 public:
  explicit SceneWatch(std::function<void()> pictureNow) : pictureNow_(std::move(pictureNow)) {}
  void write(const TraceEvent& event) override {
    if (event.ev != "scene") return;
    if (pending_) pictureNow_();
    const TraceValue* name = event.member("name");
    name_ =
        name && std::holds_alternative<std::string>(*name) ? std::get<std::string>(*name) : "scene";
    enteredAt_ = event.f;
    // One picture per scene: a scene the demo comes back to is not pictured again.
    pending_ = pictured_.insert(name_).second;
  }
  bool due() const {
    return pending_ && stage::runner().frameCount() >= enteredAt_ + kSettleFrames;
  }
  bool pending() const { return pending_; }
  const std::string& name() const { return name_; }
  void taken() { pending_ = false; }

 private:
  std::function<void()> pictureNow_;
  std::string name_;
  std::set<std::string> pictured_;
  uint64_t enteredAt_ = 0;
  bool pending_ = false;
};

}  // namespace

int writeDemoShots(const std::string& dir, RunOptions run) {
  if (!checkContentPack(run.assetRoot)) return kRunCannotStart;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "nursery: cannot create the folder \"%s\": %s\n", dir.c_str(),
                 ec ? ec.message().c_str() : "something else is there");
    return kRunCannotStart;
  }
  stage::soft::OffscreenRenderer offscreen(kShotWidth, kShotHeight);
  std::function<void()> take;
  SceneWatch watch([&take] { take(); });
  SceneSummarySink summary(stdout);
  FanOutSink sinks;
  sinks.add(&watch);
  sinks.add(&summary);

  std::vector<stage::Image> pictures;
  int failures = 0;
  const auto cannotWrite = [&failures](const std::string& path) {
    std::fprintf(stderr, "nursery: cannot write the picture \"%s\"\n", path.c_str());
    ++failures;
  };
  take = [&] {
    offscreen.draw(stage::runner());
    char file[64];
    std::snprintf(file, sizeof file, "%02zu-%s.png", pictures.size() + 1, watch.name().c_str());
    const std::string path = dir + "/" + file;
    if (!offscreen.writePng(path)) cannotWrite(path);
    pictures.push_back(offscreen.capture());
    watch.taken();
  };
  run.screenshot = [&](const std::string& path) {
    offscreen.draw(stage::runner());
    return offscreen.writePng(path);
  };
  run.afterFrame = [&] {
    if (watch.due() && !stage::runner().inTransition()) take();
  };
  const int status = runScript(parseScript(demoScript()), run, sinks);

  const std::string sheet = dir + "/contact-sheet.png";
  if (pictures.empty()) {
    std::fprintf(stderr, "nursery: the demo reached no scene to picture\n");
    ++failures;
  } else if (!writeContactSheet(pictures, sheet)) {
    cannotWrite(sheet);
  } else {
    std::printf("%zu scenes pictured in %s (contact sheet: %s)\n", pictures.size(), dir.c_str(),
                sheet.c_str());
  }
  if (status != kRunOk) return status;
  return failures == 0 ? kRunOk : kRunCannotStart;
}

int shotsCommand(const CommandLine& line) {
  RunOptions run;
  run.assetRoot = line.value(kAssetsOption.name, defaultAssetDir());
  run.storeDir = line.value(kStoreOption.name);
  run.log = line.has(kLogOption.name);
  return writeDemoShots(line.positional(0), run);
}

void installScreenshots() {
  setDefaultScreenshot([](const std::string& path) {
    static stage::soft::OffscreenRenderer offscreen(kShotWidth, kShotHeight);
    offscreen.draw(stage::runner());
    return offscreen.writePng(path);
  });
}

}  // namespace desktop
