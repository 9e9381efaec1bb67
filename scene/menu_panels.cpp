// Scene data of the menu's panels: the profile screen with its two rename
// panels (a local rename for 300 gold times the rename count, and a nickname
// registered with the nickname service for 500 gold), and the exit panel.
#include "core/GameManager.h"
#include "core/MenuPanels.h"
#include "lobby/NickButton.h"
#include "lobby/ServerManager.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "scene/roster.h"
#include "scene/ui_build.h"

namespace scene {

namespace {

using namespace build;
using eng::Color;
using eng::GameObject;

// Texts in this file list English, Korean, Japanese, Spanish and Thai in that order, so a new
// entry has to follow it. Strings that read the same everywhere, such as kOk, give only the first.
const Texts kClose = {"Close", "닫기", "閉じる", "Cerrar", "ปิด"};
const Texts kOk = {"OK"};

// A name input with its OK button, submitting to the given handler.
ui::Input* nameInput(eng::World& w, GameObject* parent, eng::Vec2 pos, eng::Component* target,
                     const char* method, int depth) {
  ui::Input* field = input(w, parent, pos, 12, depth, {300, 50});
  field->gameObject().addComponent<UI_Input>();
  // The same target and method serve both ways of submitting: the field calls them through
  // onSubmit, while the OK button calls the SubmitField, which holds the field. Handlers are named
  // by string, so the compiler does not notice when a method is renamed.
  field->onSubmit.push_back({target, method});
  auto* submit = field->gameObject().addComponent<SubmitField>();
  submit->Field = field;
  // Positions are centres: the field reaches 150 to the right of pos.x and the button starts at
  // 200 - 40 = 160, which leaves a gap of 10.
  button(w, "OK", parent, {pos.x + 200, pos.y}, {80, 50}, kOk, submit, "Submit", depth);
  return field;
}

}  // namespace

// Builds the panels under root and the profile button under menu, then hands the finished panels
// to gm. Depths rise in bands, profile 55 to 57, exit 65 and 66, rename panels 70 and 71, so a
// rename panel ranks above the profile screen it belongs to.
void buildMenuPanels(eng::World& w, GameManager& gm, ServerManager& sm, GameObject& root, GameObject& menu) {
  // ---- the profile screen ----
  GameObject* info = panel(w, "Myinfo", &root, {680, 500}, Color::hex(0x202a3c), 55);
  auto* my = info->addComponent<MyInfo>();
  my->Name = caption(w, info, {0, 205}, {420, 44}, 32, {""}, 56, ui::Label::Align::Center, "Name");
  GameObject* levelBadge = node(w, "LevelBadge", info, {-270, 205});
  addSprite(*levelBadge, sprite::Button, {70, 50}, Color::hex(0x5CD1E5), 56);
  my->Level = addCaption(*levelBadge, {70, 50}, 26, {"1"}, 57);
  my->L = caption(w, info, {-130, 120}, {380, 100}, 20, {""}, 56, ui::Label::Align::Left, "L");

  caption(w, info, {20, 50}, {160, 30}, 20, {"Clears", "클리어", "クリア", "Superadas", "ผ่าน"}, 56);
  caption(w, info, {200, 50}, {160, 30}, 20,
          {"Best time", "최고 기록", "ベストタイム", "Mejor tiempo", "เวลาดีที่สุด"}, 56);
  const Texts rows[] = {{"Stage 5", "스테이지 5", "ステージ5", "Etapa 5", "ด่าน 5"},
                        {"Stage 6", "스테이지 6", "ステージ6", "Etapa 6", "ด่าน 6"},
                        {"Stage 7", "스테이지 7", "ステージ7", "Etapa 7", "ด่าน 7"},
                        {"Maze", "미로", "迷路", "Laberinto", "เขาวงกต"}};
  // Pointers to MyInfo's label references, so that the loop can fill them by index. Their order
  // must match rows: index 0 ties C1 and CT1 to stage 5, index 3 ties C4 and CT4 to the maze.
  eng::Ref<ui::Label>* clears[] = {&my->C1, &my->C2, &my->C3, &my->C4};
  eng::Ref<ui::Label>* times[] = {&my->CT1, &my->CT2, &my->CT3, &my->CT4};
  for (int i = 0; i < 4; ++i) {
    // Rows sit 45 apart at y = 5, -40, -85 and -130; with a height of 36 that leaves 9 between
    // them.
    float y = 5.0f - 45.0f * static_cast<float>(i);
    caption(w, info, {-190, y}, {180, 36}, 22, rows[i], 56, ui::Label::Align::Left);
    *clears[i] = caption(w, info, {20, y}, {160, 36}, 22, {""}, 56, ui::Label::Align::Center, "Clears");
    *times[i] = caption(w, info, {200, y}, {160, 36}, 22, {""}, 56, ui::Label::Align::Center, "Time");
  }
  modal(*info, {680, 500}, 55,
        *button(w, "Close", info, {0, -210}, {160, 50}, kClose, &gm, "CloseMyinfo", 56));

  // The local rename: its price follows the number of renames so far.
  GameObject* namePanel = panel(w, "NamePanel", info, {560, 260}, Color::hex(0x2a364d), 70);
  caption(w, namePanel, {0, 90}, {500, 36}, 24,
          {"Rename", "이름 변경", "名前の変更", "Cambiar nombre", "เปลี่ยนชื่อ"}, 71);
  GameObject* cost = node(w, "Cost", namePanel, {0, 45});
  // The coin left of the label's box, clear of its text.
  addSprite(*node(w, "GoldIcon", cost, {-76, 0}), sprite::Gold, {28, 28}, Color::white(), 71);
  addCaption(*cost, {120, 30}, 22, {"x300"}, 71, ui::Label::Align::Left);
  // Attached to the cost node beside its label, because this price varies; "x300" is just the text
  // it is built with.
  cost->addComponent<UI_NameGold>();
  nameInput(w, namePanel, {-40, -20}, &gm, "NickChange", 71);
  auto* nameClose = namePanel->addComponent<UI_NickChane>();
  modal(*namePanel, {560, 260}, 70,
        *button(w, "Close", namePanel, {0, -95}, {160, 44}, kClose, nameClose, "setDimiss", 71));
  namePanel->setActive(false);
  // The opener sits on the profile screen, not on the panel it opens, so it stays active while
  // that panel is hidden.
  auto* nameIcon = info->addComponent<UI_NameIcon>();
  nameIcon->NamePanel = namePanel;
  button(w, "Rename", info, {245, 205}, {150, 44},
         {"Rename", "이름 변경", "名前変更", "Renombrar", "เปลี่ยนชื่อ"}, nameIcon, "setActive", 56);

  // A nickname registered with the nickname service, for 500 gold.
  GameObject* nickPanel = panel(w, "NickChangePanel", info, {560, 260}, Color::hex(0x2a364d), 70);
  caption(w, nickPanel, {0, 90}, {520, 36}, 24,
          {"Register a new nickname", "새 닉네임 등록", "新しいニックネームを登録",
           "Registrar un apodo nuevo", "ลงทะเบียนชื่อเล่นใหม่"},
          71);
  GameObject* nickCost = node(w, "Cost", nickPanel, {0, 45});
  addSprite(*node(w, "GoldIcon", nickCost, {-76, 0}), sprite::Gold, {28, 28}, Color::white(), 71);
  // The fixed price is taken from NickButton's constant, so the label follows a change there and
  // needs no component to update it.
  addCaption(*nickCost, {120, 30}, 22, {eng::cat("x", NickButton::kChangeCost)}, 71, ui::Label::Align::Left);
  // One component handles both submitting and closing here, whereas the local rename submits to
  // the GameManager and closes through UI_NickChane.
  auto* change = nickPanel->addComponent<NickButton>();
  change->Nick = nickPanel;
  nameInput(w, nickPanel, {-40, -20}, change, "OnChanged", 71);
  modal(*nickPanel, {560, 260}, 70,
        *button(w, "Close", nickPanel, {0, -95}, {160, 44}, kClose, change, "dis", 71));
  nickPanel->setActive(false);
  // A second UI_NameIcon on the same object, holding the other panel. Each button is given its own
  // component pointer; a lookup by type could not tell the two apart.
  auto* nickIcon = info->addComponent<UI_NameIcon>();
  nickIcon->NamePanel = nickPanel;
  button(w, "Nickname", info, {245, 155}, {150, 44}, {"Nickname", "닉네임", "ニックネーム", "Apodo", "ชื่อเล่น"},
         nickIcon, "setActive", 56);

  // Hidden only once everything is wired; gm keeps the pointer, and the profile button reaches the
  // screen through gm's LoadMyinfo.
  info->setActive(false);
  gm.Myinfo = info;
  anchor(button(w, "ProfileButton", &menu, {145, 330}, {110, 44},
                {"Profile", "프로필", "プロフィール", "Perfil", "โปรไฟล์"}, &gm, "LoadMyinfo", 5)
             ->gameObject(),
         kTopBar);

  // ---- the exit panel ----
  GameObject* exit = panel(w, "ExitPanel", &root, {480, 220}, Color::hex(0x202a3c), 65);
  caption(w, exit, {0, 45}, {440, 40}, 26,
          {"Quit the game?", "게임을 종료할까요?", "ゲームを終了しますか?", "¿Salir del juego?",
           "ออกจากเกมหรือไม่?"},
          66);
  button(w, "Yes", exit, {-90, -50}, {150, 50}, {"Quit", "종료", "終了", "Salir", "ออก"}, &sm, "GameQuit",
         66);
  // The modal is given the cancel button, as the other panels give their close button; quitting
  // stays with the separate button that calls sm.
  modal(*exit, {480, 220}, 65,
        *button(w, "No", exit, {90, -50}, {150, 50}, {"Cancel", "취소", "キャンセル", "Cancelar", "ยกเลิก"},
                &gm, "CloseExit", 66));
  exit->setActive(false);
  gm.ExitPanel = exit;
}

}  // namespace scene
