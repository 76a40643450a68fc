// The game headless for a benchmark, and the scenes the frame benchmarks draw.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_delegate.h"
#include "app/game_scenes.h"
#include "shared/scene_table.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/settings_store.h"

#ifndef NURSERY_ASSET_DIR
#define NURSERY_ASSET_DIR ""
#endif

// The engine headless with the shipped pack (not strict: benchmarks measure, tests check the
// content), the game's scene table and its search paths; `store` null = a fresh one in memory.
// With `preloadSceneFiles`, the frames parse the pack's scene files ahead, as the game's do.
class BenchGame {
 public:
  explicit BenchGame(std::unique_ptr<stage::SettingsStore> store = nullptr,
                     bool preloadSceneFiles = false)
      : stage_(options(std::move(store), preloadSceneFiles)) {
    installGameScenes();
    for (const char* path : kSearchPaths) stage::files().addSearchPath(path);
  }
  stage::HeadlessStage& stage() { return stage_; }

 private:
  static stage::HeadlessOptions options(std::unique_ptr<stage::SettingsStore> store,
                                        bool preloadSceneFiles) {
    stage::HeadlessOptions options;
    options.preloadSceneFiles = preloadSceneFiles;
    options.assetRoot = NURSERY_ASSET_DIR;
    options.strict = false;
    options.settings = std::move(store);
    return options;
  }
  stage::HeadlessStage stage_;
};

// Every scene a frame benchmark draws, under the name its benchmarks carry.
struct BenchScene {
  const char* name;
  SceneFactory make;
};
inline const std::vector<BenchScene>& benchScenes() {
  static const std::vector<BenchScene> scenes = {
      {"MainMenu", createMainMenuScene},
      {"SelectionHub", createSelectionScene},
      {"Spa", [] { return createActivityScene(1); }},
      {"RoomCleaning", [] { return createActivityScene(2); }},
      {"Festival", [] { return createActivityScene(3); }},
      {"Eating", [] { return createActivityScene(4); }},
      {"PlayTime", [] { return createActivityScene(5); }},
      {"ArtsCrafts", [] { return createActivityScene(6); }},
  };
  return scenes;
}

// Registers `run` for every scene as BM_<Scene>Frame<suffix>, in milliseconds. Returns a value
// so that a file can call it from a static initialiser.
inline bool registerSceneFrames(const std::string& suffix,
                                void (*run)(benchmark::State&, SceneFactory)) {
  for (const BenchScene& scene : benchScenes()) {
    benchmark::RegisterBenchmark(("BM_" + std::string(scene.name) + "Frame" + suffix).c_str(), run,
                                 scene.make)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}
