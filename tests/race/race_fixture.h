// Helpers of the race tests: the few scene objects the fence, keys and key boxes
// talk to (texts, the two alert labels, the game manager), a bare local player
// object, and one offline client in its own room.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/player/PlayerSpawn.h"
#include "match/player/Player_Controller.h"
#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "scene/scene.h"
#include "tests/support/floor.h"
#include "tests/support/game_fixture.h"

namespace racetest {

using gamefixture::kStep;

// The objects of one client. The alert labels have no text widget, so what is
// queued on them stays in their queue for the test to read. A floor at height 0
// holds the players where the tests put them.
struct Scene {
  GameManager* gm = nullptr;
  ViewManager* views = nullptr;
  UI_AlertText* alert = nullptr;
  UI_AlertText* alert2 = nullptr;
};

inline Scene buildScene(eng::World& w) {
  Scene s;
  w.createObject("LangManager")->addComponent<LangManager>();
  s.views = w.createObject("ViewManager")->addComponent<ViewManager>();
  s.alert = w.createObject("AlertText")->addComponent<UI_AlertText>();
  s.alert2 = w.createObject("AlertText2")->addComponent<UI_AlertText>();
  s.views->AlertText = s.alert;
  s.views->AlertText2 = s.alert2;
  s.gm = w.createObject("GameManager")->addComponent<GameManager>();
  s.gm->PM = w.createObject("PlayerManager");
  testfloor::make(w);
  return s;
}

// The texts queued on an alert label, oldest first.
inline std::vector<std::string> queued(const UI_AlertText* a) {
  std::vector<std::string> out;
  for (const auto& e : a->Q) out.push_back(e.text);
  return out;
}
inline int count(const UI_AlertText* a, const std::string& text) {
  int n = 0;
  for (const auto& e : a->Q) n += e.text == text;
  return n;
}

// A minimal player object: the "Player" tag, the capsule of the game's player,
// a network view and the player component; no model.
inline void playerParts(eng::GameObject& o) {
  o.setTag("Player");
  auto* cc = o.addComponent<eng::CharacterController>();
  cc->radius = 0.18f;
  cc->height = 0.9f;
  cc->center = {0, 0.45f, 0};
  auto* view = o.addComponent<net::NetworkView>();
  o.addComponent<Player_Controller>()->pv = view;
}
inline void registerTestPlayer() {
  eng::Templates::add("Test/Player", [](eng::GameObject& o) { playerParts(o); });
}

struct BarePlayer {
  eng::GameObject* object = nullptr;
  Player_Controller* pc = nullptr;
  net::NetworkView* view = nullptr;
};
inline BarePlayer parts(eng::GameObject* o) {
  BarePlayer p;
  p.object = o;
  p.pc = o ? o->getComponent<Player_Controller>() : nullptr;
  p.view = o ? o->getComponent<net::NetworkView>() : nullptr;
  return p;
}
// This client's player, made as a network object of this client (the caller
// makes it the game manager's local player when the test needs that).
inline BarePlayer localPlayer(eng::Vec3 at, const std::string& name = "Me") {
  return parts(
      net::instantiate("Test/Player", at, eng::Quat{}, 0, MakePlayerSpawn(name, character{}.toJson(), 1)));
}
// A copy of another client's player: its view is not this client's.
inline BarePlayer otherPlayer(eng::World& w, eng::Vec3 at, const std::string& name = "Other") {
  eng::GameObject* o = w.createObject(name, &w.find("PlayerManager")->transform());
  o->transform().setPosition(at);
  playerParts(*o);
  BarePlayer p = parts(o);
  p.view->bind(4242, 7, MakePlayerSpawn(name, character{}.toJson(), 1));
  return p;
}

// One client offline, in its one-player room, with the race's scene objects.
class OfflineRace : public gamefixture::OfflineClient {
 protected:
  OfflineRace() : OfflineClient("race", 5, "RaceTestKeyTextA", "race-test-iv-16b") {}
  void SetUp() override {
    OfflineClient::SetUp();
    if (HasFatalFailure()) return;
    scene::registerAll();
    registerTestPlayer();
    net::setOfflineMode(true);
    net::joinRandomRoom();
    ASSERT_TRUE(net::inRoom());
    s = buildScene(world);
    step();
  }

  Scene s;
};

}  // namespace racetest
