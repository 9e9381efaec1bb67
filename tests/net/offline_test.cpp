// Offline mode: the single-player room served by the same client interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/net.h"

namespace {

// Every Listener in a test appends here, so entries stand in order of arrival and two listeners
// give two entries for one report. SetUp empties it, because it outlives the fixture and would
// carry entries into the next test.
std::vector<std::string> g_log;

// Listens to the client's reports.
class Listener : public eng::Component {
 public:
  void OnConnectedToMaster() { g_log.push_back("connected"); }
  // value_or keeps the handler valid when there is no current room: it then logs "joined:" plus
  // the name of a default RoomInfo instead of reading an empty optional.
  void OnJoinedRoom() { g_log.push_back("joined:" + net::currentRoom().value_or(net::RoomInfo{}).name); }
  void OnDisconnected() { g_log.push_back("disconnected"); }
  ENG_METHODS(Listener, ENG_METHOD(OnConnectedToMaster), ENG_METHOD(OnJoinedRoom), ENG_METHOD(OnDisconnected))
};

// The network object of the tests: reads its spawn data when it is created.
class Thing : public eng::Component {
 public:
  // Records what is already in place when the component is created: the view, its id and the spawn
  // data. The template has to add the NetworkView before the Thing for the lookup to find it.
  void onCreate() override {
    auto* v = getComponent<net::NetworkView>();
    seenAtCreate = v ? v->viewId() : -1;
    // toString puts quotes around a string value, so the spawn datum map# ends up as "map#" with
    // the quotes in the label.
    if (v && !v->instantiationData().empty()) label = toString(v->instantiationData()[0]);
  }
  void Say(const std::string& s) {
    said.push_back(s + " from " + std::to_string(net::currentMessage().senderActor));
  }
  void Poke() { ++pokes; }
  int seenAtCreate = 0;
  std::string label;
  std::vector<std::string> said;
  int pokes = 0;
  ENG_METHODS(Thing, ENG_METHOD(Say), ENG_METHOD(Poke))
};

class OfflineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // The view comes first because Thing::onCreate looks for it on the same object.
    eng::Templates::add("Test/Thing", [](eng::GameObject& root) {
      root.addComponent<net::NetworkView>();
      root.addComponent<Thing>();
    });
    // Held by pointer so that the scope opens here and closes in TearDown, while the world it
    // refers to still exists.
    scope = std::make_unique<eng::World::Scope>(world);
    net::configure(world, net::ClientConfig{});
    listener = world.createObject("listener")->addComponent<Listener>();
  }
  void TearDown() override { scope.reset(); }
  void frame() { world.frame(0.02f); }

  // Declared before scope, so that even without TearDown the scope would be destroyed first,
  // members going in reverse order.
  eng::World world{eng::WorldConfig{"offline", 0.02f, 1.0f / 3, 11, false}};
  std::unique_ptr<eng::World::Scope> scope;
  Listener* listener = nullptr;
};

TEST_F(OfflineTest, ConnectsAtOnceAndJoinsAOnePlayerRoomAsMaster) {
  net::setOfflineMode(true);
  EXPECT_TRUE(net::connected());
  EXPECT_TRUE(net::offlineMode());
  EXPECT_FALSE(net::inRoom());
  EXPECT_TRUE(g_log.empty()) << "reports arrive between steps, not inside the call";
  frame();
  ASSERT_EQ(g_log, std::vector<std::string>{"connected"});

  net::joinRandomRoom();
  ASSERT_TRUE(net::inRoom());
  auto room = net::currentRoom();
  ASSERT_TRUE(room);
  // An offline room gets a short name of under 16 characters; the rooms test expects at least 16
  // for a room the server names.
  EXPECT_LT(room->name.size(), 16u);
  EXPECT_EQ(room->playerCount, 1);
  EXPECT_TRUE(net::isMasterClient());
  EXPECT_EQ(net::masterActor(), net::localActor());
  ASSERT_EQ(net::players().size(), 1u);
  EXPECT_TRUE(net::players()[0].isLocal);
  frame();
  EXPECT_EQ(g_log.back(), "joined:" + room->name);
}

TEST_F(OfflineTest, NamedRoomKeepsItsName) {
  net::setOfflineMode(true);
  // The second option is false and comes back as visible == false below. No frame is needed in
  // between, since an offline join takes effect inside the call.
  net::joinOrCreateRoom("ch7", net::RoomOptions{16, false, true, true});
  ASSERT_TRUE(net::currentRoom());
  EXPECT_EQ(net::currentRoom()->name, "ch7");
  EXPECT_FALSE(net::currentRoom()->visible);
}

TEST_F(OfflineTest, InstantiatedObjectSeesItsViewAndDataWhenCreated) {
  net::setOfflineMode(true);
  // Being connected is not enough: before a room is joined the call returns null.
  EXPECT_EQ(net::instantiate("Test/Thing", {1, 2, 3}, {}, 0, {std::string("map#")}), nullptr)
      << "no network object outside a room";
  net::joinRandomRoom();
  eng::GameObject* obj = net::instantiate("Test/Thing", {1, 2, 3}, {}, 0, {std::string("map#"), 7});
  ASSERT_NE(obj, nullptr);
  auto* view = obj->getComponent<net::NetworkView>();
  auto* thing = obj->getComponent<Thing>();
  // Equal ids show that the view had its id before onCreate ran. The check against 0 on the next
  // line matters too, because seenAtCreate starts at 0 and two zeros would also compare equal.
  EXPECT_EQ(thing->seenAtCreate, view->viewId());
  EXPECT_NE(view->viewId(), 0);
  EXPECT_EQ(thing->label, "\"map#\"");
  EXPECT_TRUE(view->isMine());
  EXPECT_EQ(view->ownerActor(), net::localActor());
  EXPECT_EQ(obj->transform().position(), eng::Vec3(1, 2, 3));

  eng::GameObject* roomObj = net::instantiateRoomObject("Test/Thing", {}, {}, 0);
  ASSERT_NE(roomObj, nullptr);
  auto* rv = roomObj->getComponent<net::NetworkView>();
  EXPECT_TRUE(rv->isRoomObject());
  EXPECT_TRUE(rv->isMine()) << "the master owns the room's objects";
  EXPECT_NE(rv->viewId(), view->viewId());

  // A template name that was not registered gives null even inside a room.
  EXPECT_EQ(net::instantiate("Test/Missing", {}, {}, 0), nullptr);
}

TEST_F(OfflineTest, RemoteCallToAllRunsOnTheOwnCopyBeforeTheSendReturns) {
  net::setOfflineMode(true);
  net::joinRandomRoom();
  eng::GameObject* obj = net::instantiate("Test/Thing", {}, {}, 0);
  auto* view = obj->getComponent<net::NetworkView>();
  auto* thing = obj->getComponent<Thing>();
  view->rpc("Say", net::Target::All, std::string("hi"));
  // No frame has run since the rpc, so the entry can only come from a call made inside it.
  ASSERT_EQ(thing->said.size(), 1u);
  EXPECT_EQ(thing->said[0], "hi from " + std::to_string(net::localActor()));
  view->rpc("Say", net::Target::Others, std::string("nobody"));
  view->rpc("Poke", net::Target::All);
  // The frame gives a deferred delivery the chance to show up; the count must still be 1 after it.
  frame();
  EXPECT_EQ(thing->said.size(), 1u) << "nobody else is in an offline room";
  EXPECT_EQ(thing->pokes, 1);
}

TEST_F(OfflineTest, CallsWithAnUnknownMethodOrAWrongArgumentAreDroppedAndCounted) {
  net::setOfflineMode(true);
  net::joinRandomRoom();
  eng::GameObject* obj = net::instantiate("Test/Thing", {}, {}, 0);
  auto* view = obj->getComponent<net::NetworkView>();
  auto* thing = obj->getComponent<Thing>();
  // The test compares against this starting value, so it does not depend on the counter being
  // zero.
  auto before = net::stats().dropped;
  // Three kinds of mismatch: an int where Say takes a string, a name outside the method table, and
  // one argument too many for Poke. Each adds one to dropped, and none runs the method.
  view->rpc("Say", net::Target::All, 5);
  view->rpc("Nope", net::Target::All);
  view->rpc("Poke", net::Target::All, std::string("extra"));
  EXPECT_TRUE(thing->said.empty());
  EXPECT_EQ(thing->pokes, 0);
  EXPECT_EQ(net::stats().dropped, before + 3);
}

TEST_F(OfflineTest, NetworkDestroyRemovesTheObjectAndToleratesACopyAlreadyGone) {
  net::setOfflineMode(true);
  net::joinRandomRoom();
  eng::GameObject* obj = net::instantiate("Test/Thing", {}, {}, 0);
  // A Ref turns false once its component is gone, whereas the raw pointer could not be tested
  // after the frame.
  eng::Ref<Thing> thing(obj->getComponent<Thing>());
  net::destroy(obj);
  net::destroy(obj);  // asked twice in one frame
  frame();
  EXPECT_FALSE(thing);
  // Null is accepted and does nothing that the test would notice.
  net::destroy(nullptr);
}

TEST_F(OfflineTest, DisconnectEndsOfflineModeAndTheRoomsObjectsGo) {
  net::setOfflineMode(true);
  net::joinRandomRoom();
  eng::Ref<Thing> thing(net::instantiate("Test/Thing", {}, {}, 0)->getComponent<Thing>());
  frame();
  // Drops the "connected" entry, so that the exact comparison below sees only what the disconnect
  // reports.
  g_log.clear();
  net::disconnect();
  EXPECT_FALSE(net::offlineMode());
  EXPECT_FALSE(net::connected());
  EXPECT_FALSE(net::inRoom());
  // The state flags change inside disconnect(), but the report and the removal of the objects are
  // checked only after a frame.
  frame();
  EXPECT_FALSE(thing);
  EXPECT_EQ(g_log, std::vector<std::string>{"disconnected"});
  net::setOfflineMode(true);
  frame();
  EXPECT_EQ(g_log.back(), "connected") << "offline mode works again after a disconnect";
}

// Five objects besides the usual listener decide who is reached: the inactive object, the disabled
// component and the Thing without the method stay silent. The listener from SetUp and "second"
// remain, hence two entries.
TEST_F(OfflineTest, ReportsReachEveryActiveComponentWithTheMethodOnly) {
  auto* second = world.createObject("second")->addComponent<Listener>();
  auto* sleeping = world.createObject("sleeping");
  sleeping->addComponent<Listener>();
  sleeping->setActive(false);
  auto* child = world.createObject("child", &second->transform())->addComponent<Listener>();
  child->setEnabled(false);
  world.createObject("other")->addComponent<Thing>();
  net::setOfflineMode(true);
  frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"connected", "connected"}));
}

}  // namespace

namespace {

class FailProbe : public eng::Component {
 public:
  // 0 stands for no report so far, which lets the test tell a call that has not failed yet from
  // one that has.
  int cause = 0;
  void OnConnectionFail(int c) { cause = c; }
  ENG_METHODS(FailProbe, ENG_METHOD(OnConnectionFail))
};

TEST(NetConnect, AnUnusableRegionAddressOrUnknownRegionFailsOnTheNextFrame) {
  struct Case {
    std::string region;
    int cause;
  };
  // "eu" is in the region table but its address has no port, which ends as a timeout; "xx" is not
  // in the table and is refused as an invalid region.
  for (const Case& c : {Case{"eu", net::kCauseTimeout}, Case{"xx", net::kCauseInvalidRegion}}) {
    // A fresh world for each case, so the probe starts at cause 0 and no connection state carries
    // over. The scope is declared after it and is therefore closed first.
    eng::World world(eng::WorldConfig{"bad", 0.02f, 1.0f / 3, 3, false});
    eng::World::Scope scope(world);
    net::ClientConfig cfg;
    cfg.regions = {net::Region{"eu", "no port here"}};
    net::configure(world, cfg);
    auto* probe = world.createObject("probe")->addComponent<FailProbe>();
    net::connect(net::ConnectSettings{net::HostType::FixedRegion, c.region, "id"}, "1.1");
    EXPECT_EQ(probe->cause, 0) << "not inside the call";
    EXPECT_FALSE(net::connected());
    world.frame(0.02f);
    EXPECT_EQ(probe->cause, c.cause) << c.region;
    EXPECT_FALSE(net::connecting());
  }
}

}  // namespace
