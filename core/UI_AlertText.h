// Alert labels: one message at a time, faded in, held and faded out, the next
// taken from the label's own queue with a short sound; a longer queue speeds
// every message up. And the count-down label, which counts whole seconds down
// to a moment of network time with a tick sound each second.
//
// The queue is bounded. Messages made from another client's message (a finish,
// a gate pass, a hit report, a winner's reminder) are marked as such; when the
// queue is full, the oldest waiting one of those makes room for the new
// message. A message from another client finds no room in a queue that holds
// only the game's own messages (a refusal, the race start, a key or a pickup),
// and is dropped; a message of the game's own then replaces the oldest of them.
// So the newest messages and the game's own are kept, and a flood of another
// client's messages delays the game's own by at most kMaxWaiting messages.
#pragma once

#include <deque>
#include <string>

#include "platform/engine/engine.h"

namespace ui {
class Label;
}

class UI_AlertText : public eng::Component {
 public:
  // Where a message's text comes from.
  enum class From { Game, Peer };
  struct Entry {
    std::string text;
    float seconds = 0;
    bool instant = false;
    From from = From::Game;
  };
  // The most messages that wait. The info line of a sixteen-player race queues
  // up to about 50 gate passes when the players move together (112 are all
  // that a race has); the others hold a few.
  static constexpr size_t kMaxWaiting = 128;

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
  void addText(const std::string& text, float seconds, From from = From::Game);
  // An instant message: full opacity at once, fast fade.
  void addTextsp(const std::string& text, float seconds, From from = From::Game);
  // A normal message, dropped when more than one message already waits (for
  // callers that may repeat quickly).
  void addTextDonstart(const std::string& text, float seconds, From from = From::Game);

  eng::Routine AlertRoutine();

  ENG_METHODS(UI_AlertText, ENG_METHOD(AlertRoutine))

 private:
  void Step(float dt);
  // Queues a message within the bound (see the top of this file).
  void Queue(Entry e);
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
