// One offline client running the main scene, logged in and in its local room,
// with the roster's cards, the selection frame and the menu's panels: what a
// player sees in the menu. Tests may store things before the scene loads.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharInfo.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "lobby/Trigger_CharSelect.h"
#include "lobby/character.h"
#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"

namespace lobbytest {

inline constexpr float kStep = 0.02f;
inline constexpr const char* kGuest = "P24680";

// A character with the given skills and stats; parts fixed.
inline character makeChar(int skill1 = 0, int skill2 = 0, int skill3 = 0, int grade = 0, int hp = 2) {
  character c;
  c.head = 4;
  c.hair = 7;
  c.chest = 9;
  c.skill1 = skill1;
  c.skill2 = skill2;
  c.skill3 = skill3;
  c.grade = grade;
  c.hp = hp;
  return c;
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.setLogSink([this](eng::LogLevel l, std::string_view m) {
      if (l >= eng::LogLevel::Warning) logged.emplace_back(m);
    });
    ASSERT_TRUE(store::secure::testing::useKeys("LobbyTestKeyText", "lobby-test-iv-16"));
    store::openInMemory(world);
    net::configure(world, net::ClientConfig{});
    scene::registerAll();
    store::SecurePrefs::SetString("Imsi", kGuest);
  }
  void TearDown() override { store::secure::testing::clear(); }

  // Stores a roster before the scene loads (slot 1.. in order).
  void storeRoster(const std::vector<character>& chars) {
    CharSlots slots;
    for (size_t i = 0; i < chars.size(); ++i) *slots.slot(static_cast<int>(i) + 1) = chars[i].toJson();
    store::SecurePrefs::SetString(std::string(kGuest) + "CharacterList", slots.toJson());
  }
  // Loads the main scene offline and runs until the menu shows and the frame
  // has read the card in it.
  // A second start is a restart: the boot scene drops the connection first.
  void start() {
    if (net::connected() || net::connecting()) net::disconnect();
    store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
    world.loadSceneNow(1);
    for (int i = 0; i < 300 && !(net::inRoom() && ServerManager::SM && ServerManager::SM->Connected); ++i)
      step();
    ASSERT_TRUE(net::inRoom());
    step(5);
    gm = GameManager::GM.get().get();
    ASSERT_NE(gm, nullptr);
    cm = gm->CM.get();
    ASSERT_NE(cm, nullptr);
    frame = cm->Selecter.get();
    ASSERT_NE(frame, nullptr);
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  void runSeconds(float s) { step(static_cast<int>(s / kStep + 0.5f)); }

  eng::Transform& grid() { return cm->tran->transform(); }
  CharInfo& card(int slot) { return *grid().child(slot - 1)->gameObject().getComponent<CharInfo>(); }
  // Scrolls the list so that the slot rests in the frame, as a drag would,
  // and lets the frame read it.
  void scrollTo(int slot) {
    eng::Vec3 p = grid().localPosition();
    p.y = Trigger_CharSelect::kCardSpacing * static_cast<float>(slot - 1);
    grid().setLocalPosition(p);
    step(3);
  }
  // What a person does, through the input layer (the window is 1280 x 720,
  // one pixel a UI unit): a tap at an object's centre, a key, the wheel.
  eng::Vec2 pixelOf(const eng::GameObject& o) {
    eng::GameObject* root = world.find("UI");
    return ui::uiToScreen(*root->getComponent<ui::Root>(), ui::uiPosition(o), world.input().screenSize);
  }
  void tap(const eng::GameObject& o) { tapAt(pixelOf(o)); }
  void tapAt(eng::Vec2 px) {
    for (auto phase : {eng::TouchPhase::Began, eng::TouchPhase::Ended}) {
      world.input().touches = {eng::Touch{1, px, phase}};
      step();
    }
    world.input().touches.clear();
    step();
  }
  void tap(const std::string& name) {
    eng::GameObject* o = world.find(name);
    ASSERT_NE(o, nullptr) << name;
    tap(*o);
  }
  void press(const char* key) {
    world.input().keysPressed = {key};
    step();
  }
  void wheel(const eng::GameObject& over, float steps) {
    world.input().hasPointer = true;
    world.input().pointer = pixelOf(over);
    world.input().wheel = {0, steps};
    step();
  }

  int gold() { return gm->getGold(); }
  void setGold(int g) { gm->addGold(g - gm->getGold()); }

  std::string text(const std::string& key) { return LangManager::LM->getLang(key); }
  // Texts shown or waiting on the general alert label.
  std::vector<std::string> alerts() {
    std::vector<std::string> out;
    const UI_AlertText& a = *ViewManager::VM->AlertText;
    if (a.UL && !a.UL->text().empty()) out.push_back(a.UL->text());
    for (const auto& e : a.Q) out.push_back(e.text);
    return out;
  }
  bool alerted(const std::string& t) {
    for (const auto& a : alerts())
      if (a == t) return true;
    return false;
  }
  std::string stored(int slot) {
    CharSlots slots;
    if (!CharSlots::fromJson(store::SecurePrefs::GetString(std::string(kGuest) + "CharacterList", "none"),
                             slots))
      return "?";
    return *slots.slot(slot);
  }

  eng::World world{eng::WorldConfig{"lobby", kStep, 1.0f / 3, 11, false}};
  eng::World::Scope scope{world};
  std::vector<std::string> logged;
  GameManager* gm = nullptr;
  CharacterManager* cm = nullptr;
  Trigger_CharSelect* frame = nullptr;
};

}  // namespace lobbytest
