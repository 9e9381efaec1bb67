// Alert labels: one message at a time, faded in, held and faded out, the next
// taken from the label's own queue with a short sound; a longer queue speeds
// every message up. And the count-down label, which counts whole seconds down
// to a moment of network time with a tick sound each second.
#pragma once

#include <deque>
#include <string>

#include "platform/engine/engine.h"

namespace ui {
class Label;
}

class UI_AlertText : public eng::Component {
 public:
  struct Entry {
    std::string text;
    float seconds = 0;
    bool instant = false;
  };

  bool AlertSound = true;  // true plays AC when a message comes up, false AC2
  const eng::AudioClip* AC = nullptr;
  const eng::AudioClip* AC2 = nullptr;
  eng::Ref<ui::Label> UL;
  std::deque<Entry> Q;  // waiting messages; the one on display is not in it
  bool alertstart = false;
  bool view = false;
  float alerttime = 2.0f;
  float boost = 1.0f;

  void onStart() override;

  // A normal message: fades in, stays, fades out.
  void addText(const std::string& text, float seconds);
  // An instant message: full opacity at once, fast fade.
  void addTextsp(const std::string& text, float seconds);
  // A normal message, dropped when more than one message already waits (for
  // callers that may repeat quickly).
  void addTextDonstart(const std::string& text, float seconds);

  eng::Routine AlertRoutine();

  ENG_METHODS(UI_AlertText, ENG_METHOD(AlertRoutine))

 private:
  void Step(float dt);
};

class UI_CountText : public eng::Component {
 public:
  const eng::AudioClip* AC = nullptr;
  eng::Ref<ui::Label> UL;
  int count = 0;  // seconds still to count; 0 or less: idle

  void onStart() override;

  // Counts down to network time t (whole seconds); ignored while a count runs;
  // starts ticking only when two or more seconds remain.
  void setCountTimestamp(int t);
  // Counts down t seconds when idle.
  void setCount(int t);
  // Stops: the tick already scheduled becomes the last and blanks the label.
  void dontCount();
  void CountTick();

  ENG_METHODS(UI_CountText, ENG_METHOD(setCountTimestamp), ENG_METHOD(setCount), ENG_METHOD(dontCount),
              ENG_METHOD(CountTick))
};
