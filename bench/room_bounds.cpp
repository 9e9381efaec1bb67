// What one fixed step of a client costs at the bounds that other players' data
// can reach: after a long stay in a room with many honest hit rewards paid (each
// leaves a reward coin behind), and in the largest maze that the map code's
// build bounds let through (every cell, every object and every rotate spike
// block it allows, packed around the local player). Headless, the main scene,
// single-player. Run:
//   build/default/bench/bench_room_bounds --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// and read the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_game.h"
#include "core/GameManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/character.h"
#include "match/maze/MapCode.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/world/WorldObject.h"
#include "platform/engine/engine.h"

namespace {

constexpr float kStep = 0.02f;

struct Client {
  eng::World world{eng::WorldConfig{"bench", kStep, 1.0f / 3, 7, false}};
  eng::World::Scope scope{world};
  GameManager* gm = nullptr;

  Client() {
    gm = benchgame::enterMainScene(world, kStep);
    eng::Ref<GameManager> ref(gm);
    world.addFrameHook([ref] {
      if (ref) ref->GameStart = true;  // no maze of the game's own while measuring
    });
  }
  void build(const std::string& code) {
    if (!gm->MM->Recive(code)) {
      std::fprintf(stderr, "bench: the maze was not built\n");
      std::abort();
    }
  }
  // The local player, standing at a point of the maze (invincible: it stands
  // among hazards).
  void spawnAt(eng::Vec3 at) {
    character ch;
    ch.hp = 5;
    gm->CM->CurrentChar = ch.toJson();
    gm->EndSButton();
    world.frame(kStep);
    gm->PlayerTransform->invincibility = true;
    gm->PlayerTransform->transform().setPosition(at);
    run(3);  // the camera's target is seen by the world objects, and they wake
  }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += kStep) world.frame(kStep);
  }
};

// The largest maze the game generates, as the master makes it.
std::string largestGenerated(MazeManager& mm) {
  benchgame::useLargestStages(mm);
  return mm.GenerateStages();
}

// The largest maze the build bounds let through: eight stages of cells up to
// the cell bound; the rooms of the first stage hold the rotate spike blocks and
// then spikes, fires and sparks up to the object bound, the rest of the objects
// coins in the next stages.
std::string atTheBound() {
  std::string code;
  int objects = 0, spikeBlocks = 0;
  const int kinds[] = {9, 8, 10, 12};  // spike, fire, spark, fast spark
  for (int k = 0; k < 8; ++k) {
    const int side = k == 7 ? 47 : 45;  // 7 x 45 x 45 + 47 x 47 = the cell bound
    maze::MazeGrid g(side, std::vector<int>(side, maze::kCellWall));
    for (int r = 1; r + 1 < side; ++r)
      for (int c = 1; c + 1 < side; ++c) {
        const bool open = r % 2 || c % 2;
        if (!open && spikeBlocks < maze::kMaxMapRotateSpikeBlocks && objects < maze::kMaxMapObjects) {
          g[r][c] = maze::kCellRotateSpike - (r + c) % maze::kRotateTypes;
          ++spikeBlocks, ++objects;
        } else if (open && objects < maze::kMaxMapObjects) {
          g[r][c] = k == 0 ? kinds[(r + c) % 4] : 0;
          ++objects;
        } else if (open) {
          g[r][c] = maze::kCellOpen;
        }
      }
    g[0][1] = g[side - 1][side - 2] = maze::kCellOpen;
    if (k) code += ";";
    maze::WriteStageText(code, g);
  }
  return code + "#";
}

void BM_StepAfterHitRewards(benchmark::State& state) {
  Client c;
  c.build(largestGenerated(*c.gm->MM));
  c.spawnAt({2.5f, 0, -3.5f});
  // Honest hit rewards, one every 0.1 s (each coin flies 0.7 s, then parks).
  for (int64_t i = 0; i < state.range(0); ++i) {
    WorldObject::PayRewardCoin();
    c.run(0.1f);
  }
  c.run(1);
  for (auto _ : state) c.world.frame(kStep);
  state.counters["coins left"] = static_cast<double>(c.gm->Gold2->transform().childCount());
  state.counters["contacts"] = static_cast<double>(c.world.physics().contactCount());
}
BENCHMARK(BM_StepAfterHitRewards)->Arg(0)->Arg(1000)->ArgName("rewards")->Unit(benchmark::kMillisecond);

void stepOfMaze(benchmark::State& state, const std::function<std::string(MazeManager&)>& code, eng::Vec3 at) {
  Client c;
  c.build(code(*c.gm->MM));
  c.spawnAt(at);
  for (auto _ : state) c.world.frame(kStep);
  state.counters["objects"] = static_cast<double>(c.world.objectCount());
  state.counters["contacts"] = static_cast<double>(c.world.physics().contactCount());
}

void BM_StepOfTheLargestGeneratedMaze(benchmark::State& state) {
  stepOfMaze(state, largestGenerated, {2.5f, 0, -3.5f});
}
BENCHMARK(BM_StepOfTheLargestGeneratedMaze)->Unit(benchmark::kMillisecond);

void BM_StepOfTheLargestMazeTheBoundAllows(benchmark::State& state) {
  // In the middle of the first stage, among its rotate spike blocks and hazards.
  stepOfMaze(state, [](MazeManager&) { return atTheBound(); }, {21, 0, 21});
}
BENCHMARK(BM_StepOfTheLargestMazeTheBoundAllows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
