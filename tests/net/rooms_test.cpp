// Clients and the room server on the in-process network: connection, rooms,
// master hand-over, network objects, remote calls and streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/net.h"
#include "tests/support/harness.h"

namespace {

// Records the client's reports in its world.
class Reports : public eng::Component {
 public:
  // Reports in order of arrival, with any number appended after a colon, such as "left:2". Nothing
  // is removed unless a test clears it, so a wait for a repeated report must clear it first.
  std::vector<std::string> seen;
  // 0 until a connection failure arrives; RefusalsCarryTheirCause waits for it to change.
  int lastCause = 0;
  void OnConnectedToMaster() { seen.push_back("master"); }
  void OnJoinedLobby() { seen.push_back("lobby"); }
  void OnJoinedRoom() { seen.push_back("joined"); }
  void OnJoinRandomFailed() { seen.push_back("randomFailed"); }
  void OnCreateRoomFailed() { seen.push_back("createFailed"); }
  void OnJoinRoomFailed() { seen.push_back("joinFailed"); }
  void OnDisconnected() { seen.push_back("disconnected"); }
  void OnConnectionFail(int cause) {
    lastCause = cause;
    seen.push_back("fail:" + std::to_string(cause));
  }
  void OnPlayerEnteredRoom(int a) { seen.push_back("entered:" + std::to_string(a)); }
  void OnPlayerLeftRoom(int a) { seen.push_back("left:" + std::to_string(a)); }
  void OnMasterClientSwitched(int a) { seen.push_back("master:" + std::to_string(a)); }
  // Compares whole entries, so "left:2" does not match "left:21", and "master" does not match
  // "master:1".
  bool has(const std::string& s) const { return std::find(seen.begin(), seen.end(), s) != seen.end(); }
  ENG_METHODS(Reports, ENG_METHOD(OnConnectedToMaster), ENG_METHOD(OnJoinedLobby), ENG_METHOD(OnJoinedRoom),
              ENG_METHOD(OnJoinRandomFailed), ENG_METHOD(OnCreateRoomFailed), ENG_METHOD(OnJoinRoomFailed),
              ENG_METHOD(OnDisconnected), ENG_METHOD(OnConnectionFail), ENG_METHOD(OnPlayerEnteredRoom),
              ENG_METHOD(OnPlayerLeftRoom), ENG_METHOD(OnMasterClientSwitched))
};

// A network object that takes remote calls and streams its position.
class Mover : public eng::Component, public net::StreamObserver {
 public:
  // Each entry is the text, then @ and the sender's actor number, so "a" sent by actor 1 is kept
  // as "a@1".
  std::vector<std::string> calls;
  std::vector<int> seq;
  eng::Vec3 streamed{};
  // Counts complete records read. It stays 0 on the owner, which only writes.
  int records = 0;
  // Registers this component as the one the view streams. The pointer is used unchecked, so the
  // template must add the view before the Mover.
  void onCreate() override { getComponent<net::NetworkView>()->observed = this; }
  void Say(const std::string& s) {
    calls.push_back(s + "@" + std::to_string(net::currentMessage().senderActor));
  }
  void Seq(int n) { seq.push_back(n); }
  // One method serves both directions, so the writing and reading halves must keep the same fields
  // in the same order: x, y, z as three floats.
  void serializeView(net::Stream& s, const net::MessageInfo&) override {
    if (s.isWriting()) {
      eng::Vec3 p = transform().position();
      s.write(p.x);
      s.write(p.y);
      s.write(p.z);
      return;
    }
    // The initializers of one declaration run from left to right, so the reads follow the order of
    // the writes.
    auto x = s.read<float>(), y = s.read<float>(), z = s.read<float>();
    // A record that lacks a value or holds a wrong type is dropped whole: streamed keeps the last
    // complete position and records does not grow.
    if (!x || !y || !z) return;
    streamed = {*x, *y, *z};
    ++records;
  }
  ENG_METHODS(Mover, ENG_METHOD(Say), ENG_METHOD(Seq))
};

// The order inside the template is fixed by Mover::onCreate, which needs the view at once.
// Registering again under the same name happens with each new Rooms.
void registerTemplates() {
  eng::Templates::add("Test/Mover", [](eng::GameObject& root) {
    root.addComponent<net::NetworkView>();
    root.addComponent<Mover>();
  });
}

// A harness whose worlds each carry a Reports component.
harness::Options withReports(int n, harness::Options o) {
  // Done before the options reach the harness, so the template exists by the time a client can
  // spawn or receive a Test/Mover.
  registerTemplates();
  o.clients = n;
  // Replaces any setUp the caller put in the options. The object's name matters, since
  // Rooms::reports finds it by "reports".
  o.setUp = [](eng::World& w, int) { w.createObject("reports")->addComponent<Reports>(); };
  return o;
}

// Wraps the harness for these tests. The int taken by its methods is the client's index, counted
// from 0, and not its actor number in a room: in the pause test, client 1 is actor 2.
struct Rooms {
  explicit Rooms(int n, harness::Options o = {}) : h(withReports(n, std::move(o))) {}
  Reports& reports(int i) {
    // The lookup runs inside client i's world, so the same object name gives a different component
    // for each client.
    return *h.in(i, [] { return eng::find("reports")->getComponent<Reports>(); });
  }
  void connect(int i, const std::string& region = "eu") {
    // Only starts the connection; the caller has to run the harness until a report or state change
    // arrives.
    auto s = h.connectSettings(region);
    h.in(i, [&] { net::connect(s, "1.1"); });
  }
  bool connectAll() {
    // All clients start before the wait begins, so they connect side by side and the order in
    // which they finish is left open.
    for (int i = 0; i < h.size(); ++i) connect(i);
    return h.runUntil([&] { return h.all([] { return net::connected(); }); });
  }
  // Client i joins or creates the named room and waits for it.
  bool enter(int i, const std::string& room, net::RoomOptions o = {}) {
    // The client must be connected already. A refused join never puts it in a room, so the result
    // is then false once the harness stops waiting.
    h.in(i, [&] { net::joinOrCreateRoom(room, o); });
    return h.runUntil([&] { return h.in(i, [] { return net::inRoom(); }); });
  }
  std::vector<Mover*> movers(int i) {
    // Looks at root objects only and leaves out those already marked for destruction. The result
    // follows the order of the world's roots, which the late-joiner test compares with the order
    // of creation. The pointers are raw, so fetch them again after steps that may remove objects.
    return h.in(i, [] {
      std::vector<Mover*> out;
      for (auto* r : eng::World::current().roots())
        if (auto* m = r->getComponent<Mover>(); m && !r->destroyRequested()) out.push_back(m);
      return out;
    });
  }
  harness::Harness h;
};

TEST(NetRooms, ConnectReportsMasterServerAndTheRegion) {
  Rooms r(1);
  r.connect(0, "jp");
  // No step has run since the call, so the attempt must be visible as connecting before any reply.
  EXPECT_TRUE(r.h.in(0, [] { return net::connecting(); }));
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(0).has("master"); }));
  EXPECT_TRUE(r.h.in(0, [] { return net::connected() && !net::inRoom(); }));
  EXPECT_EQ(r.h.in(0, [] { return net::region(); }), "jp");
  EXPECT_FALSE(r.reports(0).has("lobby")) << "the default configuration never joins a lobby";
}

TEST(NetRooms, BestRegionPingsTheTableAndConnects) {
  Rooms r(1);
  auto s = r.h.connectSettings();
  s.host = net::HostType::BestRegion;
  r.h.in(0, [&] { net::connect(s, "1.1"); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(0).has("master"); }));
  // Which region wins depends on the pings, so the test asks only that one was chosen.
  EXPECT_FALSE(r.h.in(0, [] { return net::region(); }).empty());
}

TEST(NetRooms, LobbyIsJoinedOnlyWhenConfigured) {
  Rooms r(1);
  // Must be set before connecting. The client then reports the lobby instead of the master server,
  // which is why "master" stays absent.
  r.h.in(0, [] { net::setJoinLobbyOnConnect(true); });
  r.connect(0);
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(0).has("lobby"); }));
  EXPECT_FALSE(r.reports(0).has("master"));
}

TEST(NetRooms, RefusalsCarryTheirCause) {
  struct Case {
    const char* name;
    std::string appId, version, region;
    int users;
    int cause;
  };
  // Each row spoils one thing and keeps the rest valid. An empty appId means the harness's own id
  // is kept. The last row has nothing wrong in the request; its user limit of 1 makes the refusal.
  const std::vector<Case> cases = {
      {"wrong application id", "00000000-0000-0000-0000-000000000000", "1.1", "eu", 10,
       net::kCauseInvalidAppId},
      {"wrong version", "", "0.9", "eu", 10, net::kCauseInvalidVersion},
      {"unknown region", "", "1.1", "mars", 10, net::kCauseInvalidRegion},
      {"server full", "", "1.1", "eu", 1, net::kCauseServerFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Options o;
    server::ServerConfig sc = server::configFromSettings();
    // Open lists keep the template and method checks from interfering, leaving only the condition
    // of the row to cause a refusal.
    sc.allowedTemplates = {"*"};
    sc.allowedMethods = {"*"};
    sc.versions = {"1.1"};
    sc.userLimit = c.users;
    o.server = sc;
    Rooms r(2, o);
    // Client 1 takes the single place and must be in before client 0 tries; otherwise client 0
    // could get the place itself.
    if (c.users == 1) {
      r.connect(1);
      ASSERT_TRUE(r.h.runUntil([&] { return r.reports(1).has("master"); }));
    }
    auto s = r.h.connectSettings();
    if (!c.appId.empty()) s.appId = c.appId;
    s.region = c.region;
    r.h.in(0, [&] { net::connect(s, c.version); });
    // Waits for any cause, so a wrong one fails at the comparison below instead of running into
    // the time limit.
    ASSERT_TRUE(r.h.runUntil([&] { return r.reports(0).lastCause != 0; }));
    EXPECT_EQ(r.reports(0).lastCause, c.cause);
    EXPECT_FALSE(r.h.in(0, [] { return net::connected() || net::connecting(); }));
  }
}

TEST(NetRooms, ConnectRightAfterDisconnectWorks) {
  Rooms r(1);
  ASSERT_TRUE(r.connectAll());
  r.h.in(0, [] { net::disconnect(); });
  EXPECT_FALSE(r.h.in(0, [] { return net::connected(); }));
  r.connect(0);
  // The first connection left a "master" entry that would satisfy the wait at once. Clearing after
  // connect() loses nothing, because no step has run yet.
  r.reports(0).seen.clear();
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(0).has("master"); }));
}

TEST(NetRooms, RandomJoinFillsTheFullestOpenVisibleRoom) {
  Rooms r(5);
  ASSERT_TRUE(r.connectAll());
  // No room exists yet, so a random join has nowhere to go and must report failure without
  // creating one.
  r.h.in(0, [] { net::joinRandomRoom(); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(0).has("randomFailed"); }));
  r.h.in(0, [] { net::createRoom("", net::RoomOptions{}); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.h.in(0, [] { return net::inRoom(); }); }));
  std::string unnamed = r.h.in(0, [] { return net::currentRoom()->name; });
  // An empty name asks the server to make one up, and it comes back with at least 16 characters.
  EXPECT_GE(unnamed.size(), 16u);
  ASSERT_TRUE(r.enter(1, "small"));
  ASSERT_TRUE(r.enter(2, "hidden", net::RoomOptions{16, false, true, true}));
  // "unnamed" and "small" have one player each; with client 3 in "small" it is the fullest.
  r.h.in(3, [] { net::joinRandomRoom(); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.h.in(3, [] { return net::inRoom(); }); }));
  // Two open rooms tie at one player, so client 3 may land in either, and the test notes which.
  // That room then has two players against one, so client 4 must follow and make it three.
  std::string first = r.h.in(3, [] { return net::currentRoom()->name; });
  EXPECT_NE(first, "hidden");
  r.h.in(4, [] { net::joinRandomRoom(); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.h.in(4, [] { return net::inRoom(); }); }));
  EXPECT_EQ(r.h.in(4, [] { return net::currentRoom()->name; }), first) << "the fullest room is filled first";
  EXPECT_EQ(r.h.in(4, [] { return net::currentRoom()->playerCount; }), 3);
}

TEST(NetRooms, NamedJoinAndCreateFailuresAreReported) {
  Rooms r(3);
  ASSERT_TRUE(r.connectAll());
  // The first option is the player limit, so the second client fills the room.
  ASSERT_TRUE(r.enter(0, "duo", net::RoomOptions{2, true, true, true}));
  ASSERT_TRUE(r.enter(1, "duo"));
  EXPECT_EQ(r.h.in(0, [] { return net::currentRoom()->playerCount; }), 2);
  // The name is taken, so nothing can be created, and the room is full, so it cannot be joined:
  // this ends as a join failure. createRoom with the same name fails as a creation instead.
  r.h.in(2, [] { net::joinOrCreateRoom("duo", net::RoomOptions{}); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(2).has("joinFailed"); }));
  r.h.in(2, [] { net::createRoom("duo", net::RoomOptions{}); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(2).has("createFailed"); }));
  EXPECT_FALSE(r.h.in(2, [] { return net::inRoom(); }));
  // A refused room request costs the client only that request; the connection stays up.
  EXPECT_TRUE(r.h.in(2, [] { return net::connected(); }));
}

TEST(NetRooms, ARoomRequestThatCannotBeWrittenFailsAtOnce) {
  // 65 bytes: longer than a room name travels in.
  const std::string tooLong(65, 'x');
  Rooms r(1);
  ASSERT_TRUE(r.connectAll());
  r.h.in(0, [&] { net::joinOrCreateRoom(tooLong, net::RoomOptions{}); });
  // The tight limit of 2 is the point here: the client has to report the failure itself and not
  // wait for an answer that would never come.
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(0).has("joinFailed"); }, 2));
  r.h.in(0, [&] { net::createRoom(tooLong, net::RoomOptions{}); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(0).has("createFailed"); }, 2));

  // The client was never left waiting: a good request still works.
  ASSERT_TRUE(r.enter(0, "short"));
  EXPECT_EQ(r.h.in(0, [] { return net::currentRoom()->name; }), "short");
}

TEST(NetRooms, MasterIsTheLongestPresentAndIsHandedOverWhenItLeaves) {
  Rooms r(3);
  ASSERT_TRUE(r.h.joinAll("race"));
  int a0 = r.h.in(0, [] { return net::localActor(); });
  int a1 = r.h.in(1, [] { return net::localActor(); });
  EXPECT_TRUE(r.h.in(0, [] { return net::isMasterClient(); }));
  EXPECT_EQ(r.h.in(2, [] { return net::masterActor(); }), a0);
  // Client 1 is not the master, so the call is refused on the spot and returns false.
  EXPECT_FALSE(r.h.in(1, [] { return net::setMasterClient(1); })) << "only the master hands the role on";

  r.h.in(0, [] { net::leaveRoom(); });
  // Actor numbers are compared, not indices: with client 0 gone, client 1 has been present longest
  // and takes over, ahead of client 2.
  ASSERT_TRUE(r.h.runUntil([&] { return r.h.in(2, [] { return net::masterActor(); }) == a1; }));
  EXPECT_TRUE(r.h.in(1, [] { return net::isMasterClient(); }));
  EXPECT_TRUE(r.reports(2).has("left:" + std::to_string(a0)));
  EXPECT_TRUE(r.reports(2).has("master:" + std::to_string(a1)));

  int a2 = r.h.in(2, [] { return net::localActor(); });
  // Now the request comes from the master and names a later joiner, so the role can also move
  // against the order of joining.
  EXPECT_TRUE(r.h.in(1, [&] { return net::setMasterClient(a2); }));
  ASSERT_TRUE(r.h.runUntil([&] { return r.h.in(2, [] { return net::isMasterClient(); }); }));
  // The former master has to agree with the new one, or two clients would act as master.
  EXPECT_EQ(r.h.in(1, [] { return net::masterActor(); }), a2);
}

TEST(NetRooms, LateJoinerGetsTheCachedObjectsInOrderWithTheirData) {
  Rooms r(2);
  ASSERT_TRUE(r.connectAll());
  ASSERT_TRUE(r.enter(0, "cache"));
  r.h.in(0, [] {
    // One value of each supported kind used here, with a float next to a double, so that a value
    // changing type on the way would show up below.
    net::instantiate("Test/Mover", {1, 0, 0}, {}, 0,
                     {std::string("first"), 1, 2.5f, 3.25, true, eng::Vec3(1, 2, 3)});
    net::instantiateRoomObject("Test/Mover", {2, 0, 0}, {}, 0, {std::string("room")});
    auto* gone = net::instantiate("Test/Mover", {3, 0, 0}, {}, 0, {std::string("gone")});
    net::instantiate("Test/Mover", {4, 0, 0}, {}, 0, {std::string("last")});
    // Destroyed before client 1 joins. Four objects were made, so the joiner must get three, with
    // "last" following "room" directly.
    net::destroy(gone);
  });
  // Lets the spawns and the destroy reach the server before the second client enters; otherwise it
  // could still be sent the destroyed object.
  r.h.run(0.2);
  ASSERT_TRUE(r.enter(1, "cache"));
  auto copies = r.movers(1);
  ASSERT_EQ(copies.size(), 3u);
  std::vector<std::string> order;
  for (auto* m : copies)
    order.push_back(*eng::item<std::string>(m->getComponent<net::NetworkView>()->instantiationData(), 0));
  // A room object keeps its place between player objects: the cache is replayed in order of
  // creation, not grouped by kind.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "room", "last"}));
  const auto& data = copies[0]->getComponent<net::NetworkView>()->instantiationData();
  ASSERT_EQ(data.size(), 6u);
  // item<T> asks for the exact type: 2.5 must come back as a float and 3.25 as a double.
  EXPECT_EQ(*eng::item<int>(data, 1), 1);
  EXPECT_EQ(*eng::item<float>(data, 2), 2.5f);
  EXPECT_EQ(*eng::item<double>(data, 3), 3.25);
  EXPECT_EQ(*eng::item<bool>(data, 4), true);
  EXPECT_EQ(*eng::item<eng::Vec3>(data, 5), eng::Vec3(1, 2, 3));
  EXPECT_EQ(copies[0]->transform().position(), eng::Vec3(1, 0, 0));
  // The copy belongs to client 0, so the joiner sees it without owning it.
  EXPECT_FALSE(copies[0]->getComponent<net::NetworkView>()->isMine());
  EXPECT_TRUE(copies[1]->getComponent<net::NetworkView>()->isRoomObject());
}

TEST(NetRooms, LeavingPlayersObjectsGoAndRoomObjectsOutliveTheirCreator) {
  Rooms r(3);
  ASSERT_TRUE(r.connectAll());
  ASSERT_TRUE(r.enter(0, "clean"));
  ASSERT_TRUE(r.enter(1, "clean"));
  r.h.in(0, [] {
    net::instantiate("Test/Mover", {}, {}, 0, {std::string("player0")});
    net::instantiateRoomObject("Test/Mover", {}, {}, 0, {std::string("maze")});
  });
  r.h.in(1, [] { net::instantiate("Test/Mover", {}, {}, 0, {std::string("player1")}); });
  // Both clients must hold player0, maze and player1 before the master goes, so that a count of 2
  // later means a removal and not a late arrival.
  ASSERT_TRUE(r.h.runUntil([&] { return r.movers(0).size() == 3 && r.movers(1).size() == 3; }));

  r.h.removeWorld(0);  // the master quits
  // Of the three objects only player0 goes, since maze belongs to the room although the same
  // client created it.
  ASSERT_TRUE(r.h.runUntil([&] { return r.movers(1).size() == 2; }));
  std::vector<std::string> left;
  for (auto* m : r.movers(1))
    left.push_back(*eng::item<std::string>(m->getComponent<net::NetworkView>()->instantiationData(), 0));
  // Sorted because this test is about which objects remain, not their order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"maze", "player1"}));
  EXPECT_TRUE(r.h.in(1, [] { return net::isMasterClient(); }));

  // A client that was never there before sees only what the server still keeps, which shows that
  // player0 left the cache as well as the worlds.
  ASSERT_TRUE(r.enter(2, "clean"));
  EXPECT_EQ(r.movers(2).size(), 2u) << "the leaver's cache entries went with it";
}

TEST(NetRooms, RemoteCallToAllRunsOnTheSenderFirstAndReachesTheOthersInOrder) {
  Rooms r(3);
  ASSERT_TRUE(r.connectAll());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(r.enter(i, "rpc"));
  r.h.in(0, [] { net::instantiate("Test/Mover", {}, {}, 0); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.movers(1).size() == 1 && r.movers(2).size() == 1; }));
  int a0 = r.h.in(0, [] { return net::localActor(); });
  int a1 = r.h.in(1, [] { return net::localActor(); });

  // Taken before the calls so that the sender's own copy can be checked inside the lambda, while
  // rpc has only just returned.
  Mover* own = r.movers(0)[0];
  r.h.in(0, [&] {
    own->getComponent<net::NetworkView>()->rpc("Say", net::Target::All, std::string("a"));
    EXPECT_EQ(own->calls.size(), 1u) << "the sender's copy ran before rpc returned";
    own->getComponent<net::NetworkView>()->rpc("Say", net::Target::Others, std::string("b"));
    own->getComponent<net::NetworkView>()->rpc("Say", net::Target::All, std::string("c"));
  });
  // A call on another player's copy of the object (as hit reports are sent).
  r.h.in(1, [&] {
    r.movers(1)[0]->getComponent<net::NetworkView>()->rpc("Say", net::Target::All, std::string("d"));
  });
  // Client 2 sends nothing and must receive all four calls. The short run after it lets the last
  // calls reach the other two clients.
  ASSERT_TRUE(r.h.runUntil([&] { return r.movers(2)[0]->calls.size() == 4; }));
  r.h.run(0.1);
  std::string s0 = "@" + std::to_string(a0), s1 = "@" + std::to_string(a1);
  // The sender skips b, which was for the others only, and gets d from client 1 over the network
  // after its own a and c.
  EXPECT_EQ(own->calls, (std::vector<std::string>{"a" + s0, "c" + s0, "d" + s1}));
  // Client 1 runs its own d at once, before client 0's calls arrive, so d stands first here and
  // last on client 0. Only the order of calls from one sender is the same everywhere.
  EXPECT_EQ(r.movers(1)[0]->calls, (std::vector<std::string>{"d" + s1, "a" + s0, "b" + s0, "c" + s0}));
  auto third = r.movers(2)[0]->calls;
  EXPECT_EQ(std::vector<std::string>(third.begin(), third.begin() + 3),
            (std::vector<std::string>{"a" + s0, "b" + s0, "c" + s0}));

  // Not kept for a later joiner.
  r.h.in(2, [] { net::leaveRoom(); });
  r.h.run(0.1);
  ASSERT_TRUE(r.enter(2, "rpc"));
  ASSERT_EQ(r.movers(2).size(), 1u);
  EXPECT_TRUE(r.movers(2)[0]->calls.empty());
}

TEST(NetRooms, CallsFromAnotherClientAreCheckedAgainstTheMethodTable) {
  Rooms r(2);
  ASSERT_TRUE(r.connectAll());
  ASSERT_TRUE(r.enter(0, "check"));
  ASSERT_TRUE(r.enter(1, "check"));
  r.h.in(0, [] { net::instantiate("Test/Mover", {}, {}, 0); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.movers(1).size() == 1; }));
  // Read on client 1, because the receiving client is the one that counts these drops.
  auto before = r.h.in(1, [] { return net::stats().dropped; });
  r.h.in(0, [&] {
    auto* v = r.movers(0)[0]->getComponent<net::NetworkView>();
    v->rpc("Say", net::Target::Others, 42);  // wrong argument type
    v->rpc("Missing", net::Target::Others);
    // Sent last on purpose. Calls from one sender arrive in order, so once "ok" has run, the two
    // bad calls before it have already been dealt with and the count is final.
    v->rpc("Say", net::Target::Others, std::string("ok"));
  });
  ASSERT_TRUE(r.h.runUntil([&] { return !r.movers(1)[0]->calls.empty(); }));
  EXPECT_EQ(r.movers(1)[0]->calls.size(), 1u);
  EXPECT_EQ(r.h.in(1, [] { return net::stats().dropped; }), before + 2);
}

TEST(NetRooms, StreamsCarryTheOwnersRecordAtTheSendRate) {
  Rooms r(2);
  ASSERT_TRUE(r.connectAll());
  ASSERT_TRUE(r.enter(0, "stream"));
  ASSERT_TRUE(r.enter(1, "stream"));
  EXPECT_EQ(r.h.in(0, [] { return net::sendRate(); }), 10);
  // A Ref is kept because the owner's component is used again over many later steps.
  eng::Ref<Mover> own =
      r.h.in(0, [] { return net::instantiate("Test/Mover", {}, {}, 0)->getComponent<Mover>(); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.movers(1).size() == 1; }));
  Mover* copy = r.movers(1)[0];
  r.h.in(0, [&] { own->transform().setPosition({5, 1, -2}); });
  // Records may have arrived before the measurement, so only the growth counts: 2 seconds at 10 a
  // second give 20, with 3 to spare for where the sends fall.
  int start = copy->records;
  r.h.run(2.0);
  EXPECT_EQ(copy->streamed, eng::Vec3(5, 1, -2));
  EXPECT_NEAR(copy->records - start, 20, 3) << "10 records a second";
  EXPECT_EQ(own->records, 0) << "the owner writes, it does not read";
  r.h.in(0, [&] { own->transform().setPosition({7, 0, 0}); });
  // About three send intervals at 10 records a second, enough for the new position to arrive.
  r.h.run(0.3);
  EXPECT_EQ(copy->streamed, eng::Vec3(7, 0, 0)) << "the last record wins";
}

TEST(NetRooms, NetworkTimeIsSharedByTheRoomsClients) {
  harness::Options o;
  o.link = {0, 0, 0.02, 0.04};
  Rooms r(2, o);
  ASSERT_TRUE(r.connectAll());
  // Gives both clients time to measure the link and bring their clocks together before they are
  // compared.
  r.h.run(3.0);
  double t0 = r.h.in(0, [] { return net::time(); });
  double t1 = r.h.in(1, [] { return net::time(); });
  EXPECT_NEAR(t0, t1, 0.02);
  int ping = r.h.in(0, [] { return net::ping(); });
  // The link delays 0.02 to 0.04 make a round trip of 40 to 80 ms; the bounds leave some room on
  // both sides for the frame steps.
  EXPECT_GE(ping, 35);
  EXPECT_LE(ping, 90);
}

TEST(NetRooms, PausedQueueHoldsMessagesAndTheServerDropsASilentClient) {
  Rooms r(2);
  ASSERT_TRUE(r.connectAll());
  ASSERT_TRUE(r.enter(0, "pause"));
  ASSERT_TRUE(r.enter(1, "pause"));
  r.h.in(1, [] {
    // A short timeout of 3 makes the later drop happen within the test, yet leaves the first pause
    // of 1 second well inside it.
    net::setBackgroundTimeout(3);
    net::setMessageQueueRunning(false);
  });
  r.h.in(0, [] { net::instantiate("Test/Mover", {}, {}, 0); });
  r.h.run(1.0);
  EXPECT_TRUE(r.movers(1).empty()) << "nothing is dispatched while the queue is paused";
  // The spawn was held, not thrown away: it is dispatched soon after the queue runs again.
  r.h.in(1, [] { net::setMessageQueueRunning(true); });
  r.h.run(0.1);
  EXPECT_EQ(r.movers(1).size(), 1u);

  r.h.in(1, [] { net::setMessageQueueRunning(false); });
  // Client 1 joined second and so is actor 2. Client 0 learns of the drop from the server, and the
  // limit of 6.0 is twice the timeout set above.
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(0).has("left:2"); }, 6.0));
  EXPECT_GT(r.h.now(), 3.0);
}

TEST(NetRooms, LostConnectionIsReportedAndTheRoomsObjectsGo) {
  Rooms r(2);
  ASSERT_TRUE(r.connectAll());
  ASSERT_TRUE(r.enter(0, "lost"));
  ASSERT_TRUE(r.enter(1, "lost"));
  r.h.in(0, [] { net::instantiate("Test/Mover", {}, {}, 0); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.movers(1).size() == 1; }));
  // Cuts client 1 off without any goodbye, so it has to notice the silence itself; hence the
  // longer limit of 30.
  r.h.network().setClientLinkDown("client1", true);
  ASSERT_TRUE(r.h.runUntil([&] { return r.reports(1).has("disconnected"); }, 30));
  EXPECT_FALSE(r.h.in(1, [] { return net::connected() || net::inRoom(); }));
  // The objects go on the step after the report, so one more step runs before the world is
  // checked.
  r.h.step();
  EXPECT_TRUE(r.movers(1).empty());
}

TEST(NetSoak, EveryReliableMessageArrivesOnceAndInOrderThroughLossDelayAndDuplicates) {
  harness::Options o;
  o.link = netproto::LinkConditions{0.2, 0.1, 0.01, 0.08};
  // A fixed seed is given with the faulty link, since the minimum counts at the end depend on how
  // many faults occur.
  o.seed = 7;
  Rooms r(3, o);
  ASSERT_TRUE(r.connectAll());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(r.enter(i, "soak"));
  r.h.in(0, [] { net::instantiate("Test/Mover", {}, {}, 0); });
  ASSERT_TRUE(r.h.runUntil([&] { return r.movers(1).size() == 1 && r.movers(2).size() == 1; }));
  // Long enough for the fault counts checked at the end, and about 10 seconds of sending at one
  // call a frame.
  constexpr int kCalls = 600;
  eng::Ref<Mover> own = r.movers(0)[0];
  // One call a frame: 60 a second, under the server's per-client message rate.
  for (int sent = 0; sent < kCalls; ++sent) {
    // The object must outlive the whole run; if a client lost its connection, the test stops here
    // instead of calling through a dead reference.
    ASSERT_TRUE(own);
    r.h.in(0, [&] { own->getComponent<net::NetworkView>()->rpc("Seq", net::Target::Others, sent); });
    r.h.step();
  }
  // Others leaves out the sender, so only clients 1 and 2 collect numbers. Waiting for at least
  // 600 lets lost messages be sent again after the last call.
  ASSERT_TRUE(r.h.runUntil(
      [&] { return r.movers(1)[0]->seq.size() >= kCalls && r.movers(2)[0]->seq.size() >= kCalls; }, 60));
  // Extra time for late duplicates: one that got through would lengthen the list and break the
  // exact comparison.
  r.h.run(1.0);
  std::vector<int> want(kCalls);
  for (int i = 0; i < kCalls; ++i) want[i] = i;
  // Comparing with 0 to 599 in full catches a gap, a repeat and a swap in a single check.
  EXPECT_EQ(r.movers(1)[0]->seq, want);
  EXPECT_EQ(r.movers(2)[0]->seq, want);
  const auto& st = r.h.network().stats();
  // Without these minimums the test could pass on links that never lost, doubled or resent
  // anything, and would prove nothing about recovery.
  EXPECT_GT(st.lost, 100u) << "the links did lose datagrams";
  EXPECT_GT(st.duplicated, 50u);
  EXPECT_GT(st.resent, 50u);
}

}  // namespace
