/*
 * Checks a nickname locally, then runs one routine that asks the service, charges for a change and
 * stores the accepted name. Both entry points meet in Submit, which puts the name into n before it
 * starts Add; Add and Accept read it from there, not from a parameter. While click is set, Submit
 * turns further requests away.
 */
#include "lobby/NickButton.h"

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/NickRules.h"
#include "lobby/ServerManager.h"
#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "platform/web/web.h"

using store::SecurePrefs;

namespace {

// Without a text table the key itself is shown, so the player still gets an alert.
std::string text(const std::string& key) {
  if (!LangManager::LM) return key;
  return LangManager::LM->getLang(key);
}

void alert(const std::string& s, float seconds) {
  if (ViewManager::VM && ViewManager::VM->AlertText) ViewManager::VM->AlertText->addText(s, seconds);
}

void showLoading(bool on) {
  if (ServerManager::SM && ServerManager::SM->Loading) ServerManager::SM->Loading->setActive(on);
}

// The result is a view into s and must not outlive it. For " exist\r\n", a is 1 and b is 5, which
// leaves the five characters "exist".
std::string_view trimmed(std::string_view s) {
  const char* space = " \t\r\n\v\f";
  size_t a = s.find_first_not_of(space);
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(space);
  return s.substr(a, b - a + 1);
}

void charge() {
  if (GameManager::GM) GameManager::GM->addGold(-NickButton::kChangeCost);
}

}  // namespace

std::string NickButton::ServiceUrl() {
  return "https://" + settings::get<std::string>("nick.host", "") + "/" + kScript;
}

const char* NickButton::Refusal(const std::string& nick) {
  return nickrules::refusal(nick);
}

void NickButton::OnClicked(const std::string& nick) {
  Submit(nick, false);
}

void NickButton::OnChanged(const std::string& nick) {
  // The gold is only checked here. Add takes it after the service's answer, so a name that is
  // already taken costs nothing.
  if (!GameManager::GM || GameManager::GM->getGold() < kChangeCost) {
    alert(text("menu_needmoney"), 3);
    return;
  }
  Submit(nick, true);
}

void NickButton::Submit(const std::string& nick, bool changing) {
  if (click) return;
  if (const char* key = Refusal(nick)) {
    alert(text(key), 2);
    return;
  }
  // A stored "none" is read as no nickname: as a name it is taken.
  if (PrefsManager::IsNoName(nick)) {
    alert(text("nickexist"), 2);
    return;
  }
  n = nick;
  showLoading(true);
  if (changing) change = true;
  startRoutine("Add");
  click = true;
}

void NickButton::dis() {
  click = false;
  if (Nick) Nick->setActive(false);
}

eng::Routine NickButton::Add() {
  const std::string url = ServiceUrl();
  web::RequestPtr check = web::postForm(url, {{"type", "check"}, {"name", n}});
  while (!check->isDone()) co_await eng::waitSeconds(0);
  if (check->isError()) {
    // The service cannot be asked: the name is this device's alone.
    eng::logInfo(eng::cat("nickname: the service could not be asked (", check->errorText(),
                          "); the name is kept on this device"));
    if (change) charge();
    Accept();
  } else if (trimmed(check->text()) == "exist") {
    alert(text("nickexist"), 3);
  } else {
    if (change) charge();
    web::RequestPtr add = web::postForm(url, {{"type", "add"}, {"name", n}});
    while (!add->isDone()) co_await eng::waitSeconds(0);
    if (add->isError())
      eng::logInfo(eng::cat("nickname: registering the name failed (", add->errorText(), ")"));
    // Reached after a failed registration too: the failure is only logged, and the name is kept on
    // this device.
    Accept();
  }
  showLoading(false);
  click = false;
}

void NickButton::Accept() {
  alert(n + text("nickcreate"), 3);
  // Both entries are saved at once: the registered name must not be lost to a
  // crash before the store's next save.
  SecurePrefs::SetString("Nick", n);
  // ServerManager reads the name back from this prefixed entry at login, so both places must build
  // the key in the same way.
  SecurePrefs::SetString(PrefsManager::PrefsKey.get() + "Nick", n);
  SecurePrefs::Save();
  if (ViewManager::VM) ViewManager::VM->inMenu();
  PrefsManager::PlayerName = n;
  if (Nick) Nick->setActive(false);
}
