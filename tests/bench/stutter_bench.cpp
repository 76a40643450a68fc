// The long frames a child would see as a stutter, each measured as the worst step + offscreen
// draw at 960 × 640 (or the size given) among the frames concerned, set against the 33.3 ms
// budget of 30 frames per second: the launch and the boot scenes with the settings store on a
// real file, the frames around each scene change (the build, the fade, the first frame after)
// and the level-end overlay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_game.h"
#include "offscreen.h"
#include "phone_pacing.h"
#include "shared/activity_frame.h"
#include "stage/file_search.h"
#include "stage/scene.h"
#include "stage/scene_file.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"
#include "stage/texture_cache.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times whatever it is given and keeps the worst.
struct WorstFrame {
  double worst = 0.0;
  double last = 0.0;
  void time(const std::function<void()>& frame) {
    const Clock::time_point start = Clock::now();
    frame();
    last = std::chrono::duration<double>(Clock::now() - start).count();
    worst = std::max(worst, last);
  }
};

// Steps and draws `frames` frames, timing each.
void play(stage::soft::OffscreenRenderer& out, WorstFrame& frames, int count) {
  for (int i = 0; i < count; ++i) {
    const Clock::time_point start = Clock::now();
    frames.time([&] {
      stage::runner().step(1.0 / 30.0);
      out.draw(stage::runner());
    });
    idleAsAPhone(out, start);
  }
}

void report(benchmark::State& state, const WorstFrame& frames) {
  state.SetIterationTime(frames.worst);
  state.counters["budget_share"] = frames.worst / (1.0 / 30.0);
}

// The launch (settings resets, banner request, the boot scene) through the splash into the main
// menu, with the store in a file as on a phone.
void BM_LaunchToMenu(benchmark::State& state) {
  double launchFrame = 0.0;
  for (auto _ : state) {
    testing_support::TempDir dir;
    BenchGame game(stage::SettingsStore::open(dir.path()));
    stage::soft::OffscreenRenderer out(960, 640);
    AppDelegate app;
    WorstFrame frames;
    const Clock::time_point start = Clock::now();
    frames.time([&] {
      app.applicationDidFinishLaunching();
      stage::runner().step(1.0 / 30.0);
      out.draw(stage::runner());
    });
    idleAsAPhone(out, start);
    launchFrame = frames.last;
    play(out, frames, 30 * 6);  // boot 0.4 s, splash 3 s, the menu's entry
    report(state, frames);
  }
  state.counters["launch_frame_ms"] = launchFrame * 1000.0;
}

// From `from` to `to`: the frame that builds the new scene and starts the fade, the fade's
// frames and the first second of the new scene.
void sceneChange(benchmark::State& state, SceneFactory from, SceneFactory to) {
  for (auto _ : state) {
    BenchGame game;
    stage::soft::OffscreenRenderer out(960, 640);
    game.stage().run(from());
    WorstFrame settle;
    play(out, settle, 60);
    WorstFrame frames;
    const Clock::time_point start = Clock::now();
    frames.time([&] {
      stage::runner().replaceScene(to());
      stage::runner().step(1.0 / 30.0);
      out.draw(stage::runner());
    });
    idleAsAPhone(out, start);
    play(out, frames, 30);
    report(state, frames);
  }
}

std::shared_ptr<stage::Scene> spa() {
  return createActivityScene(1);
}

void BM_SceneChange_MenuToHub(benchmark::State& state) {
  sceneChange(state, createMainMenuScene, createSelectionScene);
}
void BM_SceneChange_HubToMenu(benchmark::State& state) {
  sceneChange(state, createSelectionScene, createMainMenuScene);
}
void BM_SceneChange_HubToSpa(benchmark::State& state) {
  sceneChange(state, createSelectionScene, spa);
}
void BM_SceneChange_SpaReplay(benchmark::State& state) {
  sceneChange(state, spa, spa);
}

// A scene's build time: from its factory's call to its first drawn frame (the step that starts
// the fade and the frame drawn after it), from the hub. Argument: the activity number (7: the
// hub itself, 0: the main menu).
void BM_SceneBuildToFirstFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BenchGame game;
    stage::soft::OffscreenRenderer out(960, 640);
    game.stage().run(createSelectionScene());
    WorstFrame settle;
    play(out, settle, 30);
    const Clock::time_point start = Clock::now();
    stage::runner().replaceScene(n == 0 ? createMainMenuScene() : createActivityScene(n));
    stage::runner().step(1.0 / 30.0);
    out.draw(stage::runner());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// What a scene build spends on each new picture: its texture made from the file's header and
// chunk list (the pixels come later), for the first 200 pictures of the pack's manifest, in a
// cache that has none of them yet. Figure per picture.
void BM_NewPictureSized(benchmark::State& state) {
  std::vector<std::string> names;
  std::ifstream manifest(std::string(NURSERY_ASSET_DIR) + "/.content-manifest");
  for (std::string line; names.size() < 200 && std::getline(manifest, line);) {
    if (line.size() > 4 && line.compare(line.size() - 4, 4, ".png") == 0) names.push_back(line);
  }
  stage::FileSearch files(NURSERY_ASSET_DIR);
  for (auto _ : state) {
    stage::TextureCache cache(files);
    for (const std::string& name : names) benchmark::DoNotOptimize(cache.get(name));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
  state.counters["us_per_picture"] = benchmark::Counter(
      static_cast<double>(state.iterations() * static_cast<int64_t>(names.size())),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// What a first visit to the spa spends on its scene files before building anything: each read
// and parsed (with the files it nests) into an empty cache.
void BM_SpaSceneFilesParsed(benchmark::State& state) {
  BenchGame game;
  const char* const files[] = {
      "spa.csb",      "spaKidsBtn.csb",       "babySpa1.csb", "babySpa2.csb", "babySpa3.csb",
      "babySpa4.csb", "spaTools.csb",         "mother.csb",   "hand.csb",     "spaPopup.csb",
      "smell.csb",    "diaperDecoration.csb", "indi.csb",     "levelUp.csb"};
  for (auto _ : state) {
    stage::clearSceneFileCache();
    for (const char* file : files) {
      if (!stage::readSceneFile(file).ok) state.SkipWithError(file);
    }
  }
  stage::clearSceneFileCache();
}

// The spa with its level-end overlay up, at the output size given: each frame drawn where it
// changed (the third argument 0), or whole (1), as the first frame of the overlay is.
void BM_LevelEndFrame(benchmark::State& state) {
  BenchGame game;
  stage::soft::OffscreenRenderer out(static_cast<int>(state.range(0)),
                                     static_cast<int>(state.range(1)));
  const bool whole = state.range(2) != 0;
  game.stage().run(spa());
  game.stage().advance(3.0);
  auto* frame =
      dynamic_cast<ActivityFrame*>(stage::runner().runningScene()->children().front().get());
  if (frame) frame->showLevelEndOverlay();
  WorstFrame settle;
  play(out, settle, 90);  // the overlay's entry has settled
  double redrawn = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    stage::runner().step(1.0 / 30.0);
    if (whole) out.renderer().invalidate();
    out.draw(stage::runner());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    redrawn += static_cast<double>(out.renderer().lastFrame().redrawn);
  }
  state.counters["redrawn_pct"] = 100.0 * redrawn / static_cast<double>(state.iterations()) /
                                  (static_cast<double>(out.width()) * out.height());
}

}  // namespace

BENCHMARK(BM_NewPictureSized)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpaSceneFilesParsed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchToMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneChange_MenuToHub)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneChange_HubToMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneChange_HubToSpa)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneChange_SpaReplay)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneBuildToFirstFrame)
    ->UseManualTime()
    ->DenseRange(0, 7)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelEndFrame)
    ->UseManualTime()
    ->Args({960, 640, 0})
    ->Args({960, 640, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({2560, 1600, 0})
    ->Args({2560, 1600, 1})
    ->Unit(benchmark::kMillisecond);
