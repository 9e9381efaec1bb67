// Whole clients (the main scene) on the in-process network: the master's tick
// generates the maze, the maze element carries it to every client, each builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/ServerManager.h"
#include "match/maze/MapCode.h"
#include "match/maze/MazeElement.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Fence.h"
#include "match/world/Object_KeyBox.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"
#include "tests/support/game_fixture.h"
#include "tests/support/harness.h"

namespace {

constexpr int kOffline = 9;  // the server choice that plays offline

// Loads the main scene in every client; the clients listed start offline.
harness::Options clients(int n, std::vector<int> offline = {}) {
  scene::registerAll();
  harness::Options o;
  o.clients = n;
  o.setUp = [offline](eng::World& w, int i) {
    if (std::find(offline.begin(), offline.end(), i) != offline.end())
      store::Prefs::setInt("ServerSelect", kOffline);
    w.loadSceneNow(1);
  };
  return o;
}

MazeManager* mm() {
  return GameManager::GM ? GameManager::GM->MM.get() : nullptr;
}
// The maze this client has built ("" while none).
std::string built() {
  MazeManager* m = mm();
  return m && !m->mapcode.empty() && m->mapcode.back() == '#' ? m->mapcode : "";
}
// Wall blocks standing in the built maze.
int blocks() {
  int n = 0;
  for (auto& holder : mm()->Holder)
    if (holder) n += holder->transform().childCount();
  return n;
}
// The maze elements parked under the game manager's object.
int elements() {
  int n = 0;
  for (eng::Transform* t : GameManager::GM->transform().children())
    n += t->gameObject().getComponent<MazeElement>() != nullptr;
  return n;
}
bool alerted(const std::string& key) {
  const std::string t = LangManager::LM->getLang(key);
  const auto& label = ViewManager::VM->AlertText;
  if (label->UL && label->UL->text() == t) return true;
  for (const auto& e : label->Q)
    if (e.text == t) return true;
  return false;
}
void clearAlerts() {
  ViewManager::VM->AlertText->Q.clear();
  if (ViewManager::VM->AlertText->UL) ViewManager::VM->AlertText->UL->setText("");
}
bool logged(harness::Harness& h, int i, const std::string& part) {
  for (const auto& line : h.log(i))
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(MazeRace, OfflineMastersTickGeneratesTheMazeItsClientBuilds) {
  harness::Harness h(clients(1, {0}));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return !built().empty(); }); }));
  h.in(0, [&] {
    EXPECT_TRUE(net::offlineMode());
    EXPECT_TRUE(GameManager::GM->Master);
    EXPECT_TRUE(GameManager::GM->GameStart);
    EXPECT_EQ(GameManager::GM->gate, -1);
    auto code = maze::ReadMapCode(built(), static_cast<int>(mm()->MapObject.size()));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->stages.size(), 8u);
    EXPECT_EQ(mm()->Holder.size(), 8u);
    EXPECT_GT(blocks(), 2000);
    EXPECT_EQ(elements(), 1);
    EXPECT_TRUE(eng::World::current().find("Fence")) << "the start fence stands";
    EXPECT_FALSE(alerted("Restart")) << "the first maze of this client";
    // Gate 1 stands in front of the second stage's entrance.
    const auto& s0 = code->stages[0];
    EXPECT_EQ(mm()->GatePoint[0], (eng::Vec3{s0.cols - 2.0f, 1, static_cast<float>(s0.rows)}));
  });
  // Generated once: the flag stops the next ticks.
  const std::string first = h.in(0, built);
  h.run(3);
  EXPECT_EQ(h.in(0, built), first);
  EXPECT_EQ(h.in(0, elements), 1);
}

TEST(MazeRace, EveryClientBuildsTheMastersMazeAndLateJoinersToo) {
  harness::Harness h(clients(3, {1, 2}));
  // Client 0 joins a room online and, as its master, makes the maze; 1 and 2 play offline first.
  ASSERT_TRUE(h.runUntil([&] {
    return h.in(0, [] { return net::inRoom() && !built().empty(); }) &&
           h.in(1, [] { return !built().empty(); });
  }));
  const std::string master = h.in(0, built);
  EXPECT_TRUE(h.in(0, [] { return net::isMasterClient(); }));
  EXPECT_NE(h.in(1, built), master) << "its own offline maze";

  // 1 and 2 join the room late: the room replays the element, which replaces their own maze.
  for (int i : {1, 2}) {
    h.in(i, [] { ServerManager::SM->ServerSelect(0); });
    ASSERT_TRUE(h.runUntil([&] { return h.in(i, [] { return net::inRoom() && !net::offlineMode(); }); }));
    ASSERT_TRUE(h.runUntil([&] { return h.in(i, built) == master; }));
    h.step();
    h.in(i, [&] {
      EXPECT_TRUE(alerted("Restart")) << "a second maze on this client";
      EXPECT_EQ(elements(), 1) << "the offline element went, the room's stands";
      EXPECT_EQ(static_cast<int>(net::players().size()), i + 1);
    });
  }
  const int expected = h.in(0, blocks);
  for (int i : {1, 2}) EXPECT_EQ(h.in(i, blocks), expected) << "client " << i;
}

using gamefixture::allOf;

TEST(MazeRace, GenerateMazePutsTheFenceAndTheElementWithItsCodeIntoTheRoom) {
  harness::Harness h(clients(2, {1}));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return net::inRoom() && !built().empty(); }); }));
  h.in(1, [] { ServerManager::SM->ServerSelect(0); });
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, built) == h.in(0, built); }));
  h.run(10);  // the first race's fence has gone
  std::string code;
  h.in(0, [&] {
    ASSERT_TRUE(allOf<Object_Fence>().empty());
    mm()->GenerateMaze();
    EXPECT_EQ(mm()->mapcode, "Loading") << "right after the generation";
    std::vector<Object_Fence*> fences = allOf<Object_Fence>();
    std::vector<MazeElement*> elements = allOf<MazeElement>();
    ASSERT_EQ(fences.size(), 1u);
    ASSERT_EQ(elements.size(), 1u) << "the old element was cleared";
    for (eng::GameObject* o : {&fences[0]->gameObject(), &elements[0]->gameObject()}) {
      SCOPED_TRACE(o->name());
      EXPECT_EQ(o->transform().position(), (eng::Vec3{1, 0, 0}));
      EXPECT_EQ(o->transform().rotation(), eng::Quat{});
      auto* view = o->getComponent<net::NetworkView>();
      ASSERT_NE(view, nullptr);
      EXPECT_TRUE(view->isRoomObject());
    }
    EXPECT_TRUE(fences[0]->getComponent<net::NetworkView>()->instantiationData().empty());
    const eng::ValueList& data = elements[0]->getComponent<net::NetworkView>()->instantiationData();
    ASSERT_EQ(data.size(), 1u) << "the map code is the only item";
    const std::string* text = eng::as<std::string>(data[0]);
    ASSERT_NE(text, nullptr);
    code = *text;
  });
  auto read = maze::ReadMapCode(code, h.in(0, [] { return static_cast<int>(mm()->MapObject.size()); }));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->stages.size(), 8u);
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, built) == code; }));
  EXPECT_EQ(h.in(0, built), code) << "the master builds it from its own element";
  h.in(1, [&] {
    std::vector<MazeElement*> elements = allOf<MazeElement>();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->getComponent<net::NetworkView>()->instantiationData(),
              eng::ValueList{eng::Value{code}});
    EXPECT_EQ(allOf<Object_Fence>().size(), 1u);
  });
}

TEST(MazeRace, ALateJoinerDuringTheEndWaitEndsTheRaceWithTheRoomAndRacesTheNextMaze) {
  harness::Harness h(clients(2, {1}));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return net::inRoom() && !built().empty(); }); }));
  const std::string first = h.in(0, built);
  // The first finisher's flag, as the goal plants it once the race runs (a
  // flag that comes while the start fence stands ends no race).
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return !GameManager::GM->Wait; }); }, 15));
  h.in(0, [] {
    net::instantiate("Map/Flag", {3, 0, 3}, eng::Quat{}, 0,
                     {std::string("Winner"), 0, net::localActor(), net::time()});
  });
  h.run(15);
  ASSERT_TRUE(h.in(0, [] { return GameManager::GM->GameEnd; }));

  // Client 1 joins now: the room replays the maze element, then the flag.
  h.in(1, [] { ServerManager::SM->ServerSelect(0); });
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, built) == first; }));
  h.run(1);
  h.in(1, [&] {
    GameManager& gm = *GameManager::GM.get();
    EXPECT_TRUE(gm.GameStart);
    EXPECT_TRUE(gm.GameEnd) << "the flag came after the maze: the race is over here too";
    EXPECT_FALSE(gm.MazeGoal);
    EXPECT_GT(gm.EndWaittime, 55) << "its own wait counts from the flag it saw";
  });
  const int masterCount = h.in(0, [] { return ViewManager::VM->CountText->count; });
  const int joinerCount = h.in(1, [] { return ViewManager::VM->CountText->count; });
  EXPECT_GT(masterCount, 40);
  EXPECT_LE(std::abs(joinerCount - masterCount), 1) << "both count down to the first finish + 61 s";

  // The master's wait ends first; its next maze starts the next race on both.
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, built) != first && h.in(1, built) == h.in(0, built); }, 60));
  h.step();
  h.in(1, [&] {
    EXPECT_TRUE(GameManager::GM->GameStart);
    EXPECT_FALSE(GameManager::GM->GameEnd);
    EXPECT_EQ(GameManager::GM->EndWaittime, 61);
  });
}

TEST(MazeRace, TheNextMazeReplacesTheFirstOnEveryClient) {
  harness::Harness h(clients(2, {1}));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return net::inRoom() && !built().empty(); }); }));
  h.in(1, [] { ServerManager::SM->ServerSelect(0); });
  const std::string first = h.in(0, built);
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, built) == first; }));
  std::vector<eng::Ref<eng::GameObject>> old = h.in(1, [] {
    std::vector<eng::Ref<eng::GameObject>> v;
    for (auto& holder : mm()->Holder) v.push_back(holder);
    return v;
  });
  h.in(1, clearAlerts);

  // The end wait is over on the master: its next tick makes the next maze.
  h.in(0, [] { GameManager::GM->GameStart = false; });
  ASSERT_TRUE(h.runUntil([&] {
    const std::string now = h.in(0, built);
    return !now.empty() && now != first && h.in(1, built) == now;
  }));
  h.step();
  EXPECT_NE(h.in(1, built), first);
  h.in(1, [&] {
    EXPECT_TRUE(alerted("Restart"));
    EXPECT_EQ(elements(), 1) << "the master removed the old element from the room";
    for (auto& ref : old) EXPECT_FALSE(ref);
  });
  EXPECT_EQ(h.in(0, elements), 1);
  EXPECT_EQ(h.in(0, blocks), h.in(1, blocks));
}

TEST(MazeRace, MapCodeFromAnotherClientIsCheckedBeforeAnythingChanges) {
  harness::Harness h(clients(2, {1}));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return net::inRoom() && !built().empty(); }); }));
  h.in(1, [] { ServerManager::SM->ServerSelect(0); });
  const std::string standing = h.in(0, built);
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, built) == standing; }));
  h.run(4);  // the "Restart" of the join has gone
  for (int i : {0, 1}) h.in(i, clearAlerts);
  const int standingBlocks = h.in(1, blocks);
  for (int i : {0, 1}) h.in(i, [] { GameManager::GM->gate = 3; });

  // A maze element that a player (not the room) made: nobody listens to it.
  h.in(1, [] {
    net::instantiate("MazeElement", {1, 0, 0}, eng::Quat{}, 0,
                     eng::ValueList{std::string("3,3.-7,-2,-7,-7,-2,-7,-7,-2,-7,#")});
  });
  // A room-owned element with a code no generator writes.
  h.in(0, [] {
    net::instantiateRoomObject(
        "MazeElement", {1, 0, 0}, eng::Quat{}, 0,
        eng::ValueList{std::string("3,5.-7,-2,-7,-7,-7,-7,-2,-2,99,-7,-7,-7,-7,-2,-7,#")});
  });
  h.run(1.5);
  for (int i : {0, 1}) {
    h.in(i, [&] {
      EXPECT_EQ(built(), standing) << "client " << i;
      EXPECT_EQ(blocks(), standingBlocks);
      EXPECT_EQ(GameManager::GM->gate, 3) << "the race flags stay";
      EXPECT_FALSE(alerted("Restart"));
    });
    EXPECT_TRUE(logged(h, i, "not owned by the room")) << "client " << i;
    EXPECT_TRUE(logged(h, i, "map code refused")) << "client " << i;
  }
}

}  // namespace

namespace {

// The key boxes of the built maze, by stage index.
std::vector<Object_KeyBox*> keyBoxes() {
  std::vector<Object_KeyBox*> out;
  for (eng::Transform* t : mm()->mh->transform().children())
    if (auto* kb = t->gameObject().getComponent<Object_KeyBox>()) out.push_back(kb);
  return out;
}
// The keys lying on a box's spare-key cell (the stages also scatter keys of
// their own, which may lie there too: those found right after the build are
// left out).
std::vector<const eng::GameObject*>& scatteredKeys() {
  static std::vector<const eng::GameObject*> keys;
  return keys;
}
void noteScatteredKeys() {
  scatteredKeys().clear();
  for (eng::Transform* t : mm()->mh->transform().children())
    if (t->gameObject().compareTag("Object_Key")) scatteredKeys().push_back(&t->gameObject());
}
std::vector<eng::Vec3> spareKeys() {
  std::vector<eng::Vec3> out;
  const auto& scattered = scatteredKeys();
  for (eng::Transform* t : mm()->mh->transform().children()) {
    if (!t->gameObject().compareTag("Object_Key")) continue;
    if (std::find(scattered.begin(), scattered.end(), &t->gameObject()) != scattered.end()) continue;
    const eng::Vec3 p = t->position();
    for (Object_KeyBox* kb : keyBoxes()) {
      const eng::Vec3 b = kb->transform().position();
      if (p.x == b.x && p.z == b.z - 1) out.push_back(p);
    }
  }
  return out;
}

TEST(MazeRace, KeyBoxesDropOneSpareKeyAfterTheLocalPlayersTimeInTheRace) {
  harness::Harness h(clients(1, {0}));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return !built().empty(); }); }));
  h.in(0, noteScatteredKeys);
  std::vector<eng::Ref<Object_KeyBox>> boxes = h.in(0, [] {
    std::vector<eng::Ref<Object_KeyBox>> v;
    for (auto* kb : keyBoxes()) v.push_back(kb);
    return v;
  });
  ASSERT_EQ(boxes.size(), 8u);
  // Without a local player the timers stand still.
  h.run(30);
  h.in(0, [&] {
    for (size_t n = 0; n < boxes.size(); ++n)
      EXPECT_FLOAT_EQ(boxes[n]->deletetime, Object_KeyBox::kSpareKeyDelay[n]);
    EXPECT_TRUE(spareKeys().empty());
    // A local player in the race (its behaviour is not needed here: the object stays inactive).
    eng::GameObject* player = eng::createObject("LocalPlayer");
    player->setActive(false);
    GameManager::GM->PlayerTransform = player->addComponent<Player_Controller>();
    boxes[1]->clear = true;  // opened: it drops nothing
  });
  h.run(99.5f);
  EXPECT_TRUE(h.in(0, spareKeys).empty());
  h.run(1.0f);
  h.in(0, [&] {
    const std::vector<eng::Vec3> keys = spareKeys();
    ASSERT_EQ(keys.size(), 1u) << "stage 1's box, after 100 s";
    const eng::Vec3 box = boxes[0]->transform().position();
    EXPECT_EQ(keys[0].x, box.x);
    EXPECT_EQ(keys[0].z, box.z - 1);
    EXPECT_FALSE(boxes[0]->delete_);
  });
  h.run(100.0f);
  h.in(0, [&] {
    EXPECT_EQ(spareKeys().size(), 1u) << "one key per box; the opened box of stage 2 drops none";
    EXPECT_TRUE(boxes[1]->delete_);
    EXPECT_LT(boxes[2]->deletetime, 400 - 199);
  });
}

}  // namespace

namespace {

TEST(MazeRace, ThisClientsFlagsLeaveTheRoomWithTheOldMaze) {
  eng::Templates::add("Test/Flag", [](eng::GameObject& o) { o.addComponent<net::NetworkView>(); });
  harness::Harness h(clients(3, {1, 2}));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return net::inRoom() && !built().empty(); }); }));
  const std::string first = h.in(0, built);
  h.in(1, [] { ServerManager::SM->ServerSelect(0); });
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, built) == first; }));
  // Client 1 plants a flag; every copy stands under its client's rank holder.
  h.in(1, [] { net::instantiate("Test/Flag", {3, 0, 3}, eng::Quat{}, 0); });
  auto holdFlag = [] {
    eng::GameObject* f = eng::World::current().find("Flag");
    if (f && f->transform().parent() == nullptr) f->transform().setParent(&mm()->rankflag->transform());
    return f != nullptr;
  };
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, holdFlag) && h.in(1, holdFlag); }));

  h.in(0, [] { GameManager::GM->GameStart = false; });
  ASSERT_TRUE(h.runUntil([&] {
    const std::string now = h.in(0, built);
    return !now.empty() && now != first && h.in(1, built) == now;
  }));
  h.step();
  for (int i : {0, 1}) EXPECT_EQ(h.in(i, [] { return mm()->rankflag->transform().childCount(); }), 0) << i;
  // A client joining now gets the new maze and no flag: the owner removed it from the room.
  h.in(2, [] { ServerManager::SM->ServerSelect(0); });
  const std::string second = h.in(0, built);
  ASSERT_TRUE(h.runUntil([&] { return h.in(2, built) == second; }));
  h.run(0.5);
  EXPECT_EQ(h.in(2, [] { return eng::World::current().find("Flag"); }), nullptr);
}

}  // namespace
