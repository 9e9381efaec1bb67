// The chat bubble over a player object: it shows that player's last chat line
// for 5 seconds. A new line replaces the one showing and restarts the time;
// when the time is up the text stays but turns invisible.
#pragma once

#include "platform/engine/engine.h"

class ChatText : public eng::Component {
 public:
  static constexpr float kShowSeconds = 5.0f;

  eng::Ref<eng::TextMesh> UL;           // the bubble text: the object's own 3D text
  bool view = false;                    // a line is showing and the display routine runs
  float alerttime = 0;                  // seconds the line still shows
  eng::Color c{1, 1, 1, 0};             // hidden
  eng::Color c2 = eng::Color::white();  // shown

  void onStart() override;
  void addText(const std::string& s);
  eng::Routine AlertRoutine();

  ENG_METHODS(ChatText, ENG_METHOD(addText), ENG_METHOD(AlertRoutine))
};
