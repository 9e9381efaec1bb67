// Scene data of the lobby: the character parts, and the connection and roster
// objects of the main scene (the login screen, the busy overlay, the nickname,
// server list and channel panels and their buttons; the roster and the menu's
// panels come from scene/roster.cpp and scene/menu_panels.cpp).
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/MenuPanels.h"
#include "lobby/CharacterManager.h"
#include "lobby/LoginManager.h"
#include "lobby/NickButton.h"
#include "lobby/ServerButtons.h"
#include "lobby/ServerManager.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "scene/core_names.h"
#include "scene/lobby_parts.h"
#include "scene/roster.h"
#include "scene/scene.h"
#include "scene/ui_build.h"

namespace scene {

namespace {

using namespace build;

const Texts kClose = {"Close", "닫기", "閉じる", "Cerrar", "ปิด"};

}  // namespace

void registerLobbyData() {
  registerPartTemplates();
  registerRosterData();
}

void buildLobbyObjects(eng::World& w) {
  eng::GameObject* root = w.findIncludingInactive("UI");
  eng::GameObject* menu = w.findIncludingInactive("Menu");
  eng::GameObject* gmObject = w.findIncludingInactive("GameManager");
  GameManager* gm = gmObject ? gmObject->getComponent<GameManager>() : nullptr;
  if (!root || !menu || !gm) {
    eng::logError("scene: the lobby needs the UI root, the menu panel and the game manager");
    return;
  }

  // The roster: started by the login (its start adds the starter character).
  auto* rosterObject = node(w, "CharacterManager", nullptr);
  rosterObject->setActive(false);
  auto* roster = rosterObject->addComponent<CharacterManager>();
  buildRosterObjects(w, *roster, *gm, *root, *menu);
  gm->CM = roster;

  // Idles for the program's lifetime; it survives the scene's reloads.
  node(w, "LoginManager", nullptr)->addComponent<LoginManager>();

  auto* smObject = node(w, "ServerManager", nullptr);
  auto* sm = smObject->addComponent<ServerManager>();
  sm->GameM = gmObject;
  sm->CharM = rosterObject;
  sm->GoldM = w.findIncludingInactive("GoldLabel");

  // The login screen, until the guest login has run.
  auto* login = panel(w, "LoginPanel", root, {1280, 720}, eng::Color::hex(0x141b29), 80);
  caption(w, login, {0, 40}, {800, 80}, 56, {"MAZE RACE"}, 81);
  caption(w, login, {0, -60}, {800, 40}, 26,
          {"Logging in...", "로그인 중...", "ログイン中...", "Iniciando sesión...", "กำลังเข้าสู่ระบบ..."}, 81);
  sm->LoginPanel = login;

  // The busy overlay (a nickname request, a connection).
  auto* loading = panel(w, "Loading", root, {1280, 720}, eng::Color(0, 0, 0, 0.55f), 90);
  caption(w, loading, {0, 0}, {400, 50}, 32,
          {"Loading...", "로딩 중...", "読み込み中...", "Cargando...", "กำลังโหลด..."}, 91);
  loading->setActive(false);
  sm->Loading = loading;

  // The first-nickname panel: its input registers the name (free).
  auto* nick = panel(w, "NickName", root, {560, 280}, eng::Color::hex(0x202a3c), 70);
  caption(
      w, nick, {0, 90}, {500, 40}, 26,
      {"Choose a nickname", "닉네임을 정하세요", "ニックネームを決めてください", "Elige un apodo", "ตั้งชื่อเล่น"},
      71);
  auto* register_ = nick->addComponent<NickButton>();
  register_->Nick = nick;
  ui::Input* nickField = input(w, nick, {-40, 10}, 12, 71, {300, 50});
  nickField->gameObject().addComponent<UI_Input>();
  nickField->onSubmit.push_back({register_, "OnClicked"});
  auto* nickSubmit = nick->addComponent<SubmitField>();
  nickSubmit->Field = nickField;
  button(w, "OK", nick, {160, 10}, {80, 50}, {"OK"}, nickSubmit, "Submit", 72);
  modal(*nick, {560, 280}, 70, *button(w, "Close", nick, {0, -90}, {160, 50}, kClose, register_, "dis", 72));
  nick->setActive(false);
  sm->NickName = nick;

  // The second login panel: a note on the server choice at the top of the
  // login view while the chosen server connects (it stays clear of the menu
  // that follows), shown by a server button and hidden 8 s later.
  auto* note = node(w, "LoginTPanel", root, {0, 250});
  addSprite(*note, sprite::Panel, {560, 50}, eng::Color(0, 0, 0, 0.55f), 3);
  caption(w, note, {0, 0}, {540, 40}, 20,
          {"The chosen server is used for this connection only", "선택한 서버는 이번 접속에만 사용됩니다",
           "選んだサーバーは今回の接続だけに使われます", "El servidor elegido se usa solo en esta conexión",
           "เซิร์ฟเวอร์ที่เลือกใช้สำหรับการเชื่อมต่อครั้งนี้เท่านั้น"},
          4);
  auto* noteView = note->addComponent<Server_ViewButton>();
  noteView->Panel = note;
  note->setActive(false);
  sm->LoginTPanel = note;

  // Server list: one button per server, opened from the menu.
  auto* servers = panel(w, "ServerList", root, {560, 480}, eng::Color::hex(0x202a3c), 60);
  auto* serverView = servers->addComponent<Server_ViewButton>();
  serverView->Panel = servers;
  for (int i = 0; i <= ServerManager::kOfflineServer; ++i) {
    eng::Vec2 at{i < 5 ? -130.0f : 130.0f, 160.0f - 75.0f * static_cast<float>(i % 5)};
    Texts label = i == 0 ? Texts{"Best Region", "최적 지역", "最適な地域", "Mejor región", "ภูมิภาคที่ดีที่สุด"}
                         : Texts{eng::cat("Server ", i)};
    auto* b = button(w, "Server", servers, at, {240, 60}, label, nullptr, "", 61);
    auto* choice = b->gameObject().addComponent<Button_Server>();
    choice->ServerInt = i;
    choice->SM = sm;
    b->onClick.push_back({choice, "OnClick"});
    b->onClick.push_back({noteView, "Onclick"});
    b->onClick.push_back({sm, "invokeLoginPanel"});
  }
  modal(*servers, {560, 480}, 60,
        *button(w, "Close", servers, {0, -215}, {160, 44}, kClose, serverView, "Onclickdiss", 61));
  servers->setActive(false);

  // Channel panel: a name and whether the channel's room is hidden.
  auto* channel = panel(w, "ChannelPanel", root, {560, 320}, eng::Color::hex(0x202a3c), 60);
  caption(w, channel, {0, 115}, {500, 40}, 26,
          {"Join a channel", "채널 입장", "チャンネルに入る", "Entrar en un canal", "เข้าช่อง"}, 61);
  auto* channelControls = channel->addComponent<UI_ChannelPanel>();
  channelControls->Panel = channel;
  // Room names travel in at most 64 bytes; 15 characters of up to 4 bytes fit.
  channelControls->Field = input(w, channel, {0, 50}, 15, 61);
  channelControls->Field->onSubmit.push_back({channelControls, "Submit"});
  auto* hidden = button(w, "Hidden", channel, {-90, -25}, {200, 50},
                        {"Hidden room", "비공개 방", "非公開ルーム", "Sala oculta", "ห้องซ่อน"},
                        channelControls, "Toggle", 61);
  auto* check = node(w, "Check", &hidden->gameObject(), {-80, 0});
  auto* mark = check->addComponent<ui::Sprite>();
  mark->sprite = sprite::Button;
  mark->size = {20, 20};
  mark->color = eng::Color::hex(0x86E57F);
  mark->depth = 63;
  channelControls->Check = check;
  button(w, "Join", channel, {130, -25}, {160, 50}, {"Join", "입장", "入る", "Entrar", "เข้า"},
         channelControls, "Join", 61);
  modal(*channel, {560, 320}, 60,
        *button(w, "Close", channel, {0, -110}, {160, 44}, kClose, gm, "CloseChannelPanel", 61));
  channel->setActive(false);
  gm->ChannelPanel = channel;

  // The menu's buttons, top right beside the options button.
  anchor(button(w, "ChannelButton", menu, {260, 330}, {110, 44},
                {"Channel", "채널", "チャンネル", "Canal", "ช่อง"}, gm, "OpenChannelPanel", 5)
             ->gameObject(),
         kTopBar);
  anchor(button(w, "ServerButton", menu, {375, 330}, {110, 44},
                {"Server", "서버", "サーバー", "Servidor", "เซิร์ฟเวอร์"}, serverView, "Onclick", 5)
             ->gameObject(),
         kTopBar);
  anchor(button(w, "QuitButton", menu, {490, 330}, {110, 44}, {"Quit", "종료", "終了", "Salir", "ออก"}, gm,
                "OpenExit", 5)
             ->gameObject(),
         kTopBar);

  buildMenuPanels(w, *gm, *sm, *root, *menu);
}

}  // namespace scene
