// Fixtures of the skill tests: one offline client running the main scene with
// a logged-in game manager (no race, so no maze is generated), the local
// player spawned from a record, and a room of clients on the in-process
// network for what the other clients see.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "lobby/character.h"
#include "match/player/Player_Controller.h"
#include "match/skills/SkillManager.h"
#include "match/skills/Skill_Cooltime.h"
#include "platform/engine/engine.h"
#include "tests/support/floor.h"
#include "tests/support/harness.h"

namespace skilltest {

inline constexpr float kStep = 0.02f;

struct Stats {
  int hp = 2;
  float speed = 1.0f;
  float view = 4.5f;
  int weapon = 0, shield = 0, grade = 0;
  int skill1 = 0, skill2 = 0, skill3 = 0;
};
character makeCharacter(const Stats& s);

// The children of a row that are not on their way out, in order.
std::vector<eng::GameObject*> rowChildren(const eng::GameObject* row);

// The text of a text key in the current world's language.
std::string lang(const std::string& key);
// Whether the current world's second alert label has the text waiting for the
// given seconds (an entry leaves the queue when it is shown).
bool queuedOnAlert2(const std::string& text, float seconds);

class OfflineGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  void runSeconds(float s) { step(static_cast<int>(s / kStep + 0.5f)); }
  // Selects the character, presses the free start and lets the player start.
  Player_Controller* spawn(const character& c);
  bool logged(const std::string& part) const;
  // The buttons and icons of the three rows.
  std::vector<eng::GameObject*> active() const { return rowChildren(gm->SkillGrid.get()); }
  std::vector<eng::GameObject*> passive() const { return rowChildren(gm->SkillGridPassive.get()); }
  std::vector<eng::GameObject*> items() const { return rowChildren(gm->ItemGrid.get()); }
  // Taps the object's touch area through the UI, as a finger does.
  bool tap(eng::GameObject& button);
  // How many times the skill-button sound has been started.
  unsigned skillSounds() const;

  eng::World world{eng::WorldConfig{"skills", kStep, 1.0f / 3, 7, false}};
  eng::World::Scope scope{world};
  std::vector<std::string> log;
  GameManager* gm = nullptr;
};

// A room of n clients, each running the main scene.
class Room {
 public:
  explicit Room(int n);
  // Client i spawns the character; every client sees the copy.
  Player_Controller* spawn(int i, const character& c);
  // Client i's copy of client j's player object.
  Player_Controller* copy(int i, int j);

  harness::Harness h;
};

}  // namespace skilltest
