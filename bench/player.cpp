// One fixed step of a full room seen from one client: the local player running
// with the joystick and 15 remote copies smoothing toward their streamed
// positions, in the largest maze, headless (the main scene, single-player, with
// the other players' copies made as the multiplayer client makes them).
// posed:1 poses the 16 figures' rigs as the windowed client does (posed:0 runs
// their animators' state machines alone, as every headless program does): the
// difference is what posing costs a frame.
// Run: build/default/bench/bench_player --benchmark_repetitions=9
// --benchmark_report_aggregates_only=true and read the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_game.h"
#include "core/GameManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "lobby/character.h"
#include "match/maze/MazeManager.h"
#include "match/player/PlayerSpawn.h"
#include "match/player/Player_Controller.h"
#include "match/player/Player_Position.h"
#include "platform/engine/engine.h"
#include "platform/input/joystick.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "scene/scene.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kRemotes = 15;
constexpr int kStepsPerRecord = 5;  // 10 records a second

struct Room {
  eng::World world;
  eng::World::Scope scope{world};
  GameManager* gm = nullptr;
  std::vector<tarvolune::Player_Position*> remotes;
  int steps = 0;
  input::Joystick* stick = nullptr;
  eng::Vec3 centre{};

  explicit Room(bool posed) : world(eng::WorldConfig{"bench", kStep, 1.0f / 3, 99, false, posed}) {
    gm = benchgame::enterMainScene(world, kStep);

    // The largest maze, built as the maze element builds it.
    MazeManager& mm = *gm->MM;
    benchgame::useLargestStages(mm);
    if (!mm.Recive(mm.GenerateStages())) {
      std::fprintf(stderr, "bench: the maze was not built\n");
      std::abort();
    }
    eng::Ref<GameManager> ref(gm);
    world.addFrameHook([ref] {
      if (ref) ref->GameStart = true;  // no new maze while measuring
    });

    character ch;
    ch.hp = 5;
    ch.skill1 = 3;
    gm->CM->CurrentChar = ch.toJson();
    gm->EndSButton();
    for (int i = 0; i < kRemotes; ++i) {
      eng::GameObject* obj = eng::instantiate("Player/Player", {1.0f + i * 0.2f, 0.1f, -2}, eng::Quat{});
      ch.grade = i % 9;
      obj->getComponent<net::NetworkView>()->bind(1000 + i, 2 + i, MakePlayerSpawn("P", ch.toJson(), 3));
      remotes.push_back(obj->getComponent<tarvolune::Player_Position>());
    }
    world.frame(kStep);
    if (!gm->PlayerTransform || !world.find("Joystick")) {
      std::fprintf(stderr, "bench: the local player (%d) or the game pad (%d) is missing\n",
                   static_cast<bool>(gm->PlayerTransform), world.find("Joystick") != nullptr);
      std::abort();
    }
    stick = world.find("Joystick")->getComponent<input::Joystick>();
    // Everybody runs about the entrance of the largest stage, among its walls.
    centre = mm.GatePoint[6];
    gm->PlayerTransform->transform().setPosition(centre);
    for (int i = 0; i < 100; ++i) step();
  }

  // The records a client receives from the other players, then one frame of one fixed step.
  void step() {
    const float t = static_cast<float>(steps) * kStep;
    // The stick turns about once in three seconds, so the player keeps meeting walls.
    stick->setAxis({std::cos(t * 2), std::sin(t * 2)});
    if (steps++ % kStepsPerRecord == 0) {
      for (size_t i = 0; i < remotes.size(); ++i) {
        const float a = t + static_cast<float>(i);
        net::Stream s(false, {centre.x + 3 * std::sin(a), 0.1f, centre.z + 3 * std::cos(a),
                              static_cast<int>(a * 40) % 360, 1.5f});
        remotes[i]->serializeView(s, net::MessageInfo{2 + static_cast<int>(i), 0});
      }
    }
    world.frame(kStep);
  }
};

void BM_RoomFixedStep(benchmark::State& state) {
  Room room(state.range(0) != 0);
  for (auto _ : state) room.step();
  state.counters["objects"] = static_cast<double>(room.world.objectCount());
  state.counters["players"] = static_cast<double>(room.gm->PM->transform().childCount());
  int posed = 0;
  for (eng::Transform* t : room.gm->PM->transform().children())
    if (auto* a = t->gameObject().getComponent<eng::Animator>(); a && !a->pose().empty()) ++posed;
  state.counters["posedFigures"] = posed;
  state.counters["fixedSteps"] = static_cast<double>(room.world.fixedStepCount()) / room.steps;
  state.counters["localDrift"] = eng::distance(room.gm->PlayerTransform->transform().position(), room.centre);
  state.counters["remoteGap"] =
      eng::distance(room.remotes[0]->transform().position(), room.remotes[0]->m_NetworkPosition);
}
BENCHMARK(BM_RoomFixedStep)->ArgName("posed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
