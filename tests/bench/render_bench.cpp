// One frame of a real scene of the game — the step and the offscreen drawing at 960 × 640 — so
// the frame time can be set against the 33.3 ms budget of 30 frames per second (time / 33.3 ms).
// Each frame is drawn where it changed from the one before, as in play.
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "offscreen.h"
#include "stage/scene_runner.h"

namespace {

void frameOf(benchmark::State& state, SceneFactory makeScene) {
  BenchGame game;
  game.stage().run(makeScene());
  game.stage().advance(3.0);  // entry, idle start and the first loops are under way
  stage::soft::OffscreenRenderer offscreen(960, 640);
  offscreen.draw(stage::runner());  // pictures uploaded once, as in play
  double redrawn = 0.0;
  for (auto _ : state) {
    stage::runner().step(1.0 / 30.0);
    offscreen.draw(stage::runner());
    redrawn += static_cast<double>(offscreen.renderer().lastFrame().redrawn);
  }
  state.counters["quads"] = offscreen.renderer().lastFrame().quads;
  state.counters["sampled"] = offscreen.renderer().lastFrame().sampled;
  // Of the canvas, redrawn a frame on average: what changed from the frame before.
  state.counters["redrawn_pct"] =
      100.0 * redrawn / static_cast<double>(state.iterations()) / (960.0 * 640.0);
}

const bool registered = registerSceneFrames("", frameOf);

}  // namespace
