// One frame of a real scene of the game — the step and the offscreen drawing at 960 × 640 — so
// the frame time can be set against the 33.3 ms budget of 30 frames per second (time / 33.3 ms).
#include <benchmark/benchmark.h>

#include "app/app_delegate.h"
#include "app/game_scenes.h"
#include "sdl_offscreen.h"
#include "shared/scene_table.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/headless_stage.h"
#include "stage/scene_runner.h"

namespace {

void frameOf(benchmark::State& state, SceneFactory makeScene) {
  stage::HeadlessOptions options;
  options.assetRoot = NURSERY_ASSET_DIR;
  options.strict = false;
  stage::HeadlessStage headless(std::move(options));
  installGameScenes();
  for (const char* path : kSearchPaths) stage::files().addSearchPath(path);
  headless.run(makeScene());
  headless.advance(3.0);  // entry, idle start and the first loops are under way
  stage::sdl::OffscreenRenderer offscreen(960, 640);
  offscreen.draw(stage::runner());  // pictures uploaded once, as in play
  for (auto _ : state) {
    stage::runner().step(1.0 / 30.0);
    offscreen.draw(stage::runner());
  }
}

void BM_MainMenuFrame(benchmark::State& state) {
  frameOf(state, createMainMenuScene);
}
void BM_SelectionHubFrame(benchmark::State& state) {
  frameOf(state, createSelectionScene);
}
void BM_SpaFrame(benchmark::State& state) {
  frameOf(state, [] { return createActivityScene(1); });
}
void BM_FestivalFrame(benchmark::State& state) {
  frameOf(state, [] { return createActivityScene(3); });
}
void BM_PlayTimeFrame(benchmark::State& state) {
  frameOf(state, [] { return createActivityScene(5); });
}
void BM_RoomCleaningFrame(benchmark::State& state) {
  frameOf(state, [] { return createActivityScene(2); });
}
void BM_ArtsCraftsFrame(benchmark::State& state) {
  frameOf(state, [] { return createActivityScene(6); });
}
void BM_EatingFrame(benchmark::State& state) {
  frameOf(state, [] { return createActivityScene(4); });
}

}  // namespace

BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionHubFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpaFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FestivalFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayTimeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomCleaningFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtsCraftsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EatingFrame)->Unit(benchmark::kMillisecond);
