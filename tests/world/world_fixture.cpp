#include "tests/world/world_fixture.h"

#include "core/PrefsManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "platform/net/client.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "scene/scene.h"

namespace worldtest {

GameManager* gameManager() {
  auto* o = eng::World::current().findIncludingInactive("GameManager");
  return o ? o->getComponent<GameManager>() : nullptr;
}

MazeManager* mazeManager() {
  GameManager* g = gameManager();
  return g ? g->MM.get() : nullptr;
}

Player_Controller* playerOf(int actor) {
  GameManager* g = gameManager();
  if (!g || !g->PM) return nullptr;
  for (eng::Transform* t : g->PM->transform().children()) {
    auto* pc = t->gameObject().getComponent<Player_Controller>();
    if (pc && !t->gameObject().destroyRequested() && pc->pv && pc->pv->ownerActor() == actor) return pc;
  }
  return nullptr;
}

std::vector<std::string> alerts(const UI_AlertText* a) {
  std::vector<std::string> out;
  if (!a) return out;
  if (a->UL && !a->UL->text().empty()) out.push_back(a->UL->text());
  for (const auto& e : a->Q) out.push_back(e.text);
  return out;
}

bool contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const auto& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

int stored(const std::string& suffix, int def) {
  return store::SecurePrefs::GetInt(PrefsManager::PrefsKey.get() + suffix, def);
}

std::string lang(const std::string& key) {
  return LangManager::LM->getLang(key);
}

GameManager* startMainScene(eng::World& w, bool offline, bool hold) {
  if (offline) {
    store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
  } else {
    store::Prefs::setString("Channel", kRoomName);
    store::Prefs::setInt("Channelvis", 0);
  }
  w.loadSceneNow(1);
  GameManager* gm = gameManager();
  if (hold) {
    eng::Ref<GameManager> ref(gm);
    w.addFrameHook([ref] {
      if (ref) ref->GameStart = true;
    });
  }
  return gm;
}

bool inRoom() {
  return net::inRoom() && ServerManager::SM && ServerManager::SM->Connected && GameManager::GM;
}

Player_Controller* spawnLocal(int hp) {
  character c;
  c.head = 2;
  c.hp = hp;
  c.speed = 1.0f;
  c.view = 4.5f;
  GameManager* gm = gameManager();
  gm->CM->CurrentChar = c.toJson();
  gm->EndSButton();
  return gm->PlayerTransform.get();
}

void OfflineWorld::SetUp() {
  world.setLogSink([this](eng::LogLevel l, std::string_view m) {
    if (l >= eng::LogLevel::Warning) log.emplace_back(m);
  });
  ASSERT_TRUE(store::secure::testing::useKeys("WorldTestKeyText", "world-test-iv-16"));
  store::openInMemory(world);
  net::configure(world, net::ClientConfig{});
  scene::registerAll();
  gm = startMainScene(world, true, true);
  ASSERT_NE(gm, nullptr);
  for (int i = 0; i < 300 && !inRoom(); ++i) step();
  ASSERT_TRUE(inRoom());
  me = spawnLocal();
  step();
  ASSERT_NE(me, nullptr);
  ASSERT_TRUE(me->started());
}

void OfflineWorld::TearDown() {
  store::secure::testing::clear();
}

bool OfflineWorld::logged(const std::string& part) const {
  for (const auto& l : log)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

void OfflineWorld::moveTo(eng::Vec3 p) {
  me->transform().setPosition(p);
}

namespace {
harness::Options roomOptions(int n) {
  harness::Options o;
  o.clients = n;
  o.setUp = [](eng::World& w, int) {
    scene::registerAll();
    startMainScene(w, false, true);
  };
  return o;
}
}  // namespace

Room::Room(int n, bool spawn) : h(roomOptions(n)) {
  const bool together = h.runUntil([&] {
    return h.all([n] {
      return inRoom() && net::currentRoom()->name == kRoomName && net::currentRoom()->playerCount == n;
    });
  });
  if (!together) {
    ADD_FAILURE() << "the clients did not meet in the room";
    return;
  }
  if (!spawn) return;
  h.each([](int) { spawnLocal(); });
  const bool seen = h.runUntil([&] {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (!copy(i, j) || !copy(i, j)->started()) return false;
    return true;
  });
  if (!seen) ADD_FAILURE() << "the player objects did not reach every client";
}

Player_Controller* Room::local(int i) {
  return h.in(i, [] { return gameManager()->PlayerTransform.get(); });
}

Player_Controller* Room::copy(int i, int j) {
  const int owner = actor(j);
  return h.in(i, [&] { return playerOf(owner); });
}

int Room::actor(int i) {
  return h.in(i, [] { return net::localActor(); });
}

bool Room::logged(int i, const std::string& part) const {
  for (const auto& l : h.log(i))
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace worldtest
