// The long frames a child would see as a stutter, each measured as the worst step + offscreen
// draw at 960 × 640 (or the size given) among the frames concerned, set against the 33.3 ms
// budget of 30 frames per second: the launch and the boot scenes with the settings store on a
// real file, the frames around each scene change (the build, the fade, the first frame after)
// and the level-end overlay. The launch and the scene changes parse the scene files ahead as the
// game does, from an empty parse cache; their `logic_ms` is the worst step alone (the game's
// logic and the parsing ahead, no drawing) among the same frames, in the frame thread's
// processor time (on a shared machine, a frame's wall time also counts the other programs that
// ran meanwhile), over every iteration.
#include <benchmark/benchmark.h>
#include <time.h>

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

// Processor time of the calling thread, in seconds: what a frame's work took, whatever else the
// machine was running meanwhile.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times whatever it is given (on the wall clock, or in the thread's processor time) and keeps the
// worst.
struct WorstFrame {
  bool processorTime = false;
  double worst = 0.0;
  double last = 0.0;
  void time(const std::function<void()>& frame) {
    const Clock::time_point start = Clock::now();
    const double startCpu = processorTime ? threadSeconds() : 0.0;
    frame();
    last = processorTime ? threadSeconds() - startCpu
                         : std::chrono::duration<double>(Clock::now() - start).count();
    worst = std::max(worst, last);
  }
};

// The steps' processor time.
struct WorstStep : WorstFrame {
  WorstStep() { processorTime = true; }
};

// A frame's step and drawing, timed whole in `frames` and the step alone in `logic`.
void frame(stage::soft::OffscreenRenderer& out, WorstFrame& frames, WorstFrame& logic,
           const std::function<void()>& before = {}) {
  const Clock::time_point start = Clock::now();
  frames.time([&] {
    logic.time([&] {
      if (before) before();
      stage::runner().step(1.0 / 30.0);
    });
    out.draw(stage::runner());
  });
  idleAsAPhone(out, start);
}

// Steps and draws `count` frames, timing each.
void play(stage::soft::OffscreenRenderer& out, WorstFrame& frames, WorstFrame& logic, int count) {
  for (int i = 0; i < count; ++i) frame(out, frames, logic);
}
void play(stage::soft::OffscreenRenderer& out, WorstFrame& frames, int count) {
  WorstStep logic;
  play(out, frames, logic, count);
}

void report(benchmark::State& state, const WorstFrame& frames) {
  state.SetIterationTime(frames.worst);
  state.counters["budget_share"] = frames.worst / (1.0 / 30.0);
}

// The worst step of every iteration so far, as the `logic_ms` counter.
void reportLogic(benchmark::State& state, const WorstFrame& logic) {
  state.counters["logic_ms"] = std::max(state.counters["logic_ms"].value, logic.worst * 1000.0);
}

// The launch (settings resets, banner request, the boot scene) through the splash into the main
// menu, with the store in a file as on a phone.
void BM_LaunchToMenu(benchmark::State& state) {
  double launchFrame = 0.0;
  for (auto _ : state) {
    testing_support::TempDir dir;
    stage::clearSceneFileCache();
    BenchGame game(stage::SettingsStore::open(dir.path()), true);
    stage::soft::OffscreenRenderer out(960, 640);
    AppDelegate app;
    WorstFrame frames;
    WorstStep logic;
    frame(out, frames, logic, [&] { app.applicationDidFinishLaunching(); });
    launchFrame = frames.last;
    play(out, frames, logic, 30 * 6);  // boot 0.4 s, splash 3 s, the menu's entry
    report(state, frames);
    reportLogic(state, logic);
  }
  state.counters["launch_frame_ms"] = launchFrame * 1000.0;
}

// From `from` to `to`: the frame that builds the new scene and starts the fade, the fade's
// frames and the first second of the new scene.
void sceneChange(benchmark::State& state, SceneFactory from, SceneFactory to) {
  for (auto _ : state) {
    stage::clearSceneFileCache();
    BenchGame game(nullptr, true);
    stage::soft::OffscreenRenderer out(960, 640);
    game.stage().run(from());
    WorstFrame settle;
    WorstStep logic;
    play(out, settle, logic, 60);
    WorstFrame frames;
    frame(out, frames, logic, [&] { stage::runner().replaceScene(to()); });
    play(out, frames, logic, 30);
    report(state, frames);
    reportLogic(state, logic);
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

// A scene's first visit: from its factory's call to its first drawn frame (the step that starts
// the fade and the frame drawn after it), from the hub after three seconds there, the scene
// files parsed ahead from the launch on as the game does (the player takes at least that long to
// reach an activity). `logic_ms` is the worst step alone among the hub's frames and the entry's.
// Argument: the activity number (7: the hub itself, 0: the main menu).
void BM_SceneBuildToFirstFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double entryLogic = 0.0;
  for (auto _ : state) {
    stage::clearSceneFileCache();
    BenchGame game(nullptr, true);
    stage::soft::OffscreenRenderer out(960, 640);
    game.stage().run(createSelectionScene());
    WorstFrame settle;
    WorstStep logic;
    play(out, settle, logic, 90);
    const Clock::time_point start = Clock::now();
    logic.time([&] {
      stage::runner().replaceScene(n == 0 ? createMainMenuScene() : createActivityScene(n));
      stage::runner().step(1.0 / 30.0);
    });
    out.draw(stage::runner());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    entryLogic = std::max(entryLogic, logic.last);
    reportLogic(state, logic);
  }
  state.counters["entry_logic_ms"] = entryLogic * 1000.0;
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
