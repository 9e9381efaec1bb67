// The roster's card list: the 15 cards under the grid CharacterManager::tran.
#include "lobby/CharacterManager.h"
#include "platform/ui/ui.h"

void CharacterManager::RefreshCharList() {
  // Without a card grid (a roster used on its own) there is nothing to show.
  if (!tran) return;
  tran->setEnabled(true);
  tran->reposition();
}
