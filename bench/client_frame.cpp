// Frame figures of the windowed client: the largest maze (eight stages of the
// largest sizes, static-batched) with 16 runners, at 1280 x 720 under Xvfb with
// Mesa's software GL. Reports, per frame (medians over the run):
//   cpu_ms        main-thread CPU of the whole frame (game, scene walk, UI, GL calls)
//   game_ms       main-thread CPU of the world's frame alone
//   draw_ms       main-thread CPU of the scene walk, UI pass and GL submission
//   walk_ms       of which the scene walk, ui_ms of which building the UI's vertices
//   process_ms    CPU of the whole process per frame, the software rasteriser's
//                 threads included (what a GPU would take over)
//   draw_calls    GL draw calls
// Run: build/default/bench/bench_client_frame
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/client/client_app.h"
#include "app/client/test_scene.h"
#include "app/client/virtual_display.h"

namespace {

double processCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec * 1000.0 + u.ru_utime.tv_usec / 1000.0 + u.ru_stime.tv_sec * 1000.0 +
         u.ru_stime.tv_usec / 1000.0;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void LargestMazeSixteenPlayers(benchmark::State& state) {
  static client::VirtualDisplay display;
  std::string err;
  if (!display.start(1280, 720, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  const long frames = 600, warmup = 60;
  for (auto _ : state) {
    client::ClientOptions o;
    o.hidden = true;
    o.frames = frames;
    o.buildScene = [](eng::World& w) { client::buildTestScene(w); };
    double cpuAtWarm = 0;
    o.afterFrame = [&](eng::World&, long f) {
      if (f == warmup) cpuAtWarm = processCpuMs();
    };
    client::ClientResult r = client::runClient(o);
    double processTotal = processCpuMs() - cpuAtWarm;
    if (r.exitCode != 0) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    std::vector<double> cpu, game, draw, walk, uiPass, calls;
    for (size_t i = warmup; i < r.times.size(); ++i) {
      walk.push_back(r.times[i].walkMs);
      uiPass.push_back(r.times[i].uiMs);
      cpu.push_back(r.times[i].cpuMs);
      game.push_back(r.times[i].gameMs);
      draw.push_back(r.times[i].drawMs);
      calls.push_back(r.times[i].drawCalls);
    }
    state.counters["cpu_ms"] = median(cpu);
    state.counters["game_ms"] = median(game);
    state.counters["draw_ms"] = median(draw);
    state.counters["walk_ms"] = median(walk);
    state.counters["ui_ms"] = median(uiPass);
    state.counters["process_ms"] = processTotal / static_cast<double>(frames - warmup);
    state.counters["draw_calls"] = median(calls);
    state.counters["gl_errors"] = r.glErrors;
    state.SetLabel(r.renderer);
  }
}
BENCHMARK(LargestMazeSixteenPlayers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
