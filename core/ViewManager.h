// The three views of the main scene (login, menu, game), switched by showing and
// hiding four panels, and the shared labels the other parts write to: the three
// alert labels, the count-down, the play time and the rating badges.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace ui {
class Label;
}
class UI_AlertText;
class UI_CountText;

class ViewManager : public eng::Component {
 public:
  static eng::WorldStatic<eng::Ref<ViewManager>> VM;

  eng::Ref<UI_AlertText> AlertText;   // general alerts
  eng::Ref<UI_AlertText> AlertText2;  // hits, rewards, keys, skills, pickups, notices
  eng::Ref<UI_AlertText> InfoText;    // info lines: gate passes, level info
  eng::Ref<UI_CountText> CountText;   // the end-wait count-down
  eng::Ref<ui::Label> GameTimeText;   // the local player's play time
  eng::Ref<eng::GameObject> Menu, Game, GamePad, Info;
  std::vector<std::string> SS;  // rating badge sprites, indices 0..8

  void onStart() override;

  void inLogin();
  void inGame();
  void inMenu();

  ENG_METHODS(ViewManager, ENG_METHOD(inLogin), ENG_METHOD(inGame), ENG_METHOD(inMenu))

 private:
  void Show(bool menu, bool gamePad, bool game, bool info);
};
