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
#include "tests/support/game_fixture.h"
#include "tests/support/harness.h"

namespace skilltest {

using gamefixture::allOf;
using gamefixture::kStep;
using gamefixture::lang;
using gamefixture::makeCharacter;
using gamefixture::Stats;

// The children of a row that are not on their way out, in order.
std::vector<eng::GameObject*> rowChildren(const eng::GameObject* row);

// Whether the current world's second alert label has the text waiting for the
// given seconds (an entry leaves the queue when it is shown).
bool queuedOnAlert2(const std::string& text, float seconds);

// One offline client in the main scene without a race, so the player stands
// on open ground.
class OfflineGame : public gamefixture::OfflineMainScene {
 protected:
  OfflineGame() : OfflineMainScene("skills", 7, "SkillTestKeyText", "skills-test-iv16") {}
  void SetUp() override;

  // Selects the character, presses the free start and lets the player start.
  Player_Controller* spawn(const character& c);
  // The buttons and icons of the three rows.
  std::vector<eng::GameObject*> active() const { return rowChildren(gm->SkillGrid.get()); }
  std::vector<eng::GameObject*> passive() const { return rowChildren(gm->SkillGridPassive.get()); }
  std::vector<eng::GameObject*> items() const { return rowChildren(gm->ItemGrid.get()); }
  // Taps the object's touch area through the UI, as a finger does.
  bool tap(eng::GameObject& button);
  // How many times the skill-button sound has been started.
  unsigned skillSounds() const;
};

// A room of n clients, each running the main scene; client i spawns with
// spawn(i, c) and every client sees the copy.
class Room : public gamefixture::MainSceneRoom {
 public:
  explicit Room(int n) : MainSceneRoom(n, "skills", gamefixture::ensureKeyTemplate) {}
};

}  // namespace skilltest
