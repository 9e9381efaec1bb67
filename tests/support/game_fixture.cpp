#include "tests/support/game_fixture.h"

#include "core/LangManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "match/maze/MazeManager.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"

namespace gamefixture {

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

GameManager* gameManager() {
  auto* o = eng::World::current().findIncludingInactive("GameManager");
  return o ? o->getComponent<GameManager>() : nullptr;
}

std::vector<Player_Controller*> players() {
  std::vector<Player_Controller*> out;
  eng::GameObject* holder = eng::World::current().findIncludingInactive("PlayerManager");
  if (!holder) return out;
  for (eng::Transform* t : holder->transform().children())
    if (auto* pc = t->gameObject().getComponent<Player_Controller>();
        pc && !t->gameObject().destroyRequested())
      out.push_back(pc);
  return out;
}

bool mazeBuilt() {
  auto& g = GameManager::GM.get();
  return g && g->MM && !g->MM->mapcode.empty() && g->MM->mapcode.back() == '#';
}

Player_Controller* playerOf(int actor) {
  for (Player_Controller* pc : players())
    if (pc->pv && pc->pv->ownerActor() == actor) return pc;
  return nullptr;
}

bool inRoom() {
  return net::inRoom() && ServerManager::SM && ServerManager::SM->Connected && GameManager::GM;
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

std::string lang(const std::string& key) {
  return LangManager::LM->getLang(key);
}

void ensureKeyTemplate() {
  if (!eng::Templates::find("Map/Key"))
    eng::Templates::add("Map/Key", [](eng::GameObject& root) { root.setTag("Object_Key"); });
}

GameManager* startMainScene(eng::World& w, const std::string& room, bool holdGameStart) {
  if (room.empty()) {
    store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
  } else {
    store::Prefs::setString("Channel", room);
    store::Prefs::setInt("Channelvis", 0);
  }
  w.loadSceneNow(1);
  GameManager* gm = gameManager();
  if (holdGameStart) {
    eng::Ref<GameManager> ref(gm);
    w.addFrameHook([ref] {
      if (ref) ref->GameStart = true;
    });
  }
  return gm;
}

Player_Controller* pressFreeStart(const character& c) {
  GameManager* gm = gameManager();
  gm->CM->CurrentChar = c.toJson();
  gm->EndSButton();
  return gm->PlayerTransform.get();
}

OfflineClient::OfflineClient(const char* name, unsigned seed, const char* keyText, const char* keyIv)
    : world(eng::WorldConfig{name, kStep, 1.0f / 3, seed, false}), keyText_(keyText), keyIv_(keyIv) {}

void OfflineClient::SetUp() {
  world.setLogSink([this](eng::LogLevel l, std::string_view m) {
    if (l >= eng::LogLevel::Warning) log.emplace_back(m);
    if (l == eng::LogLevel::Error) errors.emplace_back(m);
  });
  ASSERT_TRUE(store::secure::testing::useKeys(keyText_, keyIv_));
  store::openInMemory(world);
  net::configure(world, net::ClientConfig{});
}

void OfflineClient::TearDown() {
  store::secure::testing::clear();
}

void OfflineMainScene::SetUp() {
  OfflineClient::SetUp();
  if (HasFatalFailure()) return;
  scene::registerAll();
}

void OfflineMainScene::enterMainScene(bool holdGameStart) {
  gm = startMainScene(world, "", holdGameStart);
  ASSERT_NE(gm, nullptr);
  for (int i = 0; i < 300 && !inRoom(); ++i) step();
  ASSERT_TRUE(inRoom());
}

namespace {
harness::Options roomOptions(int n, const std::string& roomName, std::function<void()> templates,
                             std::string serverAddress) {
  harness::Options o;
  o.clients = n;
  o.serverAddress = std::move(serverAddress);
  o.setUp = [roomName, templates = std::move(templates)](eng::World& w, int) {
    scene::registerAll();
    if (templates) templates();
    startMainScene(w, roomName, true);
  };
  return o;
}
}  // namespace

MainSceneRoom::MainSceneRoom(int n, std::string roomName, std::function<void()> templates,
                             std::string serverAddress)
    : h(roomOptions(n, roomName, std::move(templates), std::move(serverAddress))) {
  met_ = h.runUntil([&] {
    return h.all([&] {
      return inRoom() && net::currentRoom()->name == roomName && net::currentRoom()->playerCount == n;
    });
  });
  if (!met_) ADD_FAILURE() << "the clients did not meet in the room";
}

Player_Controller* MainSceneRoom::spawn(int i, const character& c) {
  Player_Controller* pc = h.in(i, [&] { return pressFreeStart(c); });
  const int owner = actor(i);
  if (!h.runUntil([&] {
        for (int k = 0; k < h.size(); ++k)
          if (!h.in(k, [&] { return playerOf(owner) && playerOf(owner)->started(); })) return false;
        return true;
      }))
    ADD_FAILURE() << "the player object of client " << i << " did not reach every client";
  return pc;
}

Player_Controller* MainSceneRoom::copy(int i, int j) {
  const int owner = actor(j);
  return h.in(i, [&] { return playerOf(owner); });
}

int MainSceneRoom::actor(int i) {
  return h.in(i, [] { return net::localActor(); });
}

bool MainSceneRoom::logged(int i, const std::string& part) const {
  return contains(h.log(i), part);
}

}  // namespace gamefixture
