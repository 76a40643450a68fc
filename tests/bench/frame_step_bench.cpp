// One frame step with N nodes, each running a looping action chain (the blinking pulse the
// game puts on its hints). Reported per node, so linear growth shows as a flat figure.
#include <benchmark/benchmark.h>

#include "stage/actions.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

namespace {

void BM_FrameStepWithLoopingChains(benchmark::State& state) {
  stage::HeadlessStage headless;
  auto scene = stage::Scene::create();
  const int64_t n = state.range(0);
  for (int64_t i = 0; i < n; ++i) {
    stage::Node* node = scene->add(stage::Node::create());
    node->runAction(stage::repeatForever(stage::ease(
        stage::Ease::BounceInOut, stage::seq(stage::delayTime(0.3), stage::scaleTo(0.3, 1.1f),
                                             stage::delayTime(0.3), stage::scaleTo(0.3, 1.0f)))));
  }
  headless.run(scene);
  for (auto _ : state) stage::runner().step(1.0 / 30.0);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_node"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FrameStepWithLoopingChains)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
