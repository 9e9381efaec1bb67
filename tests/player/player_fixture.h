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
#include "tests/support/game_fixture.h"
#include "tests/support/harness.h"

namespace playertest {

using gamefixture::alerts;
using gamefixture::allOf;
using gamefixture::contains;
using gamefixture::gameManager;
using gamefixture::inRoom;
using gamefixture::kStep;
using gamefixture::makeCharacter;
using gamefixture::playerOf;
using gamefixture::players;
using gamefixture::Stats;

// Templates that the world objects' scene data will provide; the tests bring
// plain ones when those are not registered yet.
void ensureWorldObjectTemplates();

// The room every client of a test room meets in.
inline constexpr const char* kRoomName = "players";

// One offline client in the main scene without a race.
class OfflineGame : public gamefixture::OfflineMainScene {
 protected:
  OfflineGame() : OfflineMainScene("player", 11, "PlayerTestKeyText", "player-test-iv16") {}
  void SetUp() override;

  // Selects the character and presses the free start.
  Player_Controller* spawn(const character& c);
};

// A room of n clients on the in-process network, each running the main scene.
class Room : public gamefixture::MainSceneRoom {
 public:
  explicit Room(int n) : MainSceneRoom(n, kRoomName, ensureWorldObjectTemplates) {}
};

}  // namespace playertest
