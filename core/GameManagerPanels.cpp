// The game manager's menu panel handlers and the rename for gold.
#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "platform/store/prefs.h"

using store::SecurePrefs;

namespace {

// Does nothing for an unset reference, so the handlers below need no test of their own.
void show(const eng::Ref<eng::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

// Without a view manager or alert label the message is dropped, so a refusal can pass without any
// text.
void alert(const std::string& text, float seconds) {
  if (ViewManager::VM && ViewManager::VM->AlertText) ViewManager::VM->AlertText->addText(text, seconds);
}

}  // namespace

void GameManager::OpenChannelPanel() {
  show(ChannelPanel, true);
}
void GameManager::CloseChannelPanel() {
  show(ChannelPanel, false);
}
void GameManager::OpenGradePanel() {
  show(GradePanel, true);
}
void GameManager::CloseGradePanel() {
  show(GradePanel, false);
}
void GameManager::OpenExit() {
  show(ExitPanel, true);
}
void GameManager::CloseExit() {
  show(ExitPanel, false);
}
void GameManager::LoadMyinfo() {
  show(Myinfo, true);
}
void GameManager::CloseMyinfo() {
  show(Myinfo, false);
}

// Both objects follow the state of CharPanel alone, so they end up shown or hidden together. An
// unset CharPanel counts as hidden, and CharSelect is then shown on every call.
void GameManager::OpenChar() {
  bool shown = CharPanel && CharPanel->activeSelf();
  show(CharPanel, !shown);
  show(CharSelect, !shown);
}

void GameManager::NickChange(const std::string& name) {
  const std::string countKey = PrefsManager::PrefsKey.get() + "NickCount";
  int count = SecurePrefs::GetInt(countKey, 1);
  // The count starts at 1 and grows with each paid rename, so the prices run 1, 2, 3 times
  // kRenameCost.
  int cost = kRenameCost * count;
  if (getGold() < cost) {
    alert(LangManager::LM ? LangManager::LM->getLang("menu_needmoney") : "menu_needmoney", 2);
    return;
  }
  // "" and "none" would be stored as no nickname at all: refused like a
  // leading blank, before anything is charged.
  if (PrefsManager::IsNoName(name) || name.front() == ' ') {
    alert("NickName Error", 2);
    return;
  }
  addGold(-cost);
  SecurePrefs::SetInt(countKey, count + 1);
  SecurePrefs::SetString(PrefsManager::PrefsKey.get() + "Nick", name);
  PrefsManager::PlayerName = name;
  // Saves once, after both the raised count and the new name have been written.
  SecurePrefs::Save();
  alert(name, 5);
}
