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
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/client/client_app.h"
#include "app/client/test_scene.h"
#include "app/client/virtual_display.h"
#include "core/GameManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "lobby/character.h"
#include "match/maze/MazeManager.h"
#include "match/player/PlayerSpawn.h"
#include "match/player/Player_Position.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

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
             const std::function<void(eng::World&, long)>& after = {}, long warmup = 60, bool posed = true) {
  static client::VirtualDisplay display;
  std::string err;
  if (!display.start(1280, 720, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  const long frames = warmup + 540;
  for (auto _ : state) {
    client::ClientOptions o;
    o.hidden = true;
    o.frames = frames;
    o.buildScene = build;
    o.randomSeed = 20240;  // the same maze every run
    o.poseRigs = posed;
    // A profile of the benchmark's own, new every run.
    std::filesystem::path data = std::filesystem::path(MAZE_BINARY_DIR) / "bench" / "client_frame_data";
    std::filesystem::remove_all(data);
    o.dataDir = data.string();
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
    state.counters["objects"] = r.lastStats.objectsVisited;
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

// The game's main scene in a race: single-player (a room of this client alone),
// the largest maze from a map code of the maze manager carried by a maze
// element as the master sends one, the local player spawned through the menu's
// Start, and 15 other players' copies of the game's player template beside it
// on the start pad, in front of the first stage, running small circles as
// their streams tell them (so that every figure is posed in its run). The
// unposed run leaves the figures in their rest pose, as the client did before
// it posed them: the two side by side give what posing costs a frame.
void GameSceneLargestMazeSixteenPlayers(benchmark::State& state, bool posed) {
  const long setUp = 120;  // the offline room is made and the game's own first maze built by then
  auto runners = std::make_shared<std::vector<eng::Ref<tarvolune::Player_Position>>>();
  measure(
      state, posed ? "client_frame_game_scene.png" : "client_frame_game_scene_unposed.png",
      [](eng::World& w) {
        if (!eng::Scenes::has(1)) return;
        store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
        w.loadSceneNow(1);
      },
      [runners](eng::World& w, long f) {
        for (size_t i = 0; i < runners->size(); ++i) {
          tarvolune::Player_Position* p = (*runners)[i].get();
          if (!p) continue;
          const float a = static_cast<float>(f) / 60 * 3 + static_cast<float>(i);
          p->m_NetworkPosition = p->transform().position() + eng::Vec3{std::cos(a), 0, std::sin(a)} * 0.04f;
          p->recivey = std::fmod(std::atan2(-std::sin(a), std::cos(a)) * eng::kRad2Deg + 360, 360);
        }
        if (f == setUp) {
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
          // The largest maze replaces the room's first one, the way the master ships a maze.
          mm->ClearMaze();
          net::instantiateRoomObject("MazeElement", {1, 0, 0}, eng::Quat::identity(), 0,
                                     {mm->GenerateStages()});
          eng::Random pick(11);
          for (int i = 0; i < 15; ++i) {
            // On the start pad, where every player of a race starts.
            eng::Vec3 at{0.8f + 1.1f * (i % 4), 0.1f, -5.0f + 1.2f * (i / 4)};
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
            view->bind(1000 + i, 2 + i,
                       MakePlayerSpawn("Runner " + std::to_string(i + 2), ch.toJson(), 1 + i));
            runners->push_back(p->getComponent<tarvolune::Player_Position>());
          }
        }
        if (f == setUp + 5)
          if (eng::GameObject* close = w.find("Close"))
            if (auto* b = close->getComponent<ui::Button>()) b->click();  // the nickname popup
        if (f == setUp + 10 && GameManager::GM) {
          // The sixteenth: the local player, through the menu's Start.
          GameManager& gm = *GameManager::GM.get();
          if (gm.CM) gm.CM->CharSelect(gm.CM->GetCharSlot(1));
          gm.EndSButton();
        }
      },
      setUp + 90, posed);
}
BENCHMARK_CAPTURE(GameSceneLargestMazeSixteenPlayers, posed, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameSceneLargestMazeSixteenPlayers, unposed, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
