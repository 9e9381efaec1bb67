/*
 * Turns a click in the server list into a stored choice and a call to ServerManager, and switches
 * a panel on or off.
 */
#include "lobby/ServerButtons.h"

#include "core/LangManager.h"
#include "lobby/ServerManager.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

void Button_Server::onStart() {
  const char* key = nullptr;
  if (ServerInt >= 1 && ServerInt <= 8) {
    static const char* names[] = {"Server1", "Server2", "Server3", "Server4",
                                  "Server5", "Server6", "Server7", "Server8"};
    // The array begins with server 1, so ServerInt 3 reads index 2, "Server3".
    key = names[ServerInt - 1];
  } else if (ServerInt == ServerManager::kOfflineServer) {
    key = "single";
  }
  if (!key || !LangManager::LM) return;
  ui::Label* label = getComponent<ui::Label>();
  if (!label) label = gameObject().getComponentInChildren<ui::Label>();
  if (label) label->setText(LangManager::LM->getLang(key));
}

void Button_Server::OnClick() {
  if (eng::Transform* list = transform().parent()) list->gameObject().setActive(false);
  // Stored before the call, because ServerManager's watchdog reads this entry when it connects by
  // itself.
  store::Prefs::setInt("ServerSelect", ServerInt);
  store::Prefs::save();
  if (SM) SM->ServerSelect(ServerInt);
}

void Server_ViewButton::Onclick() {
  if (Panel) Panel->setActive(true);
}

void Server_ViewButton::Onclickdiss() {
  if (Panel) Panel->setActive(false);
}
