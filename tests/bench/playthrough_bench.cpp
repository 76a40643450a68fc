// Whole runs played the way a phone shows them: every frame stepped and drawn offscreen at
// 960 × 640, the settings store in a real file, from the launch on. Each frame is timed from the
// end of the one before (input, step, settings commit and draw; the first from just before the
// launch, the store being open as a phone's is before its first frame); the figure is the worst
// frame, with the count of frames over 3 ms and the 99th percentile, over every run the
// benchmark makes. With NURSERY_BENCH_LONG_FRAMES set, each frame over 3 ms (or over the number
// of milliseconds it is set to) is printed on standard error with its number and the running
// scene's name, and the processor time the frame's thread had in it (a frame much longer than
// its processor time was the thread waiting, not working: on a shared machine, descheduled).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "offscreen.h"
#include "phone_pacing.h"
#include "runner/demo.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "runner/script_file.h"
#include "stage/engine.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

namespace {

using Clock = std::chrono::steady_clock;

class NoTrace : public desktop::TraceSink {
 public:
  void write(const desktop::TraceEvent&) override {}
};

// Processor time of the calling thread, in seconds.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The commands of a scenario script, its includes in place.
std::vector<desktop::Command> scenarioCommands(const std::string& name) {
  std::string error;
  std::optional<std::vector<desktop::Command>> commands =
      desktop::loadScript(std::string(NURSERY_SCENARIO_DIR) + "/" + name, error);
  if (!commands)
    std::fprintf(stderr, "cannot read the scenario %s: %s\n", name.c_str(), error.c_str());
  return commands ? std::move(*commands) : std::vector<desktop::Command>{};
}

// The running scene by the class of its first layer (scenes carry no name of their own).
std::string runningSceneName() {
  const auto& scene = stage::runner().runningScene();
  if (!scene || scene->children().empty()) return "no scene";
  const auto& layer = *scene->children().front();
  return typeid(layer).name();
}

void worstFrame(benchmark::State& state, const std::vector<desktop::Command>& commands) {
  const char* longFrames = std::getenv("NURSERY_BENCH_LONG_FRAMES");
  const bool printLong = longFrames != nullptr;
  const double longMs = printLong && std::atof(longFrames) > 0.0 ? std::atof(longFrames) : 3.0;
  std::vector<double> frames;
  std::vector<double> all;  // every run's frames
  for (auto _ : state) {
    frames.clear();
    std::unique_ptr<stage::soft::OffscreenRenderer> out;
    Clock::time_point last;
    double lastCpu = 0.0;
    desktop::RunOptions options;
    options.assetRoot = NURSERY_ASSET_DIR;
    options.afterFrame = [&] {
      const Clock::time_point stepped = Clock::now();
      out->draw(stage::runner());
      const Clock::time_point now = Clock::now();
      const Clock::time_point started = last;
      const double frame = std::chrono::duration<double>(now - started).count();
      const double cpu = threadSeconds();
      if (printLong && frame * 1000.0 > longMs) {
        const auto& drawn = out->renderer().lastFrame();
        std::fprintf(stderr,
                     "frame %zu: %.2f ms (%.2f ms working), of which drawing %.2f ms (%s; %d "
                     "quads, %d sampled, %d uploads, %d of them ahead, %.0f %% redrawn)\n",
                     frames.size(), frame * 1000.0, (cpu - lastCpu) * 1000.0,
                     std::chrono::duration<double>(now - stepped).count() * 1000.0,
                     runningSceneName().c_str(), drawn.quads, drawn.sampled, drawn.uploads,
                     drawn.preparedAhead,
                     100.0 * static_cast<double>(drawn.redrawn) / (960.0 * 640.0));
      }
      frames.push_back(frame);
      last = now;
      lastCpu = cpu;
      if (idleAsAPhone(*out, started)) {
        last = Clock::now();
        lastCpu = threadSeconds();
      }
    };
    NoTrace trace;
    // The store opened and the output made, as before a phone's first frame; the first frame
    // timed is the launch's (the game's set-up, its first step and drawing).
    desktop::Session session(options, trace);
    if (!session.open({960, 640})) {
      state.SkipWithError("cannot open the settings store");
      return;
    }
    out = std::make_unique<stage::soft::OffscreenRenderer>(960, 640);
    last = Clock::now();
    lastCpu = threadSeconds();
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
  worstFrame(state, scenarioCommands("spa_play_to_replay.script"));
}

// The demo: the whole game, every scene it reaches.
void BM_DemoWorstFrame(benchmark::State& state) {
  worstFrame(state, desktop::parseScript(desktop::demoScript()));
}

}  // namespace

BENCHMARK(BM_SpaPlaythroughWorstFrame)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWorstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
