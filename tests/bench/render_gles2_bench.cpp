// The render benchmark's frames drawn by the GLES2 renderer instead of the software rasterizer: the
// same scenes, stepped and drawn at 960 × 640, here into an EGL pbuffer on Mesa's software GL
// (llvmpipe). Set beside render_bench's figures it is a cost ratio between the two renderers on
// this machine, not a phone's frame time. glFinish ends every frame, so the time includes the
// rasterising and not only the queueing of the draw calls.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "egl_offscreen.h"
#include "gles2_renderer.h"
#include "stage/scene_runner.h"

namespace {

void frameOf(benchmark::State& state, SceneFactory makeScene) {
  stage::gles2::EglOffscreen egl(960, 640);
  if (!egl.ok()) {
    state.SkipWithError("no EGL pbuffer context");
    return;
  }
  BenchGame game;
  game.stage().run(makeScene());
  game.stage().advance(3.0);  // entry, idle start and the first loops are under way
  stage::gles2::Renderer renderer;
  if (!renderer.contextCreated()) {
    state.SkipWithError("the GLES2 renderer's shaders do not build");
    return;
  }
  renderer.setViewport(960, 640);
  renderer.draw(stage::runner());  // pictures uploaded once, as in play
  glFinish();
  for (auto _ : state) {
    stage::runner().step(1.0 / 30.0);
    renderer.draw(stage::runner());
    glFinish();
  }
  state.counters["batches"] = renderer.lastFrame().batches;
  state.counters["quads"] = renderer.lastFrame().quads;
}

const bool registered = registerSceneFrames("Gles2", frameOf);

}  // namespace
