// The offline game the area tests share: one headless client world on a 0.02 s
// fixed step with its warnings kept, an in-memory store with fixed secure-store
// keys and an offline-capable multiplayer client; on top of it, the main scene
// loaded and logged in to its one-player room; and a room of clients on the
// in-process network, each running the main scene. Each test folder derives
// its fixtures from these and names its own world, seed and keys, so that the
// folders' runs stay apart and repeatable.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UI_AlertText.h"
#include "lobby/character.h"
#include "match/player/Player_Controller.h"
#include "platform/engine/engine.h"
#include "tests/support/harness.h"

namespace gamefixture {

inline constexpr float kStep = 0.02f;

// A character with the given stats; parts and skills 0 unless set.
struct Stats {
  int hp = 2;
  float speed = 1.0f;
  float view = 4.5f;
  int weapon = 0, shield = 0, grade = 0;
  int skill1 = 0, skill2 = 0, skill3 = 0;
};
character makeCharacter(const Stats& s);

// The pieces of the main scene a test reads, in the current world.
GameManager* gameManager();
// The player objects under the scene's player holder (destroyed ones left out).
std::vector<Player_Controller*> players();
// Whether the game manager's maze manager holds a whole map code (it ends in '#').
bool mazeBuilt();
// The copy of the player object whose owner is the given actor (null if none).
Player_Controller* playerOf(int actor);
// Logged in and in the room.
bool inRoom();

// The texts queued or showing on an alert label.
std::vector<std::string> alerts(const UI_AlertText* a);
inline std::vector<std::string> alerts(const UI_AlertText& a) {
  return alerts(&a);
}
inline std::vector<std::string> alerts(const eng::Ref<UI_AlertText>& a) {
  return alerts(a.get());
}
// Whether any of the texts has the part in it.
bool contains(const std::vector<std::string>& texts, const std::string& part);
// The text of a text key in the current world's language.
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

// A plain "Map/Key" template (tagged "Object_Key") while the scene data has none.
void ensureKeyTemplate();

// Loads the main scene in the current world, set to play single-player (an
// empty room name) or to join the named room; its lobby logs in and enters the
// room by itself. `holdGameStart` keeps the game manager's GameStart set in
// every frame (the login view clears it), which keeps the master's tick from
// generating a maze, so that a test places its own objects.
GameManager* startMainScene(eng::World& w, const std::string& room, bool holdGameStart);
// Selects the character in the current world and presses the free start;
// returns the local player (it starts in a later frame).
Player_Controller* pressFreeStart(const character& c);

// One headless client world with its store and multiplayer client, nothing loaded.
class OfflineClient : public ::testing::Test {
 protected:
  OfflineClient(const char* name, unsigned seed, const char* keyText, const char* keyIv);

  void SetUp() override;
  void TearDown() override;

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  void runSeconds(float s) { step(static_cast<int>(s / kStep + 0.5f)); }
  // Whether a warning or error with the part in it was logged.
  bool logged(const std::string& part) const { return contains(log, part); }

  eng::World world;
  eng::World::Scope scope{world};
  std::vector<std::string> log;     // warnings and errors
  std::vector<std::string> errors;  // errors only

 private:
  const char* keyText_;
  const char* keyIv_;
};

// The client with the scene data registered; the derived fixture's SetUp adds
// any templates of its own, then calls enterMainScene.
class OfflineMainScene : public OfflineClient {
 protected:
  using OfflineClient::OfflineClient;

  void SetUp() override;

  // Loads the main scene single-player and waits until it is in its room; gm is set.
  void enterMainScene(bool holdGameStart = true);

  GameManager* gm = nullptr;
};

// A room of n clients on the in-process network (or on the real room server at
// serverAddress), each running the main scene with GameStart held; `templates`
// runs in every world after the scene data is registered.
class MainSceneRoom {
 public:
  MainSceneRoom(int n, std::string roomName, std::function<void()> templates = {},
                std::string serverAddress = {});

  // Client i selects the character and presses the free start; waits until
  // every client has the started copy.
  Player_Controller* spawn(int i, const character& c);
  // Client i's copy of client j's player object.
  Player_Controller* copy(int i, int j);
  int actor(int i);
  bool logged(int i, const std::string& part) const;
  // Whether every client met in the room.
  bool met() const { return met_; }

  harness::Harness h;

 private:
  bool met_ = false;
};

}  // namespace gamefixture
