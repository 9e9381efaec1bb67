// Frame figures of the windowed client: the largest maze (eight stages of the
// largest sizes, static-batched) with 16 runners, at 1280 x 720 under Xvfb with
// Mesa's software GL. Reports, per frame (medians over the run):
//   cpu_ms        main-thread CPU of the whole frame (game, scene walk, UI, GL calls)
//   game_ms       main-thread CPU of the world's frame alone
//   draw_ms       main-thread CPU of the scene walk, UI pass and GL submission
//   walk_ms       of which the scene walk, ui_ms of which building the UI's vertices,
//   gl_ms         of which inside GL calls (with Mesa's software rasteriser its
//                 vertex and triangle set-up runs there; a GPU driver does little)
//   own_ms        cpu_ms without gl_ms: the game and the client's own code
//   process_ms    CPU of the whole process per frame, the software rasteriser's
//                 threads included (what a GPU would take over)
//   draw_calls    GL draw calls
// Run: build/default/bench/bench_client_frame (the last frame of each run is
// written to build/default/bench/client_frame_*.png).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/client/client_app.h"
#include "app/client/test_scene.h"
#include "app/client/virtual_display.h"
#include "lobby/character.h"
#include "match/maze/MazeManager.h"
#include "match/player/PlayerSpawn.h"
#include "platform/net/net.h"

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

// Runs the client for a number of frames on a scene and reports the figures.
void measure(benchmark::State& state, const char* shot, const std::function<void(eng::World&)>& build,
             const std::function<void(eng::World&, long)>& after = {}) {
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
    o.buildScene = build;
    o.randomSeed = 20240;  // the same maze every run
    o.screenshot = std::string(MAZE_BINARY_DIR) + "/bench/" + shot;
    double cpuAtWarm = 0;
    o.afterFrame = [&](eng::World& w, long f) {
      if (after) after(w, f);
      if (f == warmup) cpuAtWarm = processCpuMs();
    };
    client::ClientResult r = client::runClient(o);
    double processTotal = processCpuMs() - cpuAtWarm;
    if (r.exitCode != 0) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    std::vector<double> cpu, game, draw, walk, uiPass, glPart, own, calls;
    for (size_t i = warmup; i < r.times.size(); ++i) {
      glPart.push_back(r.times[i].glMs);
      own.push_back(r.times[i].cpuMs - r.times[i].glMs);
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
    state.counters["gl_ms"] = median(glPart);
    state.counters["own_ms"] = median(own);
    state.counters["process_ms"] = processTotal / static_cast<double>(frames - warmup);
    state.counters["draw_calls"] = median(calls);
    state.counters["max_draw_calls"] = *std::max_element(calls.begin(), calls.end());
    state.counters["gl_errors"] = r.glErrors;
    state.counters["instances"] = r.lastStats.instances;
    state.counters["moving_vertices"] = r.lastStats.dynamicVertices;
    state.counters["billboards"] = r.lastStats.billboards;
    state.counters["chunks"] = r.lastStats.chunksDrawn;
    state.SetLabel(r.renderer);
  }
}

// The client's own test scene: a maze laid out as the builder lays it, 16 runners.
void TestSceneLargestMazeSixteenRunners(benchmark::State& state) {
  measure(state, "client_frame_test_scene.png", [](eng::World& w) { client::buildTestScene(w); });
}
BENCHMARK(TestSceneLargestMazeSixteenRunners)->Iterations(1)->Unit(benchmark::kMillisecond);

// The game's main scene with the largest maze built by the maze manager from a
// generated map code, and 16 players of the game's template in its first stage.
void GameSceneLargestMazeSixteenPlayers(benchmark::State& state) {
  measure(
      state, "client_frame_game_scene.png",
      [](eng::World& w) {
        if (!eng::Scenes::has(1)) return;
        w.loadSceneNow(1);
      },
      [](eng::World& w, long f) {
        if (f > 2) {
          // Over the runners, as the game's follow camera stands over the local player.
          eng::GameObject* pm = w.find("PlayerManager");
          eng::GameObject* cam = w.findWithTag("MainCamera");
          if (pm && cam && pm->transform().childCount() > 0) {
            eng::Vec3 p = pm->transform().child(0)->position();
            cam->transform().setPosition({p.x, 6.0f, p.z - 0.45f * 6.0f});
          }
        }
        if (f != 2) return;
        eng::GameObject* o = w.find("MazeManager");
        auto* mm = o ? o->getComponent<MazeManager>() : nullptr;
        if (!mm) return;
        const auto& big = MazeManager::kMaxStageRooms;
        int* sizes[8][2] = {{&mm->s1w, &mm->s1h}, {&mm->s2w, &mm->s2h}, {&mm->s3w, &mm->s3h},
                            {&mm->s4w, &mm->s4h}, {&mm->s5w, &mm->s5h}, {&mm->s6w, &mm->s6h},
                            {&mm->s7w, &mm->s7h}, {&mm->s8w, &mm->s8h}};
        for (int k = 0; k < 8; ++k) {
          *sizes[k][0] = big[k][0];
          *sizes[k][1] = big[k][1];
        }
        mm->Recive(mm->GenerateStages());
        // Sixteen players of the game's own template, as copies of other clients'
        // players (they stand where their owners last put them).
        eng::Random pick(11);
        for (int i = 0; i < 16; ++i) {
          eng::Vec3 at{1.0f + 2 * (i % 4), 0, 1.0f + 2 * (i / 4)};
          eng::GameObject* p = eng::instantiate("Player/Player", at, eng::Quat::euler(0, i * 40.0f, 0));
          auto* view = p ? p->getComponent<net::NetworkView>() : nullptr;
          if (!view) break;
          character ch;
          ch.head = pick.R(0, 10);
          ch.hair = pick.R(0, 10);
          ch.body = pick.R(0, 10);
          ch.chest = pick.R(0, 10);
          ch.arm = pick.R(0, 10);
          ch.leg = pick.R(0, 10);
          ch.weapon = pick.R(0, 10);
          ch.shield = pick.R(0, 10);
          ch.grade = i % 9;
          view->bind(1000 + i, 2 + i, MakePlayerSpawn("Runner " + std::to_string(i + 1), ch.toJson(), 1 + i));
        }
      });
}
BENCHMARK(GameSceneLargestMazeSixteenPlayers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
