// Whole runs played the way a phone shows them: every frame stepped and drawn offscreen at
// 960 × 640, the settings store in a real file, from the launch on. Each frame is timed from the
// end of the one before (input, step, settings commit and draw; the first from just before the
// launch, the store being open as a phone's is before its first frame); the figure is the worst
// frame, with the count of frames over 3 ms and the 99th percentile, over every run the
// benchmark makes. With NURSERY_BENCH_LONG_FRAMES set, each frame over 3 ms is printed on
// standard error with its number and the running scene's name.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "phone_pacing.h"
#include "runner/demo.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "sdl_offscreen.h"
#include "stage/engine.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

namespace {

using Clock = std::chrono::steady_clock;

class NoTrace : public desktop::TraceSink {
 public:
  void write(const desktop::TraceEvent&) override {}
};

std::string scenarioText(const std::string& name) {
  std::ifstream in(std::string(NURSERY_SCENARIO_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The running scene by the class of its first layer (scenes carry no name of their own).
std::string runningSceneName() {
  const auto& scene = stage::runner().runningScene();
  if (!scene || scene->children().empty()) return "no scene";
  const auto& layer = *scene->children().front();
  return typeid(layer).name();
}

void worstFrame(benchmark::State& state, const std::string& script) {
  const std::vector<desktop::Command> commands = desktop::parseScript(script);
  const bool printLong = std::getenv("NURSERY_BENCH_LONG_FRAMES") != nullptr;
  std::vector<double> frames;
  std::vector<double> all;  // every run's frames
  for (auto _ : state) {
    frames.clear();
    std::unique_ptr<stage::sdl::OffscreenRenderer> out;
    Clock::time_point last;
    desktop::RunOptions options;
    options.assetRoot = NURSERY_ASSET_DIR;
    options.afterFrame = [&] {
      const Clock::time_point stepped = Clock::now();
      out->draw(stage::runner());
      const Clock::time_point now = Clock::now();
      const Clock::time_point started = last;
      const double frame = std::chrono::duration<double>(now - started).count();
      if (printLong && frame > 0.003) {
        const auto& drawn = out->renderer().lastFrame();
        std::fprintf(stderr,
                     "frame %zu: %.2f ms, of which drawing %.2f ms (%s; %d quads, %d sampled, %d "
                     "uploads, %d of them ahead)\n",
                     frames.size(), frame * 1000.0,
                     std::chrono::duration<double>(now - stepped).count() * 1000.0,
                     runningSceneName().c_str(), drawn.quads, drawn.sampled, drawn.uploads,
                     drawn.preparedAhead);
      }
      frames.push_back(frame);
      last = now;
      if (idleAsAPhone(*out, started)) last = Clock::now();
    };
    NoTrace trace;
    // The store opened and the output made, as before a phone's first frame; the first frame
    // timed is the launch's (the game's set-up, its first step and drawing).
    desktop::Session session(options, trace);
    if (!session.open({960, 640})) {
      state.SkipWithError("cannot open the settings store");
      return;
    }
    out = std::make_unique<stage::sdl::OffscreenRenderer>(960, 640);
    last = Clock::now();
    for (const desktop::Command& command : commands) {
      if (session.stopped()) break;
      session.execute(command);
    }
    session.finish();
    out.reset();
    const double worst = frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
    state.SetIterationTime(worst);
    all.insert(all.end(), frames.begin(), frames.end());
  }
  std::sort(all.begin(), all.end());
  const auto over = std::count_if(all.begin(), all.end(), [](double f) { return f > 0.003; });
  state.counters["frames"] = static_cast<double>(all.size());
  state.counters["over_3ms"] = static_cast<double>(over);
  state.counters["p99_ms"] = all.empty() ? 0.0 : all[all.size() * 99 / 100] * 1000.0;
  state.counters["worst_ms"] = all.empty() ? 0.0 : all.back() * 1000.0;
}

// The spa played from the launch through its four babies to the level end and its replay.
void BM_SpaPlaythroughWorstFrame(benchmark::State& state) {
  worstFrame(state, scenarioText("spa_play_to_replay.script"));
}

// The demo: the whole game, every scene it reaches.
void BM_DemoWorstFrame(benchmark::State& state) {
  worstFrame(state, desktop::demoScript());
}

}  // namespace

BENCHMARK(BM_SpaPlaythroughWorstFrame)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWorstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
