#include "tests/skills/skills_fixture.h"

#include "core/LangManager.h"
#include "core/SoundManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"

namespace skilltest {

namespace {

constexpr const char* kRoomName = "skills";

GameManager* gameManager() {
  auto* o = eng::World::current().findIncludingInactive("GameManager");
  return o ? o->getComponent<GameManager>() : nullptr;
}

void ensureKeyTemplate() {
  if (!eng::Templates::find("Map/Key"))
    eng::Templates::add("Map/Key", [](eng::GameObject& root) { root.setTag("Object_Key"); });
}

GameManager* startMainScene(eng::World& w, bool offline) {
  if (offline) {
    store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
  } else {
    store::Prefs::setString("Channel", kRoomName);
    store::Prefs::setInt("Channelvis", 0);
  }
  w.loadSceneNow(1);
  GameManager* gm = gameManager();
  // No race: the flag, held in every frame, keeps the master's tick from
  // generating a maze, so the player stands on open ground.
  eng::Ref<GameManager> ref(gm);
  w.addFrameHook([ref] {
    if (ref) ref->GameStart = true;
  });
  return gm;
}

bool inRoom() {
  return net::inRoom() && ServerManager::SM && ServerManager::SM->Connected && GameManager::GM;
}

Player_Controller* playerOf(int actor) {
  eng::GameObject* holder = eng::World::current().findIncludingInactive("PlayerManager");
  if (!holder) return nullptr;
  for (eng::Transform* t : holder->transform().children())
    if (auto* pc = t->gameObject().getComponent<Player_Controller>();
        pc && !t->gameObject().destroyRequested() && pc->pv && pc->pv->ownerActor() == actor)
      return pc;
  return nullptr;
}

}  // namespace

character makeCharacter(const Stats& s) {
  character c;
  c.head = 3;
  c.hair = 5;
  c.hp = s.hp;
  c.speed = s.speed;
  c.view = s.view;
  c.weapon = s.weapon;
  c.shield = s.shield;
  c.grade = s.grade;
  c.skill1 = s.skill1;
  c.skill2 = s.skill2;
  c.skill3 = s.skill3;
  return c;
}

std::vector<eng::GameObject*> rowChildren(const eng::GameObject* row) {
  std::vector<eng::GameObject*> out;
  if (!row) return out;
  for (eng::Transform* t : row->transform().children())
    if (!t->gameObject().destroyRequested()) out.push_back(&t->gameObject());
  return out;
}

std::string lang(const std::string& key) {
  return LangManager::LM->getLang(key);
}

bool queuedOnAlert2(const std::string& text, float seconds) {
  auto vm = ViewManager::VM.get();
  if (!vm || !vm->AlertText2) return false;
  for (const UI_AlertText::Entry& e : vm->AlertText2->Q)
    if (e.text == text && e.seconds == seconds) return true;
  return false;
}

void OfflineGame::SetUp() {
  world.setLogSink([this](eng::LogLevel l, std::string_view m) {
    if (l >= eng::LogLevel::Warning) log.emplace_back(m);
  });
  ASSERT_TRUE(store::secure::testing::useKeys("SkillTestKeyText", "skills-test-iv16"));
  store::openInMemory(world);
  net::configure(world, net::ClientConfig{});
  scene::registerAll();
  ensureKeyTemplate();
  gm = startMainScene(world, true);
  ASSERT_NE(gm, nullptr);
  for (int i = 0; i < 300 && !inRoom(); ++i) step();
  ASSERT_TRUE(inRoom());
  ASSERT_TRUE(gm->CM);
}

void OfflineGame::TearDown() {
  store::secure::testing::clear();
}

Player_Controller* OfflineGame::spawn(const character& c) {
  gm->CM->CurrentChar = c.toJson();
  gm->EndSButton();
  step(2);  // the player starts (and grants), then its buttons start
  return gm->PlayerTransform.get();
}

bool OfflineGame::logged(const std::string& part) const {
  for (const auto& l : log)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

bool OfflineGame::tap(eng::GameObject& button) {
  eng::GameObject* root = world.find("UI");
  if (!root) return false;
  return ui::touchAt(*root, ui::uiPosition(button));
}

unsigned OfflineGame::skillSounds() const {
  auto sm = SoundManager::SM.get();
  if (!sm) return 0;
  unsigned n = 0;
  for (auto* as : sm->gameObject().getComponents<eng::AudioSource>())
    if (as->clip && sm->SkillButton && *as->clip == *sm->SkillButton) n += as->playCount();
  return n;
}

namespace {
harness::Options roomOptions(int n) {
  harness::Options o;
  o.clients = n;
  o.setUp = [](eng::World& w, int) {
    scene::registerAll();
    ensureKeyTemplate();
    startMainScene(w, false);
  };
  return o;
}
}  // namespace

Room::Room(int n) : h(roomOptions(n)) {
  const bool together = h.runUntil([&] {
    return h.all([n] {
      return inRoom() && net::currentRoom()->name == kRoomName && net::currentRoom()->playerCount == n;
    });
  });
  if (!together) ADD_FAILURE() << "the clients did not meet in the room";
}

Player_Controller* Room::spawn(int i, const character& c) {
  Player_Controller* pc = h.in(i, [&] {
    GameManager* gm = gameManager();
    gm->CM->CurrentChar = c.toJson();
    gm->EndSButton();
    return gm->PlayerTransform.get();
  });
  const int owner = h.in(i, [] { return net::localActor(); });
  if (!h.runUntil([&] {
        for (int k = 0; k < h.size(); ++k)
          if (!h.in(k, [&] { return playerOf(owner) && playerOf(owner)->started(); })) return false;
        return true;
      }))
    ADD_FAILURE() << "the player object of client " << i << " did not reach every client";
  return pc;
}

Player_Controller* Room::copy(int i, int j) {
  const int owner = h.in(j, [] { return net::localActor(); });
  return h.in(i, [&] { return playerOf(owner); });
}

}  // namespace skilltest
