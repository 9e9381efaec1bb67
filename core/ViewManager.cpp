/*
 * Switches between the login, menu and game views by setting four panels in one call; onStart
 * publishes the component through VM for the other parts to reach.
 */
#include "core/ViewManager.h"

#include "core/GameManager.h"

eng::WorldStatic<eng::Ref<ViewManager>> ViewManager::VM;

void ViewManager::onStart() {
  VM = this;
}

void ViewManager::Show(bool menu, bool gamePad, bool game, bool info) {
  // An unassigned panel is skipped; the others still switch.
  if (Menu) Menu->setActive(menu);
  if (GamePad) GamePad->setActive(gamePad);
  if (Game) Game->setActive(game);
  if (Info) Info->setActive(info);
}

void ViewManager::inLogin() {
  Show(false, false, false, false);
  // No race counts as running while logging in.
  if (GameManager::GM) GameManager::GM->GameStartfalseCall();
}

void ViewManager::inGame() {
  Show(false, true, true, true);
}

void ViewManager::inMenu() {
  Show(true, false, false, true);
}
