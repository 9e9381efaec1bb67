#include "match/player/JoystickConnecter.h"

#include "match/player/Player_Controller.h"

void JoystickConnecter::Move(eng::Vec2 v) {
  if (PC) PC->Control(v.x, v.y);
}

void JoystickConnecter::MoveEnd() {
  if (PC) PC->Controld();
}

void JoystickConnecter::Dead() {
  if (PC) PC->Dead();
}

void JoystickConnecter::ChatSend(const std::string& s) {
  // A "[" would open a colour tag in the chat list.
  if (!PC || s.empty() || s.find('[') != std::string::npos) return;
  if (PC->pv) PC->pv->rpc("Chat", net::Target::All, s);
}
