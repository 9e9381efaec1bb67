// The menu as a person uses it, through touches, keys and typing: the options
// popup (languages, logout), the channel panel, the level bar, the sounds of
// the buttons, and refusals shown over the panel that caused them.
#include <gtest/gtest.h>

#include <string>

#include "core/SoundManager.h"
#include "tests/lobby/lobby_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

using lobbytest::kGuest;
using lobbytest::MenuTest;
using store::Prefs;

class MenuInput : public MenuTest {
 protected:
  // The clips the sound manager's sources play now.
  std::vector<const eng::AudioClip*> playing() {
    std::vector<const eng::AudioClip*> out;
    for (eng::AudioSource* s : SoundManager::SM->gameObject().getComponents<eng::AudioSource>())
      if (s->isPlaying()) out.push_back(s->clip);
    return out;
  }
  bool plays(const eng::AudioClip* clip) {
    for (const auto* c : playing())
      if (c == clip) return true;
    return false;
  }
  // A child of a panel, by its path under it.
  eng::GameObject& part(const eng::GameObject* panel, const char* path) {
    eng::Transform* t = panel ? panel->transform().find(path) : nullptr;
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : *world.find("UI");
  }
  void type(const std::string& text) {
    world.input().textTyped = text;
    step();
  }
  // The alert's label comes after the panel's widgets in the drawing order.
  bool drawnOver(const eng::GameObject& panel, const eng::GameObject& alert) {
    bool panelSeen = false, alertAfter = false;
    for (const ui::DrawItem& item : ui::drawList(*world.find("UI"))) {
      const eng::GameObject& o = item.widget->gameObject();
      if (&o == &panel || o.transform().isChildOf(&panel.transform())) {
        panelSeen = true;
        alertAfter = false;
      }
      if (&o == &alert && panelSeen) alertAfter = true;
    }
    return panelSeen && alertAfter;
  }
};

TEST_F(MenuInput, TheOptionsPopupOpensClosesAndSwitchesTheLanguage) {
  store::SecurePrefs::SetString(std::string(kGuest) + "Nick", "Walker");
  ASSERT_NO_FATAL_FAILURE(start());
  eng::GameObject* options = world.findIncludingInactive("Options");
  ASSERT_NE(options, nullptr);
  // Open and close it every way a person would.
  for (const std::string how : {"Close", "a tap outside", "the Back key", "Option again"}) {
    tap("Open");
    ASSERT_TRUE(options->activeSelf()) << how;
    if (how == "Close")
      tap(part(options, "Close"));
    else if (how == "a tap outside")
      tapAt({20, 700});
    else if (how == "the Back key")
      press("escape");
    else
      tap("Open");  // the Option button lies outside the popup
    EXPECT_FALSE(options->activeSelf()) << "closed by " << how;
  }
  // While it is open nothing under it starts the race: the tap only closes it.
  tap("Open");
  tap("StartButton");
  EXPECT_FALSE(ViewManager::VM->Game->activeSelf());
  EXPECT_FALSE(options->activeSelf());
  tap("Open");

  // 日本語: stored, and the game comes back through the boot scene in Japanese.
  eng::Transform* japanese = nullptr;
  for (eng::Transform* t : options->transform().children())
    if (auto* l = t->gameObject().getComponent<ui::Label>(); l && l->text() == "日本語") japanese = t;
  ASSERT_NE(japanese, nullptr);
  tap(japanese->gameObject());
  EXPECT_EQ(Prefs::getInt("LangType", -1), 2);
  runSeconds(3);
  EXPECT_EQ(world.activeScene(), 1);
  EXPECT_EQ(*LangManager::LangType, 2);

  // Logout: the login type is stored before the boot scene loads.
  Prefs::setInt("LoginType", 1);
  tap("Open");
  tap(part(world.findIncludingInactive("Options"), "Logout"));
  EXPECT_EQ(Prefs::getInt("LoginType", -1), 0);
  EXPECT_EQ(world.activeScene(), 0);
}

TEST_F(MenuInput, ButtonsPlayTheirClipsAndTheLevelBarTellsItsWorth) {
  store::SecurePrefs::SetString(std::string(kGuest) + "Nick", "Walker");
  ASSERT_NO_FATAL_FAILURE(start());
  runSeconds(1);
  SoundManager& sm = *SoundManager::SM.get();
  tap("ProfileButton");
  EXPECT_TRUE(plays(sm.ButtonSound)) << "a button that opens";
  runSeconds(1);
  press("escape");
  EXPECT_TRUE(plays(sm.ButtonSound2)) << "the Back key closing a popup";
  runSeconds(1);
  tap("ProfileButton");
  tap(part(world.find("Myinfo"), "Close"));
  EXPECT_TRUE(plays(sm.ButtonSound2)) << "a close button";

  runSeconds(1);
  tap("LevelInfoButton");
  EXPECT_TRUE(plays(sm.ButtonSound));
  EXPECT_TRUE(gamefixture::contains(gamefixture::alerts(ViewManager::VM->InfoText), "Level.1 - "));
}

TEST_F(MenuInput, TheChannelPanelClosesOnceItsRequestIsTakenAndShowsItsRefusalsOverItself) {
  store::SecurePrefs::SetString(std::string(kGuest) + "Nick", "Walker");
  ASSERT_NO_FATAL_FAILURE(start());
  tap("ChannelButton");
  eng::GameObject* panel = world.find("ChannelPanel");
  ASSERT_NE(panel, nullptr);
  tap(part(panel, "Join"));
  EXPECT_TRUE(panel->activeSelf()) << "an empty name is refused; the panel stays";
  EXPECT_TRUE(alerted(text("room3")));
  runSeconds(0.3f);
  EXPECT_TRUE(drawnOver(*panel, ViewManager::VM->AlertText->gameObject()));

  tap(part(panel, "Input"));
  type("owls");
  tap(part(panel, "Join"));
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(Prefs::getString("Channel", "none"), "owls");
}

TEST_F(MenuInput, ATooShortNicknameIsRefusedOverTheNicknamePopup) {
  ASSERT_NO_FATAL_FAILURE(start());
  eng::GameObject* popup = ServerManager::SM->NickName.get();
  ASSERT_TRUE(popup->activeSelf()) << "the first start asks for a nickname";
  tap(part(popup, "Input"));
  type("ab");
  tap(part(popup, "OK"));
  EXPECT_TRUE(alerted(text("nick3")));
  EXPECT_TRUE(popup->activeSelf());
  runSeconds(0.3f);
  EXPECT_TRUE(drawnOver(*popup, ViewManager::VM->AlertText->gameObject()));
}

}  // namespace
