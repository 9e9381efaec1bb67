// The roster's card list: the 15 cards under the grid CharacterManager::tran,
// card k showing slot k.
#include "lobby/CharInfo.h"
#include "lobby/CharacterManager.h"
#include "platform/ui/ui.h"

void CharacterManager::BuildCharCards() {
  if (!tran) return;
  eng::Transform& grid = tran->transform();
  // Cleared before the template is loaded, so a missing template leaves no cards.
  grid.destroyChildren();
  const eng::Template* card = eng::loadTemplate("Player/Char");
  if (!card) return;
  // The order matters: RefreshCharList takes child k - 1 as the card of slot k.
  for (int slot = 1; slot <= CharSlots::kSlots; ++slot) {
    eng::GameObject* o = world().instantiate(card, grid.position(), eng::Quat::euler({0, 180, 0}), &grid);
    if (!o) continue;
    o->transform().setLocalScale({1.2f, 1.2f, 1.2f});
    SetCardEmpty(o->transform(), slot);
  }
}

void CharacterManager::SetCard(eng::Transform& card, const std::string& json, int slot) {
  if (auto* info = card.gameObject().getComponent<CharInfo>()) info->setting(json, slot);
}

void CharacterManager::SetCardEmpty(eng::Transform& card, int slot) {
  if (auto* info = card.gameObject().getComponent<CharInfo>()) info->setting(CharInfo::kEmpty, slot);
}

void CharacterManager::RefreshCharList() {
  // Without a card grid (a roster used on its own) there is nothing to show.
  if (!tran) return;
  eng::Transform& grid = tran->transform();
  if (grid.childCount() != CharSlots::kSlots) BuildCharCards();
  // Tested again because a card that failed to instantiate leaves the count short; filling is then
  // skipped, and the next refresh builds the grid anew.
  if (grid.childCount() == CharSlots::kSlots) {
    CharSlots slots = LoadCharSlots();
    for (int k = 1; k <= CharSlots::kSlots; ++k) {
      eng::Transform& card = *grid.child(k - 1);
      CharInfo* info = card.gameObject().getComponent<CharInfo>();
      if (!info) continue;
      const std::string& text = *slots.slot(k);
      // The store marks an empty slot with "none", the card with "Empty", so each case needs its
      // own test. A card whose text is unchanged is left alone, which spares it another setSkin
      // call and keeps its uniqekey.
      if (text != "none" && text != info->charstring)
        SetCard(card, text, k);
      else if (text == "none" && info->charstring != CharInfo::kEmpty)
        SetCardEmpty(card, k);
    }
  }
  tran->setEnabled(true);
  tran->reposition();
}
