// Peak memory of the spa played and replayed five times, drawn offscreen at 960 × 640 every
// frame, as a phone would hold it (pictures decoded, uploaded and kept by the renderer). Its own
// executable, so that the process's peak is this scenario's alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench_game.h"
#include "offscreen.h"
#include "stage/scene_runner.h"

namespace {

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_FiveSpaReplaysPeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    BenchGame game;
    stage::soft::OffscreenRenderer out(960, 640);
    game.stage().run(createActivityScene(1));
    for (int replay = 0; replay <= 5; ++replay) {
      if (replay > 0) stage::runner().replaceScene(createActivityScene(1));
      for (int frame = 0; frame < 60; ++frame) {
        stage::runner().step(1.0 / 30.0);
        out.draw(stage::runner());
      }
    }
  }
  state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_FiveSpaReplaysPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
