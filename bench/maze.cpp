// Maze figures on the largest stage sizes: generating the map code (without the
// network step), reading it, building it with empty and with full block pools,
// and resetting it; and what the frames around a build cost. Run:
//   build/default/bench/bench_maze --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// and read the medians.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_game.h"
#include "match/maze/MapCode.h"
#include "match/maze/MazeManager.h"
#include "platform/engine/engine.h"
#include "scene/maze_data.h"
#include "scene/scene.h"

namespace {

const eng::Template kPlaceholder{"Bench/Object", [](eng::GameObject&) {}};

struct MazeWorld {
  explicit MazeWorld(bool allObjects)
      : world(eng::WorldConfig{"bench", 0.02f, 1.0f / 3, 1234, false}), scope(world) {
    scene::registerMazeData();
    scene::registerHazardData();  // the rotate blocks the builder puts into wall cells
    scene::registerRaceData();    // the keys and key boxes
    scene::buildMazeObjects(world);
    world.frame(0.02f);
    mm = world.find("MazeManager")->getComponent<MazeManager>();
    if (allObjects) {
      // Every object of the table scattered at its planned count (templates that
      // do not exist yet generate like any other; nothing is built from them here).
      for (size_t i = 0; i < scene::stageObjects().size(); ++i) {
        if (!mm->MapObject[i]) mm->MapObject[i] = &kPlaceholder;
        for (int k = 1; k <= 8; ++k)
          (*mm->StageCounts(k))[i] = scene::stageObjects()[i].counts[static_cast<size_t>(k - 1)];
      }
    }
    setLargest();
  }
  void setLargest() { benchgame::useLargestStages(*mm); }
  // Enough blocks in every pool for the largest maze.
  void fillPools() {
    const char* normal[4] = {"Map/Block_Normal", "Map/Block_Normal2", "Map/Block_Normal3",
                             "Map/Block_Normal4"};
    eng::GameObject* pools[4] = {mm->mtn.get(), mm->mtn2.get(), mm->mtn3.get(), mm->mtn4.get()};
    for (int s = 0; s < 4; ++s)
      while (pools[s]->transform().childCount() < 2600)
        eng::instantiate(normal[s], mm->tmp, eng::Quat{}, &pools[s]->transform());
    while (mm->mts->transform().childCount() < 80)
      eng::instantiate("Map/Block_Sand", mm->tmp, eng::Quat{}, &mm->mts->transform());
    while (mm->mti->transform().childCount() < 80)
      eng::instantiate("Map/Block_Ice", mm->tmp, eng::Quat{}, &mm->mti->transform());
  }
  eng::World world;
  eng::World::Scope scope;
  MazeManager* mm;
};

void BM_GenerateMapCode(benchmark::State& state) {
  MazeWorld w(state.range(0) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string code = w.mm->GenerateStages();
    bytes = code.size();
    benchmark::DoNotOptimize(code);
  }
  state.counters["chars"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GenerateMapCode)->Arg(0)->Arg(1)->ArgName("allObjects")->Unit(benchmark::kMillisecond);

void BM_ReadMapCode(benchmark::State& state) {
  MazeWorld w(true);
  const std::string code = w.mm->GenerateStages();
  for (auto _ : state) {
    auto read = maze::ReadMapCode(code, scene::kStageObjectCount);
    benchmark::DoNotOptimize(read);
  }
  state.counters["chars"] = static_cast<double>(code.size());
}
BENCHMARK(BM_ReadMapCode)->Unit(benchmark::kMillisecond);

// BuildMaze alone: the reset of the previous maze and the end of its frame are not timed.
void buildMaze(benchmark::State& state, bool fullPools) {
  MazeWorld w(false);
  w.mm->mapcode = w.mm->GenerateStages();
  size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.mm->Reset();
    w.world.frame(0.02f);
    if (fullPools) w.fillPools();
    const size_t before = w.world.objectCount();
    state.ResumeTiming();
    w.mm->BuildMaze();
    state.PauseTiming();
    objects = w.world.objectCount() - before;
    state.ResumeTiming();
  }
  state.counters["new objects"] = static_cast<double>(objects);
}
void BM_BuildMazeEmptyPools(benchmark::State& state) {
  buildMaze(state, false);
}
void BM_BuildMazeFullPools(benchmark::State& state) {
  buildMaze(state, true);
}
// Each iteration resets and rebuilds untimed around the timed part: a fixed count keeps the run short.
constexpr int kRounds = 40;
BENCHMARK(BM_BuildMazeEmptyPools)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMazeFullPools)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

// The frame after a build: the starts of every new component.
void BM_FrameAfterBuild(benchmark::State& state) {
  MazeWorld w(false);
  w.mm->mapcode = w.mm->GenerateStages();
  for (auto _ : state) {
    state.PauseTiming();
    w.mm->Reset();
    w.world.frame(0.02f);
    w.mm->BuildMaze();
    state.ResumeTiming();
    w.world.frame(0.02f);
  }
}
BENCHMARK(BM_FrameAfterBuild)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

// A frame of a client with the largest maze standing and nothing else happening.
void BM_FrameWithMaze(benchmark::State& state) {
  MazeWorld w(false);
  w.mm->mapcode = w.mm->GenerateStages();
  w.mm->BuildMaze();
  for (int i = 0; i < 10; ++i) w.world.frame(1.0f / 60);
  for (auto _ : state) w.world.frame(1.0f / 60);
}
BENCHMARK(BM_FrameWithMaze)->Unit(benchmark::kMillisecond);

// Reset alone, and Reset with the end of its frame (where the old maze's objects go).
void reset(benchmark::State& state, bool withFrame) {
  MazeWorld w(false);
  w.mm->mapcode = w.mm->GenerateStages();
  for (auto _ : state) {
    state.PauseTiming();
    w.mm->BuildMaze();
    w.world.frame(0.02f);
    state.ResumeTiming();
    w.mm->Reset();
    if (withFrame) w.world.frame(0.02f);
    state.PauseTiming();
    if (!withFrame) w.world.frame(0.02f);
    state.ResumeTiming();
  }
}
void BM_Reset(benchmark::State& state) {
  reset(state, false);
}
void BM_ResetAndItsFrame(benchmark::State& state) {
  reset(state, true);
}
BENCHMARK(BM_Reset)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResetAndItsFrame)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
