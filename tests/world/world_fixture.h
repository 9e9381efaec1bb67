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
#include "tests/support/harness.h"

namespace worldtest {

inline constexpr float kStep = 0.02f;
inline constexpr const char* kRoomName = "world";

// The current world's pieces.
GameManager* gameManager();
MazeManager* mazeManager();
// The copy of the player object owned by the actor (null if none).
Player_Controller* playerOf(int actor);
// Texts queued or showing on an alert label.
std::vector<std::string> alerts(const UI_AlertText* a);
inline std::vector<std::string> alerts(const eng::Ref<UI_AlertText>& a) {
  return alerts(a.get());
}
bool contains(const std::vector<std::string>& texts, const std::string& part);
// An int of the encrypted store under the local player's key prefix.
int stored(const std::string& suffix, int def);
std::string lang(const std::string& key);

// Every component of a type in the current world (destroyed ones left out).
template <class T>
std::vector<T*> allOf() {
  std::vector<T*> out;
  for (eng::GameObject* r : eng::World::current().roots())
    for (T* c : r->getComponentsInChildren<T>(true))
      if (!c->gameObject().destroyRequested()) out.push_back(c);
  return out;
}

// Loads the main scene in the current world, offline or set to join the test
// room; `hold` keeps GameStart set so that no maze is generated.
GameManager* startMainScene(eng::World& w, bool offline, bool hold);
bool inRoom();
// Selects a plain character (with the given hit points) and presses the free start.
Player_Controller* spawnLocal(int hp = 3);

class OfflineWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  void runSeconds(float s) { step(static_cast<int>(s / kStep + 0.5f)); }
  bool logged(const std::string& part) const;
  // Moves the local player (and so the camera's target) to a point.
  void moveTo(eng::Vec3 p);

  eng::World world{eng::WorldConfig{"world", kStep, 1.0f / 3, 17, false}};
  eng::World::Scope scope{world};
  std::vector<std::string> log;
  GameManager* gm = nullptr;
  Player_Controller* me = nullptr;
};

// A room of n clients, each with its local player spawned.
class Room {
 public:
  explicit Room(int n, bool spawn = true);
  Player_Controller* local(int i);
  // Client i's copy of client j's player object.
  Player_Controller* copy(int i, int j);
  int actor(int i);
  bool logged(int i, const std::string& part) const;

  harness::Harness h;
};

}  // namespace worldtest
