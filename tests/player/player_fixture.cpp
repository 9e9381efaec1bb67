#include "tests/player/player_fixture.h"

#include "core/Profile.h"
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

GameManager* startMainScene(eng::World& w, const character& selected) {
  w.loadSceneNow(1);
  GameManager* gm = gameManager();
  if (!gm) return nullptr;
  auto* cm = w.createObject("CharacterManager")->addComponent<CharacterManager>();
  cm->CurrentChar = selected.toJson();
  gm->CM = cm;
  gm->gameObject().setActive(true);
  if (gm->GoldM) gm->GoldM->gameObject().setActive(true);
  // The player tests run without a race: the flag keeps the master's tick from
  // generating a maze around them.
  gm->GameStart = true;
  if (ViewManager::VM) ViewManager::VM->inMenu();
  return gm;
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
  gm = startMainScene(world, makeCharacter({}));
  ASSERT_NE(gm, nullptr);
  net::setOfflineMode(true);
  net::joinRandomRoom();
  step();
  ASSERT_TRUE(net::inRoom());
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
    startMainScene(w, makeCharacter({}));
  };
  return o;
}
}  // namespace

Room::Room(int n) : h(roomOptions(n)) {
  const net::ConnectSettings s = h.connectSettings();
  h.each([&](int) { net::connect(s, eng::device().version); });
  if (!h.runUntil([&] { return h.all([] { return net::connected(); }); })) ADD_FAILURE() << "no connection";
  h.in(0, [] { net::createRoom("players", net::RoomOptions{}); });
  if (!h.runUntil([&] { return h.in(0, [] { return net::inRoom(); }); })) ADD_FAILURE() << "no room";
  for (int i = 1; i < n; ++i) h.in(i, [] { net::joinOrCreateRoom("players", net::RoomOptions{}); });
  if (!h.runUntil([&] { return h.all([] { return net::inRoom(); }); })) ADD_FAILURE() << "not all in the room";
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
