// The bridge between the scene's controls and the local player: the on-screen
// joystick's move and move-end events, a death control, and the chat input,
// whose lines go to every client as the "Chat" remote call on the local
// player's view. The controls know nothing of the player objects; the local
// player's start sets PC, which reads as unset once that object is gone.
#pragma once

#include <string>

#include "platform/engine/engine.h"

class Player_Controller;

class JoystickConnecter : public eng::Component {
 public:
  eng::Ref<Player_Controller> PC;

  void Move(eng::Vec2 v);
  void MoveEnd();
  void Dead();
  // Sent only with a local player, a text that is not empty and holds no "[".
  void ChatSend(const std::string& s);

  ENG_METHODS(JoystickConnecter, ENG_METHOD(Move), ENG_METHOD(MoveEnd), ENG_METHOD(Dead),
              ENG_METHOD(ChatSend))
};
