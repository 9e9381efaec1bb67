/*
 * Shows queued messages one at a time on a label and runs a count-down on another. The add methods
 * only queue; a routine started with the label moves on each fixed step from idle through fade-in
 * to hold and fade-out. alertstart marks a message on display, view that its fade-in is over. The
 * count-down reschedules itself through CountTick until it drops below zero.
 */
#include "core/UI_AlertText.h"

#include <algorithm>

#include "core/SoundManager.h"
#include "platform/net/net.h"
#include "platform/ui/ui.h"

void UI_AlertText::onStart() {
  UL = getComponent<ui::Label>();
  // Blank first: the routine's first step runs at once and may already show a
  // message queued before the label started.
  if (UL) UL->setText(" ");
  startRoutine(AlertRoutine());
}

void UI_AlertText::addText(const std::string& text, float seconds, From from) {
  Queue({text, seconds, false, from});
}

void UI_AlertText::addTextsp(const std::string& text, float seconds, From from) {
  Queue({text, seconds, true, from});
}

void UI_AlertText::addTextDonstart(const std::string& text, float seconds, From from) {
  // The message on display is not in Q, so this path lets up to two wait behind it.
  if (Q.size() <= 1) Queue({text, seconds, false, from});
}

void UI_AlertText::Queue(Entry e) {
  if (Q.size() >= kMaxWaiting) {
    auto peer = std::find_if(Q.begin(), Q.end(), [](const Entry& x) { return x.from == From::Peer; });
    if (peer != Q.end())
      Q.erase(peer);  // the oldest message from another client
    else if (e.from == From::Peer)
      return;  // the game's own messages are kept
    else
      Q.pop_front();  // the oldest of the game's own
  }
  Q.push_back(std::move(e));
}

eng::Routine UI_AlertText::AlertRoutine() {
  while (true) {
    Step(eng::Time::fixedDeltaTime());
    co_await eng::nextFixedStep();
  }
}

void UI_AlertText::Step(float dt) {
  if (!UL) return;
  if (alertstart && view) {
    // Hold, then fade out over the last second of the display time.
    alerttime -= dt * boost;
    // With 2 seconds and boost 1.1, alpha stays at 1 for about 0.9 s until alerttime reaches 1,
    // then follows it down to 0.
    UL->alpha = std::max(0.0f, std::min(1.0f, alerttime));
    if (UL->alpha <= 0.0f) alertstart = false;
  } else if (alertstart) {
    UL->alpha = std::min(1.0f, UL->alpha + 2.0f * dt * boost);
    if (UL->alpha >= 1.0f) view = true;
  } else if (!Q.empty()) {
    // Q still contains the message being taken: one alone gives 1.1, ten or more give the cap of
    // 2.
    boost = std::min(1.0f + 0.1f * static_cast<float>(Q.size()), 2.0f);
    Entry e = std::move(Q.front());
    Q.pop_front();
    alerttime = e.seconds;
    UL->setText(e.text);
    alertstart = true;
    view = e.instant;
    if (e.instant) {
      UL->alpha = 1.0f;
      boost = 3.0f;
    } else {
      UL->alpha = 0.0f;
    }
    if (SoundManager::SM) SoundManager::SM->PlayAudio(AlertSound ? AC : AC2);
  }
}

void UI_CountText::onStart() {
  UL = getComponent<ui::Label>();
  if (UL) UL->setText(" ");
}

void UI_CountText::setCountTimestamp(int t) {
  if (count > 0) return;
  // The cast drops the fraction: t = 100 at network time 96.4 gives 3, and the first tick, a
  // second later, shows 2.
  count = static_cast<int>(static_cast<double>(t) - net::time());
  if (count >= 2) invoke("CountTick", 1.0f);
}

void UI_CountText::setCount(int t) {
  if (count > 0) return;
  count = t;
  invoke("CountTick", 1.0f);
}

void UI_CountText::dontCount() {
  count = 0;
}

void UI_CountText::CountTick() {
  // Caps a long count: 500 becomes 100 on the first tick, then 99. Zero is still shown with a
  // sound; the tick after it blanks the label.
  count = std::min(count - 1, 100);
  if (UL) UL->setText(std::to_string(count));
  if (count >= 0) {
    if (SoundManager::SM) SoundManager::SM->PlayAudio(AC);
    invoke("CountTick", 1.0f);
  } else if (UL) {
    UL->setText(" ");
  }
}
