// The demo played the way a phone shows it: every frame stepped and drawn offscreen at
// 960 × 640, the settings store in a real file, from the launch through every scene the demo
// reaches. Each frame is timed from the end of the one before (input, step, settings commit and
// draw); the figure is the worst frame, with the count of frames over 3 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "runner/demo.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "sdl_offscreen.h"
#include "stage/engine.h"
#include "stage/scene_runner.h"

namespace {

using Clock = std::chrono::steady_clock;

class NoTrace : public desktop::TraceSink {
 public:
  void write(const desktop::TraceEvent&) override {}
};

void BM_DemoWorstFrame(benchmark::State& state) {
  const std::vector<desktop::Command> demo = desktop::parseScript(desktop::demoScript());
  std::vector<double> frames;
  for (auto _ : state) {
    frames.clear();
    std::unique_ptr<stage::sdl::OffscreenRenderer> out;
    Clock::time_point last = Clock::now();
    desktop::RunOptions options;
    options.assetRoot = NURSERY_ASSET_DIR;
    options.afterFrame = [&] {
      if (!out) out = std::make_unique<stage::sdl::OffscreenRenderer>(960, 640);
      out->draw(stage::runner());
      const Clock::time_point now = Clock::now();
      frames.push_back(std::chrono::duration<double>(now - last).count());
      last = now;
    };
    NoTrace trace;
    last = Clock::now();
    desktop::runScript(demo, options, trace);
    out.reset();
    const double worst = frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
    state.SetIterationTime(worst);
  }
  std::sort(frames.begin(), frames.end());
  const auto over = std::count_if(frames.begin(), frames.end(), [](double f) { return f > 0.003; });
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["over_3ms"] = static_cast<double>(over);
  state.counters["p99_ms"] = frames.empty() ? 0.0 : frames[frames.size() * 99 / 100] * 1000.0;
}

}  // namespace

BENCHMARK(BM_DemoWorstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
