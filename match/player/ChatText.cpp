/*
 * Shows a chat line and lets a fixed-step routine hide it later.
 */
#include "match/player/ChatText.h"

void ChatText::onStart() {
  UL = getComponent<eng::TextMesh>();
  if (UL) UL->text.assign(1, ' ');  // one space
}

void ChatText::addText(const std::string& s) {
  if (!UL) UL = getComponent<eng::TextMesh>();
  if (UL) {
    UL->text = s;
    UL->color = c2;
  }
  alerttime = kShowSeconds;
  // A routine already running picks up the restarted time; a second one would make it run out
  // twice as fast.
  if (!view) {
    view = true;
    startRoutine("AlertRoutine");
  }
}

eng::Routine ChatText::AlertRoutine() {
  while (view) {
    alerttime -= eng::Time::fixedDeltaTime();
    if (alerttime <= 0) {
      view = false;
      if (UL) UL->color = c;
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
