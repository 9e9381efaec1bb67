// The main scene (index 1): the game core's managers and its UI on a 1280 x 720
// virtual screen (origin at the centre, y up), then the other areas' objects.
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/Profile.h"
#include "core/SoundManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/player/Follow_Camera.h"
#include "match/player/HPManager.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "scene/core_names.h"
#include "scene/scene.h"
#include "scene/ui_build.h"

namespace scene {

namespace {

using build::anchor;
using build::kTextOutline;
using build::node;
using build::Texts;

// Sides of the window to keep by (see ui::Anchor).
constexpr eng::Vec2 kTop{0, 1}, kBottom{0, -1}, kTopLeft{-1, 1}, kTopRight{1, 1}, kBottomLeft{-1, -1},
    kLeft{-1, 0};

// The alerts and the count-down are drawn over every panel and popup, the busy
// overlay included, so that a refusal shows while the panel that caused it is open.
constexpr int kAlertDepth = 1000;

ui::Label* addLabel(eng::GameObject& o, eng::Vec2 size, float fontSize, const std::string& text = "",
                    ui::Label::Align align = ui::Label::Align::Center, int depth = 10) {
  auto* l = o.addComponent<ui::Label>();
  l->size = size;
  l->fontSize = fontSize;
  l->align = align;
  l->depth = depth;
  l->setText(text);
  return l;
}

using build::addSprite;

// A button: a picture, a touch area, a label (translated by its own texts when
// more than one is given) and one handler.
ui::Button* addButton(eng::World& w, const char* name, eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size,
                      const Texts& texts, eng::Component* target, const char* method, int depth = 5) {
  return build::button(w, name, parent, pos, size, texts, target, method, depth);
}

// Every button of the scene plays a click: the clip of the closing kind for
// what closes a popup (its close button, a tap outside it, the Back key),
// the plain one for the others. Buttons that play a sound of their own are
// left alone.
void bindButtonSounds(eng::GameObject& root, SoundManager& sound) {
  std::vector<ui::Popup*> popups = root.getComponentsInChildren<ui::Popup>(true);
  auto closes = [&](const ui::Button& b) {
    for (ui::Popup* p : popups)
      for (const ui::Binding& d : p->onDismiss)
        for (const ui::Binding& c : b.onClick)
          if (c.target == d.target && c.method == d.method) return true;
    return false;
  };
  auto playsItsOwn = [&](const std::vector<ui::Binding>& bindings) {
    for (const ui::Binding& c : bindings)
      if (c.target.get() == &sound) return true;
    return false;
  };
  for (ui::Button* b : root.getComponentsInChildren<ui::Button>(true)) {
    if (playsItsOwn(b->onClick)) continue;
    const char* clip = closes(*b) ? "ButtonAudio2" : "ButtonAudio";
    b->onClick.insert(b->onClick.begin(), ui::Binding{&sound, clip});
  }
  for (ui::Popup* p : popups)
    if (!playsItsOwn(p->onDismiss))
      p->onDismiss.insert(p->onDismiss.begin(), ui::Binding{&sound, "ButtonAudio2"});
}

// Puts a label at one place with one box while a panel is shown, at another
// while it is not: the alerts stand under the followed player in the race and
// clear of the roster in the menu.
class PlaceByPanel : public eng::Component {
 public:
  eng::Ref<eng::GameObject> panel;
  eng::Vec2 shownAt, shownSize, otherAt, otherSize;
  bool wrapWhenShown = false;  // the box while the panel is shown has room for lines
  void onUpdate() override {
    const bool shown = panel && panel->activeInHierarchy();
    const eng::Vec2 at = shown ? shownAt : otherAt;
    transform().setLocalPosition({at.x, at.y, 0});
    if (auto* label = getComponent<ui::Label>()) {
      label->size = shown ? shownSize : otherSize;
      label->singleLine = !(shown && wrapWhenShown);
    }
  }
};

UI_AlertText* addAlert(eng::World& w, const char* name, eng::GameObject* parent, eng::Vec2 pos,
                       bool alertSound, eng::GameObject* menu, eng::Vec2 inMenu, eng::Vec2 menuSize) {
  auto* o = node(w, name, parent, pos);
  auto* label = addLabel(*o, {720, 40}, 28, "", ui::Label::Align::Center, kAlertDepth);
  label->outline = kTextOutline;
  label->singleLine = true;
  auto* place = o->addComponent<PlaceByPanel>();
  place->panel = menu;
  place->shownAt = inMenu;
  place->shownSize = menuSize;
  place->otherAt = pos;
  place->otherSize = {720, 40};
  place->wrapWhenShown = menuSize.y > 50;
  auto* a = o->addComponent<UI_AlertText>();
  a->AlertSound = alertSound;
  a->AC = eng::AudioClips::find(clip::Alert);
  a->AC2 = eng::AudioClips::find(clip::Alert2);
  return a;
}

}  // namespace

void buildMainScene(eng::World& w) {
  // ---- managers ----
  node(w, "PrefsManager", nullptr)->addComponent<PrefsManager>();
  auto* lang = node(w, "LangManager", nullptr)->addComponent<LangManager>();

  auto* soundObject = node(w, "SoundManager", nullptr);
  auto* sound = soundObject->addComponent<SoundManager>();
  soundObject->addComponent<eng::AudioSource>();  // the pool starts with two sources
  soundObject->addComponent<eng::AudioSource>();
  sound->MusicMenu = eng::AudioClips::find(clip::MusicMenu);
  sound->Music1 = eng::AudioClips::find(clip::Music1);
  sound->Music2 = eng::AudioClips::find(clip::Music2);
  sound->Music3 = eng::AudioClips::find(clip::Music3);
  sound->Music4 = eng::AudioClips::find(clip::Music4);
  sound->MusicEnd = eng::AudioClips::find(clip::MusicEnd);
  sound->Level = eng::AudioClips::find(clip::LevelUp);
  sound->ButtonSound = eng::AudioClips::find(clip::Button);
  sound->ButtonSound2 = eng::AudioClips::find(clip::Button2);
  sound->SkillButton = eng::AudioClips::find(clip::SkillButton);
  sound->Pick = eng::AudioClips::find(clip::Pick);
  sound->Chat = eng::AudioClips::find(clip::Chat);
  sound->Grade = eng::AudioClips::find(clip::Grade);
  sound->GradeFail = eng::AudioClips::find(clip::GradeFail);
  sound->GradeSucess = eng::AudioClips::find(clip::GradeSuccess);

  // One music source, seen by the sound manager's volume and played by the
  // game manager's music choice.
  auto* music = node(w, "Music", nullptr)->addComponent<eng::AudioSource>();
  music->loop = true;
  sound->Music = music;

  auto* listener = node(w, "AudioListener", nullptr);
  listener->addComponent<eng::AudioListener>();
  auto* players = node(w, "PlayerManager", nullptr);
  auto* coinPool = node(w, "Gold2", nullptr);

  auto* cameraObject = w.createObject("Main Camera");
  cameraObject->setTag("MainCamera");
  cameraObject->transform().setPosition({2.5f, 4.5f, -5.5f});
  cameraObject->transform().setEulerAngles({66, 0, 0});
  // A narrow lens: figures near the edges of the view stand upright, and the
  // wall behind the player stays out of the lower part of the picture.
  cameraObject->addComponent<eng::Camera>()->fieldOfView = 50;
  auto* follow = cameraObject->addComponent<Follow_Camera>();
  follow->aListener = listener;
  follow->PM = players;

  // Activated by the login, once the per-player storage keys are in place.
  auto* gmObject = node(w, "GameManager", nullptr);
  gmObject->setActive(false);
  auto* gm = gmObject->addComponent<GameManager>();
  gm->PM = players;
  gm->Gold2 = coinPool;
  gm->AS = music;
  gm->FC = follow;

  // ---- UI ----
  auto* root = node(w, "UI", nullptr);
  root->addComponent<ui::Root>();

  // Profile, top left: gold, level and exp bar, key icon.
  // The coin stands left of the label's box, clear of its text.
  auto* goldObject = node(w, "GoldLabel", root, {-540, 330});
  anchor(*goldObject, kTopLeft);
  addSprite(*node(w, "GoldIcon", goldObject, {-78, 0}), sprite::Gold, {32, 32}, eng::Color::white(), 10);
  addLabel(*goldObject, {120, 32}, 24, "x 0", ui::Label::Align::Left, 10)->outline = kTextOutline;
  gm->GoldM = goldObject->addComponent<GoldManager>();
  goldObject->setActive(false);  // activated by the login

  auto* levelObject = node(w, "LevelBar", root, {-500, 290});
  anchor(*levelObject, kTopLeft);
  auto* bar = levelObject->addComponent<ui::Slider>();
  bar->size = {220, 18};
  bar->color = eng::Color::hex(0x5CD1E5);
  bar->depth = 9;
  auto* levelSlider = levelObject->addComponent<Level_Slider>();
  levelSlider->UL = addLabel(*node(w, "LevelLabel", levelObject), {220, 24}, 20, "Level.1");
  levelSlider->UL->outline = kTextOutline;
  gm->LS = levelSlider;

  auto* keyObject = node(w, "KeyIcon", root, {-600, 250});
  anchor(*keyObject, kTopLeft);
  auto* keyManager = keyObject->addComponent<KeyManager>();
  auto* keySprite = node(w, "Key", keyObject);
  addSprite(*keySprite, sprite::Key, {40, 40}, eng::Color::hex(0xFFE400), 10);
  keySprite->setActive(false);
  keyManager->Key = keySprite;
  gm->KM = keyManager;

  // The four panels that the views show and hide; the login view hides all.
  auto* menu = node(w, "Menu", root);
  auto* game = node(w, "Game", root);
  auto* gamePad = node(w, "GamePad", root, {-480, -230});
  anchor(*gamePad, kBottomLeft);
  auto* info = node(w, "Info", root);
  for (auto* panel : {menu, game, gamePad, info}) panel->setActive(false);

  // A tap on the level bar tells what the level is worth (the info line); it
  // belongs to the views after the login, when the level is loaded.
  auto* levelInfo = node(w, "LevelInfoButton", info, {-500, 290});
  levelInfo->addComponent<ui::TouchArea>()->size = {240, 40};
  auto* levelButton = levelInfo->addComponent<ui::Button>();
  levelButton->size = {240, 40};
  levelButton->depth = 9;
  levelButton->onClick.push_back({gm, "LevelInfo"});

  // Menu: the ad buttons.
  auto* chance = addButton(w, "ChanceButton", menu, {470, -230}, {260, 80}, {""}, gm, "ShowGoldAd");
  gm->ChanceButton = &chance->gameObject();
  gm->ADLabel = chance->gameObject().getComponent<ui::Label>();
  gm->ChanceButton->setActive(false);  // shown by the menu's ad check once an ad is ready
  addButton(w, "StageAdButton", menu, {470, -320}, {260, 70},
            {"Start at stage 4\n(watch AD)", "광고 보고\n4스테이지부터 시작", "広告を見て\nステージ4から開始",
             "Empezar en la etapa 4\n(ver anuncio)", "ชมโฆษณา\nเริ่มที่ด่าน 4"},
            gm, "ShowStageAd");

  // Game: hearts, play time, skill and item grids.
  auto* hearts = node(w, "Hearts", game, {-600, 200});
  anchor(*hearts, kTopLeft);
  auto* hp = hearts->addComponent<HPManager>();
  for (int i = 0; i < 5; ++i) {
    auto* full = node(w, "Heart", hearts, {i * 40.0f, 0});
    addSprite(*full, sprite::HeartFull, {36, 36}, eng::Color::hex(0xE84A5F), 11);
    auto* empty = node(w, "HeartEmpty", hearts, {i * 40.0f, 0});
    addSprite(*empty, sprite::HeartEmpty, {36, 36}, eng::Color::hex(0x55555f), 11);
    hp->HP[i] = full;
    hp->HP[5 + i] = empty;
  }
  hp->MaxSetting();
  gm->HM = hp;

  auto* playTimeObject = node(w, "PlayTime", game, {0, 335});
  anchor(*playTimeObject, kTop);
  auto* playTime = addLabel(*playTimeObject, {200, 36}, 28, "0");
  playTime->outline = kTextOutline;
  // The skill rows: the skill catalogue places their icons itself (active
  // buttons leftwards from the row's origin, item buttons after them in the
  // same line, passive icons rightwards), so they are plain objects.
  gm->SkillGrid = node(w, "SkillGrid", game, {300, -260});
  gm->ItemGrid = node(w, "ItemGrid", game, {300, -260});
  gm->SkillGridPassive = node(w, "SkillGridPassive", game, {-600, 150});
  anchor(*gm->SkillGrid, kBottom);
  anchor(*gm->ItemGrid, kBottom);
  anchor(*gm->SkillGridPassive, kTopLeft);

  // Info: rank board, info line, chat list; the options button. The panel
  // shows over the menu and over the game, so its places suit both: the rank
  // board (centred on its box, sixteen lines at most) fills the right column
  // between the top buttons and the start buttons, the chat list sits on the
  // left between the hearts and the joystick, the info line along the bottom.
  // Both stand on the 3D view: outlined. A taller window gives the board
  // its extra room (its foot stays over the start buttons).
  auto* rankObject = node(w, "RankList", info, {460, 154});
  anchor(*rankObject, {1, 0.5f}, {0, 0.5f});
  gm->RankList = addLabel(*rankObject, {340, 304}, 15, "", ui::Label::Align::Left, 10);
  gm->RankList->outline = kTextOutline;
  auto* infoLine = node(w, "InfoLine", info, {-195, -346});
  anchor(*infoLine, kBottomLeft);
  gm->InfoText = addLabel(*infoLine, {870, 26}, 16, "", ui::Label::Align::Left, 10);
  gm->InfoText->outline = kTextOutline;
  gm->InfoText->singleLine = true;

  auto* chatGrid = node(w, "ChatGrid", info, {-480, 15});
  anchor(*chatGrid, kLeft);
  addSprite(*chatGrid, sprite::Panel, {300, 180}, eng::Color(0, 0, 0, 0.35f), 1);
  auto* chatObject = node(w, "ChatList", info, {-480, 15});
  anchor(*chatObject, kLeft);
  auto* chat = chatObject->addComponent<ui::TextList>();
  chat->size = {290, 170};
  chat->maxLines = 30;
  chat->depth = 2;
  chat->outline = kTextOutline;
  gm->ChatList = chat;

  auto* optionObject = node(w, "OptionButton", info);
  auto* options = optionObject->addComponent<UI_OptionButton>();
  anchor(addButton(w, "Open", optionObject, {590, 330}, {90, 44},
                   {"Option", "옵션", "オプション", "Opción", "ตัวเลือก"}, options, "Open")
             ->gameObject(),
         kTopRight);
  auto* chatOpen = addButton(w, "ChatOpen", info, {-590, -60}, {90, 40},
                             {"Chat", "채팅", "チャット", "Chat", "แชท"}, options, "COpen");
  anchor(chatOpen->gameObject(), kLeft);
  // The close tab sits on the frame's top edge, over no line of the list.
  addButton(w, "ChatClose", chatGrid, {130, 105}, {40, 30}, {"X"}, options, "CClose");
  options->ChatList = chatObject;
  options->ChatGrid = chatGrid;
  options->OpenButton = &chatOpen->gameObject();

  // Options popup: volumes, languages, logout. Its content is drawn (and
  // touched) over its picture.
  constexpr int kPop = 50;
  auto* pop = build::panel(w, "Options", root, {640, 440}, eng::Color::hex(0x202a3c), kPop);
  auto addVolume = [&](const char* name, float y, bool isMusic, const Texts& caption) {
    auto* captionObject = node(w, "Caption", pop, {-200, y});
    addLabel(*captionObject, {160, 30}, 22, caption[0], ui::Label::Align::Left, kPop + 2);
    captionObject->addComponent<LangLabel>()->lang = caption;
    auto* o = node(w, name, pop, {60, y});
    auto* s = o->addComponent<ui::Slider>();
    s->size = {320, 24};
    s->depth = kPop + 2;
    s->onChange.push_back({sound, isMusic ? "setMusicVolume" : "setSoundVolume"});
    o->addComponent<ui::TouchArea>()->size = {320, 36};
    auto* slider = o->addComponent<UI_SoundSlider>();
    slider->Music = isMusic;
    slider->US = s;
  };
  addVolume("SoundSlider", 140, false, {"Sound", "사운드", "サウンド", "Sonido", "เสียง"});
  addVolume("MusicSlider", 70, true, {"Music", "음악", "音楽", "Música", "เพลง"});
  const char* languages[] = {"English", "한국어", "日本語", "Español", "ภาษาไทย"};
  const char* handlers[] = {"LangChangeUS", "LangChangeKR", "LangChangeJP", "LangChangeSP", "LangChangeTH"};
  for (int i = 0; i < 5; ++i)
    addButton(w, "Language", pop, {-240.0f + 120.0f * i, -30}, {110, 50}, {languages[i]}, lang, handlers[i],
              kPop + 2);
  addButton(w, "Logout", pop, {-110, -150}, {180, 56},
            {"Logout", "로그아웃", "ログアウト", "Cerrar sesión", "ออกจากระบบ"}, options, "Logout", kPop + 2);
  auto* close = addButton(w, "Close", pop, {110, -150}, {180, 56},
                          {"Close", "닫기", "閉じる", "Cerrar", "ปิด"}, options, "Close", kPop + 2);
  build::modal(*pop, {640, 440}, kPop, *close);
  options->Pop = pop;
  pop->setActive(false);

  // The alert labels and the count-down, above every panel.
  auto* viewObject = node(w, "ViewManager", nullptr);
  auto* views = viewObject->addComponent<ViewManager>();
  // The camera keeps the followed player at the screen's centre, with its name
  // and chat bubble above it: in the race the alerts stack under its feet,
  // down to the skill row. In the menu they take the free strips above and
  // under the roster and the left column between the level bar and the chat.
  views->AlertText = addAlert(w, "AlertText", root, {0, -100}, true, menu, {-25, 286}, {600, 40});
  views->AlertText2 = addAlert(w, "AlertText2", root, {0, -142}, false, menu, {0, -312}, {660, 40});
  views->InfoText = addAlert(w, "InfoText", root, {0, -185}, true, menu, {-480, 200}, {300, 76});
  auto* countObject = node(w, "CountText", root, {0, 260});
  anchor(*countObject, kTop);
  addLabel(*countObject, {200, 70}, 60, "", ui::Label::Align::Center, kAlertDepth)->outline = kTextOutline;
  auto* count = countObject->addComponent<UI_CountText>();
  count->AC = eng::AudioClips::find(clip::CountTick);
  views->CountText = count;
  views->GameTimeText = playTime;
  views->Menu = menu;
  views->Game = game;
  views->GamePad = gamePad;
  views->Info = info;
  for (int i = 0; i <= 8; ++i) views->SS.push_back(sprite::BadgePrefix + std::to_string(i));

  buildMazeObjects(w);
  buildLobbyObjects(w);
  buildPlayerObjects(w);
  buildSkillObjects(w);
  bindButtonSounds(*root, *sound);
}

}  // namespace scene
