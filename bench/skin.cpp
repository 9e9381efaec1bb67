// Cost of dressing a character model: one full rebuild of the nine parts (20
// part objects under the 16 anchors), including the removal of the old parts
// at the end of the frame. Every client does this once per player object it
// receives and once per roster card that changes.
#include <benchmark/benchmark.h>

#include "lobby/Skinparts.h"
#include "platform/engine/engine.h"
#include "scene/scene.h"

namespace {

void BM_SetSkin(benchmark::State& state) {
  scene::registerLobbyData();
  eng::World world(eng::WorldConfig{"bench", 0.02f, 1.0f / 3, 1, false});
  eng::World::Scope scope(world);
  auto* model = world.createObject("Model");
  Skinparts* sp = scene::buildSkinRig(*model);
  int i = 0;
  for (auto _ : state) {
    ++i;
    sp->setSkin(i % 32, i % 104, i % 31, i % 97, i % 95, i % 84, i % 86, i % 40, i % 15);
    world.frame(0.02f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetSkin)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetSkinFromJson(benchmark::State& state) {
  scene::registerLobbyData();
  eng::World world(eng::WorldConfig{"bench", 0.02f, 1.0f / 3, 1, false});
  eng::World::Scope scope(world);
  Skinparts* sp = scene::buildSkinRig(*world.createObject("Model"));
  const std::string json =
      "{\"head\":27,\"hair\":0,\"acc\":18,\"chest\":51,\"body\":54,\"arm\":48,\"leg\":51,\"weapon\":0,"
      "\"shield\":0,\"hp\":2,\"speed\":1.0,\"view\":4.5,\"skill1\":3,\"skill2\":0,\"skill3\":0,\"grade\":0}";
  for (auto _ : state) {
    sp->setSkin(json);
    world.frame(0.02f);
  }
}
BENCHMARK(BM_SetSkinFromJson)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
