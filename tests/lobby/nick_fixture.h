// The menu fixture with its two nickname panels, driven as a player drives
// them, against the nickname service a test names (useService): the real one
// (tests/nickd) or the stand-in (tests/lobby/nick_service.h).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "lobby/NickButton.h"
#include "platform/settings/settings.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {

class NickPanelTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    savedHost_ = settings::get<std::string>("nick.host", "");
    savedCa_ = settings::get<std::string>("web.caFile", "");
    savedTimeout_ = settings::get<float>("web.timeoutSeconds", 10.0f);
  }
  void TearDown() override {
    settings::set("nick.host", savedHost_);
    settings::set("web.caFile", savedCa_);
    settings::set("web.timeoutSeconds", savedTimeout_);
    MenuTest::TearDown();
  }
  // The settings that point the panels at a service ("nick.host", "web.caFile").
  void useService(const std::string& host, const std::filesystem::path& caFile) {
    settings::set("nick.host", host);
    settings::set("web.caFile", caFile.string());
    settings::set("web.timeoutSeconds", 5.0f);
  }

  // The first-nickname panel's button and the change panel's.
  NickButton& first() { return *ServerManager::SM->NickName->getComponent<NickButton>(); }
  NickButton& changer() {
    return *world.findIncludingInactive("NickChangePanel")->getComponent<NickButton>();
  }
  // Runs frames in real time until the button's request has ended.
  bool finish(NickButton& b, double seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (b.click && std::chrono::steady_clock::now() < until) {
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    step();
    return !b.click;
  }
  // Types the name into the first-nickname panel's field and submits it, then
  // waits for the request to end.
  bool submit(const std::string& name) {
    auto* field = ServerManager::SM->NickName->getComponentInChildren<ui::Input>();
    if (!field) return false;
    field->text = name;
    field->submit();
    return finish(first());
  }
  std::string storedNick() { return store::SecurePrefs::GetString(std::string(kGuest) + "Nick", "none"); }

 private:
  std::string savedHost_, savedCa_;
  float savedTimeout_ = 10;
};

}  // namespace lobbytest
