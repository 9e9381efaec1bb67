#include "tests/player/player_fixture.h"

#include "core/Profile.h"
#include "lobby/ServerManager.h"
#include "match/world/Object_Bomb.h"
#include "match/world/Object_Mushroom.h"
#include "match/world/Object_Trap.h"

namespace playertest {

namespace {

template <class C>
void addThrown(const char* path) {
  if (eng::Templates::find(path)) return;
  eng::Templates::add(path, [](eng::GameObject& root) {
    root.addComponent<eng::SphereCollider>()->radius = 0.2f;
    auto* body = root.addComponent<eng::Rigidbody>();
    body->useGravity = false;
    root.addComponent<C>();
  });
}

}  // namespace

void ensureWorldObjectTemplates() {
  if (!eng::Templates::find("Map/Key"))
    eng::Templates::add("Map/Key", [](eng::GameObject& root) { root.setTag("Object_Key"); });
  addThrown<Object_Bomb>("Map/Bomb");
  addThrown<Object_Trap>("Map/Object_Trap");
  addThrown<Object_Mushroom>("Map/Object_Mushroom");
}

GameManager* startMainScene(eng::World& w, bool offline) {
  // The lobby's own start-up logs in and enters the room: single-player, or
  // the channel every client of a test room asks for.
  if (offline) {
    store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
  } else {
    store::Prefs::setString("Channel", kRoomName);
    store::Prefs::setInt("Channelvis", 0);
  }
  w.loadSceneNow(1);
  GameManager* gm = gameManager();
  // The player tests run without a race: the flag, held in every frame (the
  // login view clears it), keeps the master's tick from generating a maze.
  eng::Ref<GameManager> ref(gm);
  w.addFrameHook([ref] {
    if (ref) ref->GameStart = true;
  });
  return gm;
}

bool inRoom() {
  return net::inRoom() && ServerManager::SM && ServerManager::SM->Connected && GameManager::GM;
}

void OfflineGame::SetUp() {
  world.setLogSink([this](eng::LogLevel l, std::string_view m) {
    if (l >= eng::LogLevel::Warning) log.emplace_back(m);
  });
  ASSERT_TRUE(store::secure::testing::useKeys("PlayerTestKeyText", "player-test-iv16"));
  store::openInMemory(world);
  net::configure(world, net::ClientConfig{});
  scene::registerAll();
  ensureWorldObjectTemplates();
  gm = startMainScene(world, true);
  ASSERT_NE(gm, nullptr);
  for (int i = 0; i < 300 && !inRoom(); ++i) step();
  ASSERT_TRUE(inRoom());
  ASSERT_TRUE(gm->CM);
  // Once the menu shows, the roster's selection frame reads the card in it and
  // selects it; after that it changes CurrentChar only when that card changes,
  // so a test's own choice stays.
  for (int i = 0; i < 5; ++i) step();
}

Player_Controller* OfflineGame::spawn(const character& c) {
  gm->CM->CurrentChar = c.toJson();
  gm->EndSButton();
  step();
  return gm->PlayerTransform.get();
}

bool OfflineGame::logged(const std::string& part) const {
  for (const auto& l : log)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

namespace {
harness::Options roomOptions(int n) {
  harness::Options o;
  o.clients = n;
  o.setUp = [](eng::World& w, int) {
    scene::registerAll();
    ensureWorldObjectTemplates();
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
  const int owner = actor(i);
  if (!h.runUntil([&] {
        for (int k = 0; k < h.size(); ++k)
          if (!h.in(k, [&] { return playerOf(owner) && playerOf(owner)->started(); })) return false;
        return true;
      }))
    ADD_FAILURE() << "the player object of client " << i << " did not reach every client";
  return pc;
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

}  // namespace playertest
