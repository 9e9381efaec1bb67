// The server list: one button per server of the table, and the pair of buttons
// that shows and hides a panel (the server list, the channel panel).
#pragma once

#include "platform/engine/engine.h"

class ServerManager;

class Button_Server : public eng::Component {
 public:
  int ServerInt = 0;  // the server index this button chooses
  eng::Ref<ServerManager> SM;

  // Labels servers 1..9 with their names; 0 and others keep the scene's label.
  void onStart() override;
  // Hides the list, stores the choice and connects.
  void OnClick();
  ENG_METHODS(Button_Server, ENG_METHOD(OnClick))
};

class Server_ViewButton : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Panel;
  void Onclick();
  void Onclickdiss();
  ENG_METHODS(Server_ViewButton, ENG_METHOD(Onclick), ENG_METHOD(Onclickdiss))
};
