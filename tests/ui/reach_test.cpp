// Every control of the main scene, in every view a person can get to, answers a
// touch at its centre pixel, and each of its handlers is there to run.
//
// The walk is the test's input: from a fresh start (a returning player in the
// menu, and a first start with the nickname popup) it taps each control it can
// reach, through the input layer as a finger would, and every tap that shows a
// popup, switches the view or brings a control into reach leads to a view that
// is walked in turn. In each view every button, input, slider, joystick and
// roster card that is not under a popup's backdrop is reached by a touch at its
// centre, and nothing under the backdrop is; every popup shown closes again
// through its own close button, a tap outside it and the Back key; the alerts
// are drawn over everything. At the end, every handler the game's rules bind in
// the scene has been met on a control a person reached.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/MenuPanels.h"
#include "core/Profile.h"
#include "core/SoundManager.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/NickButton.h"
#include "lobby/ServerButtons.h"
#include "lobby/ServerManager.h"
#include "lobby/Trigger_CharSelect.h"
#include "match/player/JoystickConnecter.h"
#include "platform/input/joystick.h"
#include "platform/net/client.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"
#include "tests/support/game_fixture.h"

namespace {

using eng::GameObject;
using eng::TouchPhase;

constexpr const char* kGuest = "P13579";
constexpr int kSettleFrames = 5;       // after each tap of a walk
constexpr float kStartSeconds = 1.5f;  // in the room, before the first tap

// An object's place in the hierarchy, with the index among same-named
// siblings: "UI/Options/Language#3".
std::string pathOf(const GameObject& o) {
  std::string path;
  for (const eng::Transform* t = &o.transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    const std::vector<GameObject*>& roots = eng::World::current().roots();
    std::vector<const GameObject*> siblings;
    if (t->parent())
      for (const eng::Transform* s : t->parent()->children()) siblings.push_back(&s->gameObject());
    else
      siblings.assign(roots.begin(), roots.end());
    int index = 0;
    for (const GameObject* s : siblings) {
      if (s == &g) break;
      index += s->name() == g.name();
    }
    std::string part = index ? eng::cat(g.name(), "#", index) : g.name();
    path = path.empty() ? part : part + "/" + path;
  }
  return path;
}

GameObject* findPath(const std::string& path) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= path.size();) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  std::vector<GameObject*> level(eng::World::current().roots().begin(), eng::World::current().roots().end());
  GameObject* found = nullptr;
  for (const std::string& part : parts) {
    size_t hash = part.find('#');
    std::string name = part.substr(0, hash);
    int index = hash == std::string::npos ? 0 : std::stoi(part.substr(hash + 1));
    found = nullptr;
    for (GameObject* o : level)
      if (o->name() == name && index-- == 0) {
        found = o;
        break;
      }
    if (!found) return nullptr;
    level.clear();
    for (eng::Transform* c : found->transform().children()) level.push_back(&c->gameObject());
  }
  return found;
}

// What a person can touch: buttons, inputs, sliders, joysticks, and the items of
// a list that brings a tapped item into view.
bool isControl(GameObject& o) {
  auto* area = o.getComponent<ui::TouchArea>();
  if (!area || !area->enabled()) return false;
  for (ui::Widget* w : o.getComponents<ui::Widget>()) {
    if (!w->enabled()) continue;
    if (dynamic_cast<ui::Button*>(w) || dynamic_cast<ui::Input*>(w) || dynamic_cast<ui::Slider*>(w) ||
        dynamic_cast<input::Joystick*>(w))
      return true;
  }
  const eng::Transform* up = o.transform().parent();
  auto* list = up ? o.getComponentInParent<ui::ScrollPanel>() : nullptr;
  return list && list->centreOnTap && &list->gameObject() != &o;
}

// Every binding a control or popup carries, with the argument type its
// handler must take.
struct Bound {
  const ui::Binding* binding;
  eng::ValueType arg;
};
std::vector<Bound> bindingsOf(GameObject& o) {
  std::vector<Bound> out;
  auto add = [&](const std::vector<ui::Binding>& list, eng::ValueType arg) {
    for (const ui::Binding& b : list) out.push_back({&b, arg});
  };
  for (ui::Widget* w : o.getComponents<ui::Widget>()) {
    if (auto* b = dynamic_cast<ui::Button*>(w)) add(b->onClick, eng::ValueType::None);
    if (auto* s = dynamic_cast<ui::Slider*>(w)) add(s->onChange, eng::ValueType::Float);
    if (auto* i = dynamic_cast<ui::Input*>(w)) add(i->onSubmit, eng::ValueType::String);
    if (auto* p = dynamic_cast<ui::Popup*>(w)) add(p->onDismiss, eng::ValueType::None);
    if (auto* j = dynamic_cast<input::Joystick*>(w)) {
      add(j->onMove, eng::ValueType::Vec2);
      add(j->onMoveEnd, eng::ValueType::None);
    }
  }
  return out;
}

// A handler the game's rules say a control of the scene calls.
struct Handler {
  const char* owner;
  std::function<bool(const eng::Component*)> is;
  const char* method;
};
template <class T>
Handler on(const char* owner, const char* method) {
  return {owner, [](const eng::Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, method};
}
const std::vector<Handler>& boundByTheRules() {
  static const std::vector<Handler> list = {
      on<GameManager>("GameManager", "OpenChannelPanel"),
      on<GameManager>("GameManager", "CloseChannelPanel"),
      on<GameManager>("GameManager", "OpenGradePanel"),
      on<GameManager>("GameManager", "CloseGradePanel"),
      on<GameManager>("GameManager", "OpenExit"),
      on<GameManager>("GameManager", "CloseExit"),
      on<GameManager>("GameManager", "LoadMyinfo"),
      on<GameManager>("GameManager", "CloseMyinfo"),
      on<GameManager>("GameManager", "OpenChar"),
      on<GameManager>("GameManager", "LevelInfo"),
      on<GameManager>("GameManager", "NickChange"),
      on<GameManager>("GameManager", "EndSButton"),
      on<GameManager>("GameManager", "StartButtonSave"),
      on<GameManager>("GameManager", "ShowGoldAd"),
      on<GameManager>("GameManager", "ShowStageAd"),
      on<UI_NameIcon>("UI_NameIcon", "setActive"),
      on<UI_NickChane>("UI_NickChane", "setDimiss"),
      on<LangManager>("LangManager", "LangChangeUS"),
      on<LangManager>("LangManager", "LangChangeKR"),
      on<LangManager>("LangManager", "LangChangeJP"),
      on<LangManager>("LangManager", "LangChangeSP"),
      on<LangManager>("LangManager", "LangChangeTH"),
      on<SoundManager>("SoundManager", "ButtonAudio"),
      on<SoundManager>("SoundManager", "ButtonAudio2"),
      on<SoundManager>("SoundManager", "setSoundVolume"),
      on<SoundManager>("SoundManager", "setMusicVolume"),
      on<UI_OptionButton>("UI_OptionButton", "Open"),
      on<UI_OptionButton>("UI_OptionButton", "Close"),
      on<UI_OptionButton>("UI_OptionButton", "COpen"),
      on<UI_OptionButton>("UI_OptionButton", "CClose"),
      on<UI_OptionButton>("UI_OptionButton", "Logout"),
      on<ServerManager>("ServerManager", "GameQuit"),
      on<ServerManager>("ServerManager", "invokeLoginPanel"),
      on<Button_Server>("Button_Server", "OnClick"),
      on<Server_ViewButton>("Server_ViewButton", "Onclick"),
      on<Server_ViewButton>("Server_ViewButton", "Onclickdiss"),
      on<NickButton>("NickButton", "OnClicked"),
      on<NickButton>("NickButton", "OnChanged"),
      on<NickButton>("NickButton", "dis"),
      on<CharacterManager>("CharacterManager", "CharPick"),
      on<CharacterManager>("CharacterManager", "CharGrade"),
      on<Trigger_CharSelect>("Trigger_CharSelect", "DeleteChar"),
      on<Trigger_CharSelect>("Trigger_CharSelect", "InfoPanActive"),
      on<Trigger_CharSelect>("Trigger_CharSelect", "InfoPanDimiss"),
      on<JoystickConnecter>("JoystickConnecter", "Move"),
      on<JoystickConnecter>("JoystickConnecter", "MoveEnd"),
  };
  return list;
}
std::string nameOf(const Handler& h) {
  return std::string(h.owner) + "." + h.method;
}

// How to get to a view from a fresh start.
struct Way {
  bool returning = true;          // a nickname is stored (else the first start)
  std::vector<std::string> taps;  // the controls tapped on the way, in order
  std::string describe() const {
    std::string s = returning ? "menu" : "first start";
    for (const auto& t : taps) s += " > " + t;
    return s;
  }
};

class Reach : public gamefixture::OfflineClient {
 protected:
  Reach() : OfflineClient("reach", 5, "ReachTestKeyText", "reach-test-iv-16") {}
  void SetUp() override {
    OfflineClient::SetUp();
    scene::registerAll();
  }

  // A new device (empty store, a fresh multiplayer client) that starts the
  // main scene single-player and is in its room; a returning player has a
  // nickname. Then the taps of the way, each followed by a few frames.
  bool go(const Way& way) {
    store::openInMemory(world);
    net::configure(world, net::ClientConfig{});
    store::SecurePrefs::SetString("Imsi", kGuest);
    if (way.returning) store::SecurePrefs::SetString(std::string(kGuest) + "Nick", "Walker");
    store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
    world.input() = eng::InputState{};
    world.loadSceneNow(1);
    for (int i = 0; i < 300 && !gamefixture::inRoom(); ++i) step();
    // The start-up's timers have run (the chat list, the ad button).
    runSeconds(kStartSeconds);
    for (const std::string& path : way.taps) {
      GameObject* o = findPath(path);
      if (!o || !o->activeInHierarchy()) {
        ADD_FAILURE() << path << " is not there on the way " << way.describe();
        return false;
      }
      tap(centreOf(*o));
      step(kSettleFrames);
    }
    return true;
  }

  GameObject* uiRoot() { return world.find("UI"); }
  eng::Vec2 screen() { return world.input().screenSize; }
  eng::Vec2 pixelOf(eng::Vec2 uiPos) {
    return ui::uiToScreen(*uiRoot()->getComponent<ui::Root>(), uiPos, screen());
  }
  eng::Vec2 centreOf(GameObject& o) { return pixelOf(ui::uiPosition(o)); }
  GameObject* hitAt(eng::Vec2 px) {
    return ui::hitTest(*uiRoot(), ui::screenToUi(*uiRoot()->getComponent<ui::Root>(), px, screen()));
  }

  // A finger as the host reports it: one frame per phase.
  void touch(TouchPhase phase, eng::Vec2 px) {
    world.input().touches = {eng::Touch{1, px, phase}};
    step();
  }
  void lift() {
    world.input().touches.clear();
    step();
  }
  void tap(eng::Vec2 px) {
    touch(TouchPhase::Began, px);
    touch(TouchPhase::Ended, px);
    lift();
  }
  void pressKey(const char* key) {
    world.input().keysPressed = {key};
    step();
  }

  // The controls of the current view and the popups shown, by path.
  struct Control {
    GameObject* obj;
    std::string path;
    bool covered;   // drawn under the backdrop of a shown popup it is not part of
    bool underOwn;  // drawn under the backdrop of its own popup
  };
  std::vector<Control> controls() {
    std::vector<Control> out;
    GameObject* root = uiRoot();
    if (!root) return out;
    const std::vector<ui::DrawItem> items = ui::drawList(*root);
    std::map<const GameObject*, size_t> last;  // the last drawn widget of each object
    std::vector<std::pair<size_t, const GameObject*>> backdrops;
    for (size_t i = 0; i < items.size(); ++i) {
      last[&items[i].widget->gameObject()] = i;
      if (dynamic_cast<ui::Popup*>(items[i].widget)) backdrops.push_back({i, &items[i].widget->gameObject()});
    }
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      if (!o.activeSelf() || o.destroyRequested()) return;
      if (isControl(o)) {
        // An item scrolled out of its list's clip is not there to touch.
        bool clippedAway = false;
        for (const ui::DrawItem& it : items)
          if (&it.widget->gameObject() == &o && it.clipped && !it.clip.contains(ui::uiPosition(o)))
            clippedAway = true;
        if (!clippedAway) {
          // Under the backdrop of a popup it is not part of; over the
          // backdrop of every popup it is part of.
          bool covered = false, underOwn = false;
          const size_t drawn = last.count(&o) ? last[&o] : 0;
          for (auto [b, popup] : backdrops) {
            if (&o == popup || o.transform().isChildOf(&popup->transform()))
              underOwn |= drawn < b;
            else
              covered |= drawn < b;
          }
          out.push_back({&o, pathOf(o), covered, underOwn});
        }
      }
      for (eng::Transform* c : o.transform().children()) walk(c->gameObject());
    };
    walk(*root);
    return out;
  }
  std::set<std::string> shownPopups() {
    std::set<std::string> out;
    if (GameObject* root = uiRoot())
      for (ui::Popup* p : root->getComponentsInChildren<ui::Popup>())
        if (p->isActiveAndEnabled()) out.insert(pathOf(p->gameObject()));
    return out;
  }
  // Which view panels are shown and which popups: what a person sees as "where".
  std::string where() {
    std::string s;
    if (ViewManager::VM)
      for (const auto* p : {&ViewManager::VM->Menu, &ViewManager::VM->Game, &ViewManager::VM->GamePad,
                            &ViewManager::VM->Info})
        s += (*p && (*p)->activeSelf()) ? "1" : "0";
    for (const auto& p : shownPopups()) s += " " + p;
    return s;
  }
  // Panels shown: objects that take touches without being a control (the
  // screen-wide covers of the login and of a busy wait left out).
  std::set<std::string> panels() {
    std::set<std::string> out;
    if (GameObject* root = uiRoot())
      for (ui::TouchArea* a : root->getComponentsInChildren<ui::TouchArea>()) {
        GameObject& o = a->gameObject();
        if (!a->isActiveAndEnabled() || isControl(o) || o.getComponent<ui::ScrollPanel>()) continue;
        if (a->size.x >= 1280 && a->size.y >= 720) continue;
        out.insert(pathOf(o));
      }
    return out;
  }
  std::set<std::string> reachable() {
    std::set<std::string> out;
    for (const Control& c : controls())
      if (!c.covered) out.insert(c.path);
    return out;
  }

  // Checks the view the world is in; returns the buttons to tap from here.
  std::vector<std::string> check(const Way& way) {
    SCOPED_TRACE(way.describe());
    std::vector<std::string> buttons;
    const ui::Rect onScreen = ui::Rect::centred({0, 0}, {1280, 720});
    for (const Control& c : controls()) {
      const eng::Vec2 px = centreOf(*c.obj);
      EXPECT_FALSE(c.underOwn) << c.path << " is drawn under the backdrop of its own popup";
      if (c.covered) {
        EXPECT_NE(hitAt(px), c.obj) << c.path << " is under a popup's backdrop and still takes a touch";
        continue;
      }
      EXPECT_TRUE(onScreen.contains(ui::uiPosition(*c.obj))) << c.path << " lies off the screen";
      EXPECT_EQ(hitAt(px), c.obj) << "a touch at the centre of " << c.path << " lands on "
                                  << (hitAt(px) ? pathOf(*hitAt(px)) : "nothing");
      for (const Bound& b : bindingsOf(*c.obj)) {
        const eng::Component* target = b.binding->target.get();
        const eng::Method* m =
            target && target->methods() ? target->methods()->find(b.binding->method) : nullptr;
        EXPECT_TRUE(m && (m->arg == b.arg || (m->isRoutine && b.arg == eng::ValueType::None)))
            << c.path << " is bound to " << b.binding->method << ", which its target does not have";
        if (m) meet(target, b.binding->method);
      }
      // The finger goes down on it through the input layer, and is lost
      // before it lifts, so that nothing is clicked.
      auto* button = c.obj->getComponent<ui::Button>();
      auto* field = c.obj->getComponent<ui::Input>();
      auto* stick = c.obj->getComponent<input::Joystick>();
      auto* slider = c.obj->getComponent<ui::Slider>();
      touch(TouchPhase::Began, px);
      EXPECT_TRUE(!button || button->pressed()) << c.path << " is not held by the finger on it";
      EXPECT_TRUE(!field || field->focused()) << c.path << " takes no focus from the finger on it";
      EXPECT_TRUE(!stick || stick->held()) << c.path << " is not held by the finger on it";
      EXPECT_TRUE(!slider || std::abs(slider->value() - 0.5f) < 0.02f)
          << c.path << " does not follow the finger";
      lift();
      if (button && button->isActiveAndEnabled()) buttons.push_back(c.path);
    }
    // A shown popup's dismissal is reached by a tap outside it or the Back key.
    for (const auto& p : shownPopups())
      if (GameObject* o = findPath(p))
        for (const Bound& b : bindingsOf(*o))
          if (b.binding->target) meet(b.binding->target.get(), b.binding->method);

    // The alerts and the count-down come last in the drawing order.
    GameObject* root = uiRoot();
    if (root && ViewManager::VM) {
      std::set<const GameObject*> alerts;
      for (const auto* a :
           {&ViewManager::VM->AlertText, &ViewManager::VM->AlertText2, &ViewManager::VM->InfoText})
        if (*a) alerts.insert(&(*a)->gameObject());
      if (ViewManager::VM->CountText) alerts.insert(&ViewManager::VM->CountText->gameObject());
      bool alertSeen = false;
      for (const ui::DrawItem& it : ui::drawList(*root)) {
        bool isAlert = alerts.count(&it.widget->gameObject()) > 0;
        EXPECT_TRUE(isAlert || !alertSeen) << pathOf(it.widget->gameObject()) << " is drawn over the alerts";
        alertSeen |= isAlert;
      }
      EXPECT_TRUE(alertSeen);
    }
    return buttons;
  }

  // The top-most popup of the view closes through a tap outside it and
  // through the Back key, and nothing else closes with it.
  void checkDismissal(const Way& way) {
    SCOPED_TRACE(way.describe());
    GameObject* root = uiRoot();
    ui::Popup* top = root ? ui::topPopup(*root) : nullptr;
    if (!top) {
      const std::string before = where();
      pressKey("escape");
      EXPECT_EQ(where(), before) << "the Back key with no popup shown changes the view";
      return;
    }
    const std::string path = pathOf(top->gameObject());
    std::set<std::string> rest = shownPopups();
    rest.erase(path);
    pressKey("escape");
    EXPECT_FALSE(top->isActiveAndEnabled()) << "the Back key leaves " << path << " open";
    EXPECT_EQ(shownPopups(), rest) << "the Back key closes more than " << path;

    if (!go(way)) return;
    top = ui::topPopup(*uiRoot());
    ASSERT_NE(top, nullptr);
    // A corner of the screen outside the panel.
    const ui::Rect panel = ui::uiRect(top->gameObject(), top->size);
    eng::Vec2 outside{-630, -350};
    for (eng::Vec2 c :
         {eng::Vec2{-630, -350}, eng::Vec2{630, -350}, eng::Vec2{-630, 350}, eng::Vec2{630, 350}})
      if (!panel.contains(c)) outside = c;
    tap(pixelOf(outside));
    EXPECT_FALSE(top->isActiveAndEnabled()) << "a tap outside " << path << " leaves it open";
    EXPECT_EQ(shownPopups(), rest) << "a tap outside " << path << " closes more than it";
  }

  void meet(const eng::Component* target, const std::string& method) {
    for (const Handler& h : boundByTheRules())
      if (method == h.method && h.is(target)) met.insert(nameOf(h));
  }
  std::set<std::string> met;  // handlers of the rules met on reached controls
};

TEST_F(Reach, EveryControlOfEveryViewAnswersATouchAndEveryPopupCloses) {
  // The login view, while the first start connects: the nickname popup over it.
  store::SecurePrefs::SetString("Imsi", kGuest);
  store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
  world.loadSceneNow(1);
  step(2);
  ASSERT_EQ(where().substr(0, 4), "0000") << "the login view shows none of the view panels";
  check(Way{false, {}});

  std::deque<Way> queue{Way{true, {}}, Way{false, {}}};
  std::set<std::string> places, walked, known;
  std::set<std::string> popupsShown, popupsClosedByAButton;
  int views = 0;

  while (!queue.empty()) {
    Way way = queue.front();
    queue.pop_front();
    ASSERT_TRUE(go(way));
    std::string signature = where();
    const std::set<std::string> here = reachable();
    for (const auto& c : here) signature += "|" + c;
    if (!walked.insert(signature).second) continue;
    ++views;
    places.insert(where());
    for (const auto& p : shownPopups()) popupsShown.insert(p);
    for (const auto& c : here) known.insert(c);
    const std::vector<std::string> buttons = check(way);
    checkDismissal(way);

    for (const std::string& b : buttons) {
      if (!go(way)) break;
      const std::set<std::string> popupsBefore = shownPopups();
      GameObject* o = findPath(b);
      ASSERT_NE(o, nullptr) << b;
      eng::Ref<GameObject> scene(uiRoot());
      const std::set<std::string> panelsBefore = panels();
      tap(centreOf(*o));
      step(kSettleFrames);
      if (!scene) continue;  // the tap left the scene (logout, a new language)
      for (const auto& p : panels()) {
        if (panelsBefore.count(p)) continue;
        EXPECT_TRUE(findPath(p)->getComponent<ui::Popup>())
            << b << " opens " << p << ", which neither the Back key nor a tap outside closes";
      }
      const std::set<std::string> now = reachable();
      for (const auto& p : popupsBefore)
        if (!shownPopups().count(p) && b.rfind(p + "/", 0) == 0) popupsClosedByAButton.insert(p);
      bool bringsNew = false;
      for (const auto& c : now) bringsNew |= !known.count(c);
      if (now.empty() || (places.count(where()) && !bringsNew)) continue;
      for (const auto& c : now) known.insert(c);
      Way next = way;
      next.taps.push_back(b);
      queue.push_back(next);
    }
  }
  std::cout << "views walked: " << views << ", controls reached: " << known.size() << "\n";
  EXPECT_GE(views, 10);

  // Every popup of the scene was shown to the walk and closes with its own button.
  ASSERT_TRUE(go(Way{}));
  for (ui::Popup* p : uiRoot()->getComponentsInChildren<ui::Popup>(true)) {
    const std::string path = pathOf(p->gameObject());
    EXPECT_TRUE(popupsShown.count(path)) << "no control a person can reach shows " << path;
    EXPECT_TRUE(popupsClosedByAButton.count(path)) << "no button of " << path << " closes it";
  }

  // What the game's rules bind in the scene, each met on a control a person reached.
  for (const Handler& h : boundByTheRules())
    EXPECT_TRUE(met.count(nameOf(h))) << nameOf(h) << " is bound to no control a person can reach";
}

}  // namespace
