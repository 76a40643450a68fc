// Tearing down a scene whose nodes each hold a listener, and removing listeners one by one.
// Reported per node or listener, so linear growth shows as a flat figure.
#include <benchmark/benchmark.h>

#include <vector>

#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/scene.h"

namespace {

stage::TouchListener claimNothing() {
  stage::TouchListener listener;
  listener.onTouchBegan = [](const stage::Touch&) { return false; };
  return listener;
}

void perItem(benchmark::State& state, int64_t n) {
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_item"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TeardownNodesWithListeners(benchmark::State& state) {
  stage::HeadlessStage headless;
  const int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = stage::Scene::create();
    for (int64_t i = 0; i < n; ++i) {
      stage::Node* node = scene->add(stage::Node::create());
      stage::events().addTouchListener(claimNothing(), node);
    }
    state.ResumeTiming();
    scene.reset();  // every node dies, and its listener with it
  }
  perItem(state, n);
}

void BM_RemoveListenersOneByOne(benchmark::State& state) {
  stage::HeadlessStage headless;
  const int64_t n = state.range(0);
  auto scene = stage::Scene::create();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<stage::ListenerId> ids;
    for (int64_t i = 0; i < n; ++i)
      ids.push_back(stage::events().addTouchListener(claimNothing(), scene.get()));
    state.ResumeTiming();
    for (stage::ListenerId id : ids) stage::events().removeListener(id);
  }
  perItem(state, n);
}

}  // namespace

BENCHMARK(BM_TeardownNodesWithListeners)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveListenersOneByOne)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
