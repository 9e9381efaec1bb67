/*
 * Prints the race's alert labels and rank board to standard output as they change. Watcher::update
 * runs once a frame and compares each text with the one it last kept. Markup is stripped before
 * comparing, so a change of colour alone prints nothing. The board is also held back by time,
 * unless the number of flags at the goal has changed.
 */
#include "app/headless/watch.h"

#include <iostream>

#include "core/GameManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/maze/MazeManager.h"
#include "platform/ui/ui.h"

namespace headless {

namespace {

// Prints a label's text when it changed to something new.
void show(const eng::Ref<UI_AlertText>& label, const char* what, std::string& last) {
  if (!label || !label->UL) return;
  std::string text = ui::stripMarkup(label->UL->text());
  for (char& c : text)
    if (c == '\n') c = ' ';
  if (text == last) return;
  // Blank texts are remembered too, though not printed, so an alert that is cleared and comes up
  // again is printed again.
  last = text;
  if (text.find_first_not_of(' ') != std::string::npos)
    std::cout << what << ":" << (text[0] == ' ' ? "" : " ") << text << std::endl;
}

}  // namespace

void Watcher::update() {
  auto vm = ViewManager::VM.get();
  if (vm) {
    show(vm->AlertText, "alert", alert_);
    show(vm->AlertText2, "notice", alert2_);
    show(vm->InfoText, "info", info_);
  }
  auto& gm = GameManager::GM.get();
  if (!gm || !gm->RankList) return;
  const std::string board = ui::stripMarkup(gm->RankList->text());
  if (board.empty() || board == board_) return;
  // A new flag at the goal: somebody finished.
  const int finished = gm->MM && gm->MM->rankflag ? gm->MM->rankflag->transform().childCount() : 0;
  const double now = world_.time();
  // After a board at 100 s, a change at 105 s waits until 115 s unless a flag is added. board_
  // stays untouched meanwhile, so the change is still seen later.
  if (finished == finished_ && now - boardAt_ < kBoardPeriod) return;
  board_ = board;
  finished_ = finished;
  boardAt_ = now;
  std::cout << "rank board:\n" << board << std::flush;
}

}  // namespace headless
