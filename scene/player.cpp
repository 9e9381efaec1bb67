// Scene data of the player object: the "Player/Player" template, the grade
// badges "Player/Grade/0".."8", the player's clips, and the main scene's player
// objects ("PlayerSkill", "JoystickConnecter", the joystick and the chat input
// of the game view, the give-up control, the menu's start buttons).
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "lobby/Skinparts.h"
#include "match/player/ChatText.h"
#include "match/player/JoystickConnecter.h"
#include "match/player/NameViewCamera.h"
#include "match/player/Player_Animation.h"
#include "match/player/Player_Controller.h"
#include "match/player/Player_Position.h"
#include "platform/engine/engine.h"
#include "platform/input/joystick.h"
#include "platform/net/net.h"
#include "platform/ui/ui.h"
#include "scene/object_build.h"
#include "scene/scene.h"

namespace scene {

namespace {

using build::addText;
using build::child;
using eng::Color;
using eng::GameObject;
using eng::Vec3;

constexpr const char* kHitClip = "PlayerHit";
constexpr const char* kDieClip = "PlayerDie";
constexpr const char* kStepClip = "Footstep";

// The player's size in the maze: the rig is about one unit tall.
constexpr float kPlayerScale = 1.5f;

// Heights over the feet, in the player's units: where the controller puts the
// name label, and where the name is shown; the size of a line of it.
constexpr float kNameAnchor = 0.9f;
constexpr float kNameCentre = 1.55f;
constexpr float kNameSize = 0.04f;

// Grade badge colours, from the plain grade 0 to the golden grade 8.
const uint32_t kGradeColor[9] = {0x9AA5B1, 0x7FB77E, 0x4FA3D1, 0x3A6FD8, 0x8E5BD8,
                                 0xD85BB5, 0xE0593B, 0xF2A541, 0xFFD700};

void buildPlayer(GameObject& root) {
  root.setTag("Player");
  root.transform().setLocalScale({kPlayerScale, kPlayerScale, kPlayerScale});

  auto* view = root.addComponent<net::NetworkView>();
  auto* cc = root.addComponent<eng::CharacterController>();
  cc->radius = 0.18f;
  cc->height = 0.9f;
  cc->center = {0, 0.45f, 0};
  auto* ani = root.addComponent<eng::Animator>();
  ani->controller = playerAnimations();
  ani->setBool("Alive", true);
  auto* pc = root.addComponent<Player_Controller>();
  auto* position = root.addComponent<tarvolune::Player_Position>();
  position->PC = pc;
  view->observed = position;
  auto* animation = root.addComponent<Player_Animation>();
  animation->PC = pc;
  animation->ani = ani;
  pc->cc = cc;
  pc->ani = ani;
  pc->pv = view;

  // Hit and death sounds, and the footsteps.
  auto* voice = root.addComponent<eng::AudioSource>();
  auto* steps = root.addComponent<eng::AudioSource>();
  steps->clip = eng::AudioClips::find(kStepClip);
  steps->volume = 0.6f;
  pc->AS = voice;
  pc->AS2 = steps;
  pc->aHit = eng::AudioClips::find(kHitClip);
  pc->aDie = eng::AudioClips::find(kDieClip);

  GameObject* model = &child(root, "Model");
  pc->sp = buildSkinRig(*model);

  auto* particles = child(root, "HitParticle", {0, 0.5f, 0}).addComponent<eng::ParticleSystem>();
  particles->duration = 0.4f;
  particles->color = Color::hex(0xFF5A5A);
  particles->size = 0.08f;
  particles->rate = 60;
  pc->Particle = particles;

  // The name label. The controller keeps its first text at kNameAnchor over
  // the feet, which is the figure's face: that text stays unseen and marks the
  // place, and the second one shows the name above the head (the hair, hats
  // and halos end below kNameCentre - 0.18), with a shadow that repeats it.
  // The anchor keeps one world rotation, so the offsets below are in its
  // (camera-facing) axes: straight up to the shown name, the rating badge left
  // of its "Lv." line (the axes face the camera, so the label's +x is the
  // screen's left).
  GameObject* anchor = &child(root, "NameLabel", {0, kNameAnchor, 0});
  const eng::Quat facing = anchor->addComponent<NameViewCamera>()->r.conjugate();
  pc->TM = addText(*anchor, kNameSize, Color(1, 1, 1, 0));
  GameObject* name = &child(*anchor, "NameText", facing * Vec3{0, kNameCentre - kNameAnchor, 0});
  pc->TM2 = addText(*name, kNameSize, Color::white());

  // Sized for the renderer's height of a name line at the usual camera.
  auto* badge = child(*name, "RatingBadge", {0.15f, 0.05f, 0}).addComponent<eng::SpriteRenderer>();
  badge->size = {0.1f, 0.1f};
  pc->TM3 = badge;

  GameObject* bubble = &child(root, "ChatBubble", {0, kNameCentre + 0.42f, 0});
  bubble->addComponent<NameViewCamera>();
  addText(*bubble, kNameSize, Color::white());
  pc->CT = bubble->addComponent<ChatText>();
}

// A ring at the player's feet in the grade's colour; grades 4 and up carry a
// gem over it, grade 8 a second one.
void buildGradeBadge(GameObject& root, int grade) {
  const Color c = Color::hex(kGradeColor[grade]);
  auto* ring = root.addComponent<eng::MeshRenderer>();
  ring->shape = eng::MeshShape::Torus;
  ring->size = {0.9f, 0.08f, 0.9f};
  ring->color = c;
  if (grade >= 4) {
    auto* gem = child(root, "Gem", {0, 0.12f, -0.45f}).addComponent<eng::MeshRenderer>();
    gem->shape = eng::MeshShape::Diamond;
    gem->size = {0.12f, 0.16f, 0.12f};
    gem->color = c;
  }
  if (grade >= 8) {
    auto* gem = child(root, "Gem2", {0, 0.12f, 0.45f}).addComponent<eng::MeshRenderer>();
    gem->shape = eng::MeshShape::Diamond;
    gem->size = {0.12f, 0.16f, 0.12f};
    gem->color = c;
  }
}

GameObject* uiNode(eng::World& w, const char* name, GameObject* parent, eng::Vec2 pos) {
  auto* o = w.createObject(name, parent ? &parent->transform() : nullptr);
  o->transform().setLocalPosition({pos.x, pos.y, 0});
  return o;
}

// A menu button: picture, touch area, one handler and its caption in the five languages.
ui::Button* menuButton(eng::World& w, const char* name, GameObject* parent, eng::Vec2 pos, eng::Vec2 size,
                       std::vector<std::string> texts, eng::Component* target, const char* method) {
  GameObject* o = uiNode(w, name, parent, pos);
  auto* back = o->addComponent<ui::Sprite>();
  back->sprite = "Button";
  back->size = size;
  back->color = Color::hex(0x2f7d4f);
  back->depth = 5;
  o->addComponent<ui::TouchArea>()->size = size;
  auto* button = o->addComponent<ui::Button>();
  button->size = size;
  button->depth = 5;
  button->onClick.push_back({target, method});
  auto* caption = o->addComponent<ui::Label>();
  caption->size = size;
  caption->fontSize = 26;
  caption->depth = 6;
  caption->setText(texts.front());
  o->addComponent<LangLabel>()->lang = std::move(texts);
  return button;
}

}  // namespace

void registerPlayerData() {
  eng::AudioClips::add(kHitClip, 0.35f);
  eng::AudioClips::add(kDieClip, 1.0f);
  eng::AudioClips::add(kStepClip, 0.3f);
  eng::Templates::add("Player/Player", buildPlayer);
  for (int g = 0; g <= Player_Controller::kMaxGrade; ++g)
    eng::Templates::add("Player/Grade/" + std::to_string(g),
                        [g](GameObject& root) { buildGradeBadge(root, g); });
}

void buildPlayerObjects(eng::World& w) {
  if (!w.findIncludingInactive("PlayerSkill")) w.createObject("PlayerSkill");
  auto* bridge = w.createObject("JoystickConnecter")->addComponent<JoystickConnecter>();

  // The joystick of the game pad panel.
  if (GameObject* pad = w.findIncludingInactive("GamePad")) {
    GameObject* stick = uiNode(w, "Joystick", pad, {0, 0});
    auto* joystick = stick->addComponent<input::Joystick>();  // draws its own base and knob
    joystick->color = Color(1, 1, 1, 0.6f);
    joystick->depth = 21;
    joystick->onMove.push_back({bridge, "Move"});
    joystick->onMoveEnd.push_back({bridge, "MoveEnd"});
  } else {
    eng::logWarning("scene: no GamePad panel for the joystick");
  }

  // The menu's start buttons: the free start and the paid respawn at the last gate.
  GameObject* gmObject = w.findIncludingInactive("GameManager");
  GameManager* gm = gmObject ? gmObject->getComponent<GameManager>() : nullptr;
  if (GameObject* menu = w.findIncludingInactive("Menu"); menu && gm) {
    menuButton(w, "StartButton", menu, {470, -40}, {260, 80}, {"Start", "시작", "スタート", "Empezar", "เริ่ม"},
               gm, "EndSButton");
    menuButton(
        w, "ContinueButton", menu, {470, -135}, {260, 80},
        {"Continue (gold)", "이어하기 (골드)", "コンティニュー (ゴールド)", "Continuar (oro)", "เล่นต่อ (ทอง)"},
        gm, "StartButtonSave");
  } else {
    eng::logWarning("scene: no menu panel or game manager for the start buttons");
  }

  // The chat input and the give-up control of the game view.
  if (GameObject* game = w.findIncludingInactive("Game")) {
    // Bottom right of the info line, under the skill row.
    GameObject* chat = uiNode(w, "ChatInput", game, {440, -335});
    chat->addComponent<ui::Anchor>()->side = {0, -1};
    auto* back = chat->addComponent<ui::Sprite>();
    back->sprite = "Panel";
    back->size = {380, 40};
    back->color = Color(0, 0, 0, 0.45f);
    back->depth = 20;
    chat->addComponent<ui::TouchArea>()->size = {380, 40};
    auto* label = chat->addComponent<ui::Label>();
    label->size = {360, 36};
    label->fontSize = 20;
    label->align = ui::Label::Align::Left;
    label->singleLine = true;
    label->depth = 21;
    auto* input = chat->addComponent<ui::Input>();
    input->size = {380, 40};
    input->characterLimit = 40;
    input->clearOnSubmit = true;
    input->fontSize = 20;
    input->depth = 21;
    input->onSubmit.push_back({bridge, "ChatSend"});

    // Beside the options button, clear of the rank board under both.
    GameObject* giveUp = uiNode(w, "GiveUp", game, {490, 330});
    giveUp->addComponent<ui::Anchor>()->side = {1, 1};
    auto* giveUpBack = giveUp->addComponent<ui::Sprite>();
    giveUpBack->sprite = "Button";
    giveUpBack->size = {90, 40};
    giveUpBack->color = Color::hex(0x6b2a2a);
    giveUpBack->depth = 20;
    giveUp->addComponent<ui::TouchArea>()->size = {90, 40};
    auto* button = giveUp->addComponent<ui::Button>();
    button->size = {90, 40};
    button->depth = 20;
    button->onClick.push_back({bridge, "Dead"});
    auto* caption = giveUp->addComponent<ui::Label>();
    caption->size = {90, 40};
    caption->fontSize = 20;
    caption->depth = 21;
    caption->setText("X");
  } else {
    eng::logWarning("scene: no Game panel for the chat input");
  }
}

}  // namespace scene
