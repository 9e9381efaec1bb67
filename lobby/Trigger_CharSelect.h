// The roster's selection frame: a fixed trigger over the scrolling card list.
// The card that rests in it is the selected character: its text, rating and
// skill descriptions are shown, CharacterManager::CurrentChar is set to its
// record (what the spawn buttons send), and its slot is remembered across
// starts ("CharSelect", 0-based). The frame also owns the delete button, which
// needs a second press within 2 s; after a delete the list moves on to the
// nearest character.
#pragma once

#include "platform/engine/engine.h"

namespace ui {
class Label;
class Sprite;
}  // namespace ui
class CharacterManager;

class Trigger_CharSelect : public eng::Component {
 public:
  eng::Ref<CharacterManager> CM;
  eng::Ref<eng::GameObject> Char;         // the list content that ScrollToSelected moves
  eng::Ref<ui::Label> UL;                 // text of the selected card
  eng::Ref<ui::Sprite> UT;                // rank sprite of the selected card
  int CurruntSlot = -1;                   // slot 1..15 of the card in the frame
  eng::Ref<eng::GameObject> ReallyLabel;  // asks for a second press to delete
  eng::Ref<eng::GameObject> DontLabel;    // the last character cannot be deleted
  bool deletetrue = false;                // the delete is armed
  bool trigger = true;
  eng::Ref<eng::GameObject> SkillInfoArrow;
  eng::Ref<eng::GameObject> SkillInfoPan;
  eng::Ref<ui::Label> SkillInfo;
  int UNK = 0;  // uniqekey of the card last read
  eng::Ref<eng::GameObject> GradeButton;
  eng::Ref<eng::Collider> c;  // the last collider seen in the frame; cleared by the roster after a change

  static constexpr float kCardSpacing = 150;  // the grid's cell height

  void onCreate() override { ScrollToSelected(); }
  void onTriggerStay(eng::Collider& other) override;

  void DeleteChar();
  void InfoPanActive();
  void InfoPanDimiss();
  void InfoArrowDimiss();
  void ReallyLabelDismiss();
  void DontLabelDismiss();
  void ScrollToSelected();
  // After a delete: brings the character nearest to the slot into the frame.
  void ShowNearestCharacter(int slot);

  ENG_METHODS(Trigger_CharSelect, ENG_METHOD(DeleteChar), ENG_METHOD(InfoPanActive),
              ENG_METHOD(InfoPanDimiss), ENG_METHOD(InfoArrowDimiss), ENG_METHOD(ReallyLabelDismiss),
              ENG_METHOD(DontLabelDismiss), ENG_METHOD(ScrollToSelected))
};
