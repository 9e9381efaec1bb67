// Fixtures of the world-object tests: one offline client running the main
// scene with a spawned local player, and a room of clients on the in-process
// network, each running the main scene. The master's tick is kept from
// generating a maze unless a test asks for one, so that a test places its own
// objects.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/character.h"
#include "match/maze/MazeManager.h"
#include "match/player/HPManager.h"
#include "match/player/Player_Controller.h"
#include "platform/engine/engine.h"
#include "platform/net/net.h"
#include "platform/ui/ui.h"
#include "tests/support/floor.h"
#include "tests/support/game_fixture.h"
#include "tests/support/harness.h"

namespace worldtest {

using gamefixture::alerts;
using gamefixture::allOf;
using gamefixture::contains;
using gamefixture::gameManager;
using gamefixture::inRoom;
using gamefixture::kStep;
using gamefixture::lang;
using gamefixture::playerOf;

inline constexpr const char* kRoomName = "world";

MazeManager* mazeManager();
// An int of the encrypted store under the local player's key prefix.
int stored(const std::string& suffix, int def);

// Selects a plain character (with the given hit points) and presses the free start.
Player_Controller* spawnLocal(int hp = 3);

// One offline client in the main scene with its local player spawned.
class OfflineWorld : public gamefixture::OfflineMainScene {
 protected:
  OfflineWorld() : OfflineMainScene("world", 17, "WorldTestKeyText", "world-test-iv-16") {}
  void SetUp() override;

  // Moves the local player (and so the camera's target) to a point.
  void moveTo(eng::Vec3 p);

  Player_Controller* me = nullptr;
};

// A room of n clients, each with its local player spawned.
class Room : public gamefixture::MainSceneRoom {
 public:
  explicit Room(int n, bool spawn = true);
  Player_Controller* local(int i);
};

}  // namespace worldtest
