// Scene data of the roster: the card template, the draw effect, and the roster's
// objects in the menu. Cards hang under a vertical grid, one every 150 UI units
// downwards; the grid is the content of a scroll panel that rests on multiples
// of 150, so that a resting list always has one card in the selection frame
// (the frame sits where the grid's first cell is when the list is at 0).
#include <memory>
#include <string>

#include "core/GameManager.h"
#include "lobby/CharInfo.h"
#include "lobby/CharacterManager.h"
#include "lobby/Skinparts.h"
#include "lobby/Trigger_CharSelect.h"
#include "match/player/SceneScripts.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "scene/roster.h"
#include "scene/scene.h"
#include "scene/ui_build.h"

namespace scene {

namespace {

using namespace build;
using eng::Color;
using eng::GameObject;

constexpr float kCardSpacing = Trigger_CharSelect::kCardSpacing;
constexpr int kCards = CharSlots::kSlots;

// An animation event at the end of a state: calls a method by name on the
// animator's object.
class CallOnStateExit : public eng::StateBehaviour {
 public:
  explicit CallOnStateExit(std::string method) : method_(std::move(method)) {}
  void onStateExit(eng::Animator& animator, const std::string&) override {
    for (const auto& c : animator.gameObject().components())
      if (c->methods() && c->methods()->find(method_)) c->call(method_);
  }

 private:
  std::string method_;
};

std::shared_ptr<const eng::AnimatorController> pickAnimations() {
  static const auto controller = [] {
    auto c = std::make_shared<eng::AnimatorController>();
    c->states.push_back({"Play", "Play", 1.4f, {std::make_shared<CallOnStateExit>("Destro")}});
    return c;
  }();
  return controller;
}

// A roster card: a backing picture, a touch area (so that a drag on it scrolls
// the list), the collider that the selection frame sees, the model on the
// character rig and the holder of the grade badge at the model's feet.
void buildCard(GameObject& root) {
  root.setTag("Char");
  addSprite(root, "CardBack", {170, 140}, Color::hex(0x26324a), 6);
  root.addComponent<ui::TouchArea>()->size = {170, 140};
  auto* box = root.addComponent<eng::BoxCollider>();
  box->layer = eng::kUiLayer;
  box->size = {50, 50, 50};
  root.addComponent<eng::Animator>()->controller = cardAnimations();
  auto* info = root.addComponent<CharInfo>();

  // The rig faces its +z and the UI is seen looking along +z: the roster turns
  // every card half round, which turns the model's front to the player.
  GameObject* model = eng::createObject("Model", &root.transform());
  model->transform().setLocalPosition({0, -58, -40});
  model->transform().setLocalScale({95, 95, 95});
  info->sp = buildSkinRig(*model);
  // The badge is a ring on the floor: tipped towards the player, so that it
  // reads as a ring round the feet rather than a line across the card.
  GameObject* grade = eng::createObject("Grade", &root.transform());
  grade->transform().setLocalPosition({0, -62, 0});
  grade->transform().setLocalEulerAngles({28, 0, 0});
  info->Grade = grade;
}

// The draw effect: a burst over the selection frame that removes itself at the
// end of its animation.
void buildPickEffect(GameObject& root) {
  addSprite(root, "PickEffect", {220, 220}, Color(1.0f, 0.86f, 0.35f, 0.8f), 30);
  auto* burst = root.addComponent<eng::ParticleSystem>();
  burst->duration = 1.4f;
  burst->playOnAwake = true;
  burst->color = Color::hex(0xFFE08A);
  burst->size = 12;
  burst->rate = 80;
  auto* animator = root.addComponent<eng::Animator>();
  animator->controller = pickAnimations();
  animator->setBool("Play", true);
  root.addComponent<Pickga>();
}

eng::ParticleSystem* effect(eng::World& w, const char* name, GameObject* parent, Color color) {
  auto* p = node(w, name, parent)->addComponent<eng::ParticleSystem>();
  p->duration = 1.5f;
  p->color = color;
  p->size = 10;
  p->rate = 60;
  return p;
}

const Texts kClose = {"Close", "닫기", "閉じる", "Cerrar", "ปิด"};

}  // namespace

void registerRosterData() {
  eng::Templates::add("Player/Char", buildCard);
  eng::Templates::add("UI/Pickga", buildPickEffect);
}

void buildRosterObjects(eng::World& w, CharacterManager& roster, GameManager& gm, GameObject& root,
                        GameObject& menu) {
  const eng::Vec2 at{-150, 40};

  // The list: a clipping scroll panel whose content is the card grid.
  GameObject* charPanel = node(w, "CharPanel", &menu, at);
  GameObject* list = node(w, "CharList", charPanel);
  auto* scroll = list->addComponent<ui::ScrollPanel>();
  scroll->size = {200, 450};
  scroll->snap = kCardSpacing;
  scroll->minScroll = 0;
  scroll->maxScroll = kCardSpacing * (kCards - 1);
  // On a desktop too: the wheel and the arrow keys move the list a card at a
  // time, and a tap on a card brings it into the frame (which sits at the
  // list's centre). A touch between two cards still scrolls the list.
  scroll->arrowKeys = true;
  scroll->centreOnTap = true;
  list->addComponent<ui::TouchArea>()->size = scroll->size;
  list->addComponent<ui::SpringPanel>()->setEnabled(false);
  auto* grid = node(w, "CharGrid", list)->addComponent<ui::Grid>();
  grid->arrangement = ui::Grid::Arrangement::Vertical;
  grid->cellWidth = 200;
  grid->cellHeight = kCardSpacing;
  roster.tran = grid;
  gm.CharPanel = charPanel;

  // The selection frame over the list's resting place.
  GameObject* frame = node(w, "CharSelect", &menu, at);
  addSprite(*frame, "SelectFrame", {196, 146}, Color(1.0f, 0.85f, 0.3f, 0.35f), 9);
  auto* trigger = frame->addComponent<eng::BoxCollider>();
  trigger->layer = eng::kUiLayer;
  trigger->size = {60, 60, 200};
  trigger->setTrigger(true);
  auto* select = frame->addComponent<Trigger_CharSelect>();
  select->CM = &roster;
  select->Char = &grid->gameObject();
  roster.Selecter = select;
  gm.CharSelect = frame;

  auto* rank = node(w, "Rank", frame, {-72, 50});
  select->UT = addSprite(*rank, "s0s", {40, 40}, Color::white(), 12);
  // The selected card's text on a backing of its own: the spectated race runs
  // behind the menu.
  addSprite(*node(w, "CharBack", frame, {300, 0}), sprite::Panel, {296, 280},
            Color(0.06f, 0.08f, 0.13f, 0.72f), 9);
  select->UL = caption(w, frame, {300, 0}, {280, 270}, 18, {""}, 10, ui::Label::Align::Left, "CharText");

  // Skill descriptions: an arrow opens the panel, the panel closes itself.
  auto* arrow =
      button(w, "SkillInfoArrow", frame, {300, -160}, {170, 40},
             {"Skills >", "스킬 >", "スキル >", "Habilidades >", "ทักษะ >"}, select, "InfoPanActive", 10);
  select->SkillInfoArrow = &arrow->gameObject();
  select->SkillInfoArrow->setActive(false);
  GameObject* skillPan = panel(w, "SkillInfoPan", frame, {340, 320}, Color::hex(0x202a3c), 40, {300, 0});
  select->SkillInfo =
      caption(w, skillPan, {0, 20}, {310, 250}, 18, {""}, 41, ui::Label::Align::Left, "SkillInfo");
  modal(*skillPan, {340, 320}, 40,
        *button(w, "Close", skillPan, {0, -130}, {140, 40}, kClose, select, "InfoPanDimiss", 41));
  select->SkillInfoPan = skillPan;
  skillPan->setActive(false);

  // Draw, grade and delete in a row under the list, so that the left of the
  // menu stays free for the chat list.
  button(w, "PickButton", frame, {-100, -265}, {124, 56},
         {"Draw\nx100", "뽑기\nx100", "ガチャ\nx100", "Sortear\nx100", "สุ่ม\nx100"}, &roster, "CharPick", 10,
         20);
  auto* gradeButton = button(w, "GradeButton", frame, {30, -265}, {124, 56},
                             {"Grade up", "등급 업", "グレードアップ", "Subir grado", "อัปเกรด"}, &gm,
                             "OpenGradePanel", 10, 20);
  select->GradeButton = &gradeButton->gameObject();
  select->GradeButton->setActive(false);
  button(w, "DeleteButton", frame, {160, -265}, {124, 56}, {"Delete", "삭제", "削除", "Borrar", "ลบ"}, select,
         "DeleteChar", 10, 20);
  auto* really = caption(w, frame, {100, -312}, {320, 30}, 16,
                         {"Press again to delete", "한 번 더 누르면 삭제됩니다", "もう一度押すと削除します",
                          "Pulsa otra vez para borrar", "กดอีกครั้งเพื่อลบ"},
                         12, ui::Label::Align::Center, "ReallyLabel");
  really->color = Color::hex(0xFF6C6C);
  really->outline = kTextOutline;
  select->ReallyLabel = &really->gameObject();
  select->ReallyLabel->setActive(false);
  auto* dont = caption(w, frame, {100, -312}, {320, 30}, 16,
                       {"The last character cannot be deleted", "마지막 캐릭터는 삭제할 수 없습니다",
                        "最後のキャラクターは削除できません", "No se puede borrar el último personaje",
                        "ไม่สามารถลบตัวละครตัวสุดท้ายได้"},
                       12, ui::Label::Align::Center, "DontLabel");
  dont->color = Color::hex(0xFFE400);
  dont->outline = kTextOutline;
  select->DontLabel = &dont->gameObject();
  select->DontLabel->setActive(false);

  roster.Grade = effect(w, "GradeEffect", frame, Color::hex(0x9FD8FF));
  roster.Sucess = effect(w, "SuccessEffect", frame, Color::hex(0xFFD700));
  roster.Fail = effect(w, "FailEffect", frame, Color::hex(0x8A8A8A));

  // The grade panel: the price, the odds, the button that tries.
  GameObject* gradePanel = panel(w, "GradePanel", &root, {560, 300}, Color::hex(0x202a3c), 60);
  caption(w, gradePanel, {0, 70}, {520, 120}, 22,
          {"Grade up the selected character for 50 gold.\nEach grade makes it faster and see further;\n"
           "a failure sets it back to grade 0.",
           "50골드로 선택한 캐릭터의 등급을 올립니다.\n등급마다 속도와 시야가 늘어나고,\n실패하면 0등급이 "
           "됩니다.",
           "50ゴールドで選択中のキャラクターのグレードを上げます。\nグレードごとに速さと視野が上がり、\n"
           "失敗するとグレード0に戻ります。",
           "Sube el grado del personaje elegido por 50 de oro.\nCada grado da velocidad y visión;\n"
           "un fallo lo devuelve al grado 0.",
           "อัปเกรดตัวละครที่เลือกด้วย 50 ทอง\nทุกระดับเพิ่มความเร็วและระยะมองเห็น\nถ้าล้มเหลวจะกลับเป็นระดับ 0"},
          61);
  button(w, "GradeUp", gradePanel, {-100, -90}, {180, 56},
         {"Grade up x50", "등급 업 x50", "アップ x50", "Subir x50", "อัปเกรด x50"}, &roster, "CharGrade", 61);
  modal(*gradePanel, {560, 300}, 60,
        *button(w, "Close", gradePanel, {100, -90}, {180, 56}, kClose, &gm, "CloseGradePanel", 61));
  gradePanel->setActive(false);
  gm.GradePanel = gradePanel;

  anchor(button(w, "RosterButton", &menu, {30, 330}, {110, 44},
                {"Roster", "캐릭터", "キャラ", "Personajes", "ตัวละคร"}, &gm, "OpenChar", 5)
             ->gameObject(),
         kTopBar);
}

}  // namespace scene
