// Fixtures of the player tests: one offline client running the main scene with
// a logged-in game manager and a roster, and a room of clients on the
// in-process network, each running the main scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/character.h"
#include "match/player/Follow_Camera.h"
#include "match/player/HPManager.h"
#include "match/player/JoystickConnecter.h"
#include "match/player/Player_Controller.h"
#include "match/player/Player_Position.h"
#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"
#include "tests/support/harness.h"

namespace playertest {

inline constexpr float kStep = 0.02f;

// A character with the given stats; parts and skills 0 unless set.
struct Stats {
  int hp = 2;
  float speed = 1.0f;
  float view = 4.5f;
  int weapon = 0, shield = 0, grade = 0;
  int skill1 = 0, skill2 = 0, skill3 = 0;
};
inline character makeCharacter(const Stats& s) {
  character c;
  c.head = 3;
  c.hair = 5;
  c.hp = s.hp;
  c.speed = s.speed;
  c.view = s.view;
  c.weapon = s.weapon;
  c.shield = s.shield;
  c.grade = s.grade;
  c.skill1 = s.skill1;
  c.skill2 = s.skill2;
  c.skill3 = s.skill3;
  return c;
}

// The pieces of the main scene a test reads, in the current world.
inline GameManager* gameManager() {
  auto* o = eng::World::current().findIncludingInactive("GameManager");
  return o ? o->getComponent<GameManager>() : nullptr;
}
inline std::vector<Player_Controller*> players() {
  std::vector<Player_Controller*> out;
  eng::GameObject* holder = eng::World::current().findIncludingInactive("PlayerManager");
  if (!holder) return out;
  for (eng::Transform* t : holder->transform().children())
    if (auto* pc = t->gameObject().getComponent<Player_Controller>();
        pc && !t->gameObject().destroyRequested())
      out.push_back(pc);
  return out;
}
// The copy of the player object whose owner is the given actor.
inline Player_Controller* playerOf(int actor) {
  for (auto* pc : players())
    if (pc->pv && pc->pv->ownerActor() == actor) return pc;
  return nullptr;
}
// The texts queued or showing on an alert label.
inline std::vector<std::string> alerts(const UI_AlertText& a) {
  std::vector<std::string> out;
  if (a.UL && !a.UL->text().empty()) out.push_back(a.UL->text());
  for (const auto& e : a.Q) out.push_back(e.text);
  return out;
}
inline bool contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const auto& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// Every component of a type in the current world (destroyed ones left out).
template <class T>
std::vector<T*> allOf() {
  std::vector<T*> out;
  for (eng::GameObject* r : eng::World::current().roots())
    for (T* c : r->getComponentsInChildren<T>(true))
      if (!c->gameObject().destroyRequested()) out.push_back(c);
  return out;
}

// Templates that the world objects' scene data will provide; the tests bring
// plain ones when those are not registered yet.
void ensureWorldObjectTemplates();

// The room every client of a test room meets in.
inline constexpr const char* kRoomName = "players";

// Loads the main scene in the current world, set to play single-player or to
// join the test room; its lobby logs in and enters the room by itself.
GameManager* startMainScene(eng::World& w, bool offline);
// Logged in and in the room.
bool inRoom();

class OfflineGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { store::secure::testing::clear(); }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  void runSeconds(float s) { step(static_cast<int>(s / kStep + 0.5f)); }
  // Selects the character and presses the free start.
  Player_Controller* spawn(const character& c);
  bool logged(const std::string& part) const;

  eng::World world{eng::WorldConfig{"player", kStep, 1.0f / 3, 11, false}};
  eng::World::Scope scope{world};
  std::vector<std::string> log;
  GameManager* gm = nullptr;
};

// A room of n clients on the in-process network, each running the main scene.
class Room {
 public:
  explicit Room(int n);
  // Client i selects the character and presses the free start; the others see the copy.
  Player_Controller* spawn(int i, const character& c);
  // Client i's copy of client j's player object.
  Player_Controller* copy(int i, int j);
  int actor(int i);
  bool logged(int i, const std::string& part) const;

  harness::Harness h;
};

}  // namespace playertest
