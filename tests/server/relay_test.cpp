// The room server's rules, driven by raw protocol clients on the in-process
// network (so that a test can send what a well-behaved client never would).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/net/protocol/sim_network.h"
#include "platform/net/protocol/wire.h"
#include "server/room_server.h"

namespace {

using namespace netproto;

constexpr const char* kAppId = "11111111-2222-3333-4444-555555555555";

// Opens its connection in the constructor, so a test must call run() before the client counts as
// connected. all() and last() look through all that has ever arrived and take nothing out, so
// counts grow over a test.
class Raw {
 public:
  Raw(SimNetwork& net, const std::string& name) : conn_(net.clientNetwork(name)->connect("sim:server")) {}
  template <class M>
  void send(const M& m) {
    std::vector<uint8_t> b;
    // ASSERT_TRUE returns from send() alone, not from the test that called it: a message that does
    // not encode is simply not sent, and the test goes on with the failure recorded.
    ASSERT_TRUE(encode(m, b));
    // Only Stream goes unreliably; the other message types take the reliable path, which keeps the
    // order that the multi-step tests count on.
    sendBytes(b, M::type == MessageType::Stream ? Delivery::Unreliable : Delivery::Reliable);
  }
  void sendBytes(const std::vector<uint8_t>& b, Delivery d = Delivery::Reliable) { conn_->send(d, b); }
  bool connected() const { return conn_->state() == ClientConnection::State::Connected; }
  bool closed() const { return conn_->state() == ClientConnection::State::Closed; }
  // Everything received so far, decoded.
  std::vector<Message>& inbox() {
    // Drains the connection into in_, keeping what earlier calls took out. Each packet must decode
    // as exactly one message, so in_ and sizes stay in step: entry i of both belongs to packet i.
    Packet p;
    while (conn_->receive(p)) {
      sizes.push_back(p.bytes.size());
      Message m;
      EXPECT_TRUE(decode(p.bytes.data(), p.bytes.size(), m));
      in_.push_back(std::move(m));
    }
    return in_;
  }
  template <class M>
  std::vector<M> all() {
    std::vector<M> out;
    for (auto& m : inbox())
      if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
    return out;
  }
  template <class M>
  std::optional<M> last() {
    auto v = all<M>();
    if (v.empty()) return std::nullopt;
    return v.back();
  }
  // Packet sizes in order of arrival, filled only by inbox() or the calls built on it; call one of
  // them before reading this.
  std::vector<size_t> sizes;

 private:
  std::unique_ptr<ClientConnection> conn_;
  std::vector<Message> in_;
};

// One server with a small, known configuration on a simulated network. Nothing moves by itself: a
// message sent is seen by the other side only after run(). The server is declared after the
// transport it was given, so it is destroyed first.
class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net = SimNetwork::create(3);
    transport = net->listen("sim:server");
    server::ServerConfig c;
    c.regions = {"eu", "us"};
    c.appIds = {kAppId};
    c.versions = {"1.1"};
    // The tests lean on these numbers: eight users fill the server, and a player's fourth standing
    // object is refused. "Map/Unlisted" and "Teleport" are used as refused names because they are
    // missing from the two lists below.
    c.userLimit = 8;
    c.allowedTemplates = {"Player/Player", "MazeElement"};
    c.allowedMethods = {"Chat", "Hitting"};
    c.maxObjectsPerPlayer = 3;
    rooms = std::make_unique<server::RoomServer>(c, *transport,
                                                 [this](const std::string& l) { log.push_back(l); });
  }
  void run(double seconds) {
    // Steps of 10 ms, the network first and then the server, so that the server handles in the
    // same step what the network has just delivered. run(0.05) is about five such rounds, enough
    // for a request and its answer.
    for (double t = 0; t < seconds; t += 0.01) {
      net->advance(0.01);
      rooms->update(0);
    }
  }
  std::unique_ptr<Raw> admitted(const std::string& name, const std::string& region = "eu") {
    // The connection must stand before Hello is sent, hence the first run(). The checks are EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    auto r = std::make_unique<Raw>(*net, name);
    run(0.05);
    EXPECT_TRUE(r->connected());
    r->send(Hello{kProtocolVersion, region, kAppId, "1.1"});
    run(0.05);
    EXPECT_TRUE(r->last<Welcome>());
    return r;
  }
  // Admitted and in the named room.
  std::unique_ptr<Raw> inRoom(const std::string& name, const std::string& room) {
    // The order of calls matters: the first client in a room becomes actor 1 and the master, the
    // next actor 2, and the tests build view ids from these numbers.
    auto r = admitted(name);
    r->send(JoinOrCreate{room, RoomOptionsMsg{}});
    run(0.05);
    EXPECT_TRUE(r->last<JoinedRoom>());
    return r;
  }
  // The caller picks the view id, as actor * kViewIdsPerActor + n. Nothing is checked here, so a
  // test can also build requests that the server must refuse.
  static Instantiate object(int viewId, const std::string& path, bool roomObject = false) {
    Instantiate m;
    m.f.viewId = viewId;
    m.f.path = path;
    m.f.roomObject = roomObject;
    m.f.data = {std::string("data")};
    return m;
  }
  bool logged(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<SimNetwork> net;
  std::unique_ptr<ServerTransport> transport;
  std::unique_ptr<server::RoomServer> rooms;
  std::vector<std::string> log;
};

TEST_F(RelayTest, NoAnswerBeforeAdmissionIsLargerThanItsRequest) {
  Raw r(*net, "probe");
  run(0.05);
  r.send(Ping{1.0, 0});
  // Since the id sent is "x", the configured id could reach the log only if the server itself
  // wrote it there.
  r.send(Hello{kProtocolVersion, "eu", "x", "1.1"});  // refused: a short, wrong id
  run(0.05);
  auto ping = measure(Ping{1.0, 0}).value();
  auto hello = measure(Hello{kProtocolVersion, "eu", "x", "1.1"}).value();
  // Fills sizes, which the next lines read: entry 0 answers the Ping and entry 1 the Hello, in the
  // order they were sent.
  r.inbox();
  ASSERT_EQ(r.sizes.size(), 2u);
  EXPECT_LE(r.sizes[0], ping);
  EXPECT_LE(r.sizes[1], hello);
  ASSERT_TRUE(r.last<Reject>());
  EXPECT_EQ(r.last<Reject>()->cause, kCauseInvalidAppId);
  EXPECT_FALSE(logged(kAppId)) << "the application id is never logged";
}

// A room request without a Hello before it costs the connection and counts in cutOff, unlike the
// bad requests of an admitted player, which are merely dropped.
TEST_F(RelayTest, RoomMessagesBeforeAdmissionCutTheClientOff) {
  Raw r(*net, "early");
  run(0.05);
  r.send(JoinRandom{});
  run(0.2);
  EXPECT_TRUE(r.closed());
  EXPECT_EQ(rooms->stats().cutOff, 1u);
}

TEST_F(RelayTest, RelayedMessagesCarryTheSenderWhateverItClaims) {
  auto a = inRoom("a", "r");
  auto b = inRoom("b", "r");
  a->send(object(1 * kViewIdsPerActor + 1, "Player/Player"));
  run(0.05);
  ASSERT_EQ(b->all<Instantiated>().size(), 1u);
  EXPECT_EQ(b->all<Instantiated>()[0].owner, 1);
  // A call on another player's object is allowed, so b may call "Hitting" on a's view. The sender,
  // 2, has to come from the connection; the text "me" is only the argument.
  b->send(Rpc{RpcFields{1 * kViewIdsPerActor + 1, "Hitting", 0, 0, std::string("me")}});
  run(0.05);
  auto got = a->all<RpcFrom>();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].sender, 2);
  EXPECT_TRUE(b->all<RpcFrom>().empty()) << "the sender ran its own copy already";
}

// Client c does nothing but listen, so what it receives is exactly what the server let through.
// Requests that must fail are mixed with valid ones, which shows that a refusal does not stop what
// comes after it.
TEST_F(RelayTest, ObjectsFollowTheOwnershipRules) {
  auto a = inRoom("a", "r");  // actor 1, the master
  auto b = inRoom("b", "r");  // actor 2
  auto c = inRoom("c", "r");  // actor 3 watches
  int aView = 1 * kViewIdsPerActor + 1;
  a->send(object(aView, "Player/Player"));
  b->send(object(1 * kViewIdsPerActor + 2, "Player/Player"));      // in another actor's range
  b->send(object(2 * kViewIdsPerActor + 1, "Map/Unlisted"));       // template not allowed
  b->send(object(2 * kViewIdsPerActor + 2, "MazeElement", true));  // room object, not the master
  // The view id lies in actor 1's range, yet the object belongs to the room: ownership follows the
  // roomObject flag, which only the master may set, and not the id.
  a->send(object(1 * kViewIdsPerActor + 3, "MazeElement", true));
  run(0.05);
  auto made = c->all<Instantiated>();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].f.viewId, aView);
  EXPECT_EQ(made[1].owner, 0) << "a room object belongs to the room";

  b->send(Stream{StreamFields{aView, 0, {1.0f}}});       // not the owner
  b->send(Destroy{aView});                               // not the owner
  b->send(Rpc{RpcFields{aView, "Teleport", 0, 0, {}}});  // method not allowed
  run(0.05);
  EXPECT_TRUE(c->all<StreamFrom>().empty());
  EXPECT_TRUE(c->all<Destroyed>().empty());
  EXPECT_TRUE(c->all<RpcFrom>().empty());
  EXPECT_FALSE(b->closed()) << "a bad message is dropped, the sender stays";
  // Three refused objects from the first round and the refused stream, destroy and call from the
  // second make six.
  EXPECT_GE(rooms->stats().dropped, 6u);

  a->send(Stream{StreamFields{aView, 0, {1.0f}}});
  // Of these three destroys just one may reach c: this one comes from a player who is not the
  // master, and the last one finds its object gone.
  b->send(Destroy{1 * kViewIdsPerActor + 3});  // the room's object, not the master
  a->send(Destroy{aView});
  a->send(Destroy{aView});  // already gone: ignored
  run(0.05);
  ASSERT_EQ(c->all<StreamFrom>().size(), 1u);
  EXPECT_EQ(c->all<StreamFrom>()[0].sender, 1);
  ASSERT_EQ(c->all<Destroyed>().size(), 1u);
  EXPECT_EQ(c->all<Destroyed>()[0].viewId, aView);
  EXPECT_EQ(c->all<Destroyed>()[0].sender, 1);
}

// Separates the two lifetimes: a player's object goes when its owner leaves, a room object stays.
// The late joiner checks the server's own store, since it can learn of objects only by the replay.
TEST_F(RelayTest, LeaverObjectsAreRemovedAndTheOthersTold) {
  auto a = inRoom("a", "r");
  auto b = inRoom("b", "r");
  b->send(object(2 * kViewIdsPerActor + 1, "Player/Player"));
  a->send(object(1 * kViewIdsPerActor + 1, "MazeElement", true));
  run(0.05);
  b->send(LeaveRoom{});
  run(0.05);
  ASSERT_EQ(a->all<Destroyed>().size(), 1u);
  EXPECT_EQ(a->all<Destroyed>()[0].viewId, 2 * kViewIdsPerActor + 1);
  EXPECT_EQ(a->last<PlayerLeft>()->actor, 2);
  EXPECT_TRUE(b->last<LeftRoom>());
  auto late = inRoom("late", "r");
  auto replay = late->all<Instantiated>();
  ASSERT_EQ(replay.size(), 1u);
  EXPECT_EQ(replay[0].f.path, "MazeElement");
}

TEST_F(RelayTest, OnePlayerCannotGrowTheRoomsCacheWithoutBound) {
  auto a = inRoom("a", "r");
  auto b = inRoom("b", "r");
  // With a limit of 3, objects 1 to 3 go through and 4 and 5 are dropped.
  for (int n = 1; n <= 5; ++n) a->send(object(1 * kViewIdsPerActor + n, "Player/Player"));
  run(0.05);
  EXPECT_EQ(b->all<Instantiated>().size(), 3u);
  // The limit counts standing objects, not those ever made. Destroying one leaves two, so number 6
  // is accepted, and b has then seen 3 + 1 = 4 in all.
  a->send(Destroy{1 * kViewIdsPerActor + 1});
  a->send(object(1 * kViewIdsPerActor + 6, "Player/Player"));
  run(0.05);
  ASSERT_EQ(b->all<Instantiated>().size(), 4u) << "a destroyed object makes room again";
  EXPECT_EQ(b->all<Instantiated>().back().f.viewId, 1 * kViewIdsPerActor + 6);
  EXPECT_FALSE(a->closed());
}

TEST_F(RelayTest, MalformedDataCutsTheSenderOffAndOtherRoomsGoOn) {
  auto a = inRoom("a", "one");
  auto b = inRoom("b", "one");
  auto bad = inRoom("bad", "two");
  a->send(object(1 * kViewIdsPerActor + 1, "Player/Player"));
  run(0.05);
  // A valid type byte followed by too little to make up a call. Data that cannot be decoded ends
  // the connection, whereas a well-formed but forbidden message costs only itself.
  std::vector<uint8_t> junk{static_cast<uint8_t>(MessageType::Rpc), 0xff, 0xff};
  bad->sendBytes(junk);
  run(0.2);
  EXPECT_TRUE(bad->closed());
  EXPECT_TRUE(logged("malformed"));
  a->send(Rpc{RpcFields{1 * kViewIdsPerActor + 1, "Chat", 0, 0, std::string("still here")}});
  run(0.05);
  ASSERT_EQ(b->all<RpcFrom>().size(), 1u);
  // Three were admitted; the one cut off no longer counts as a user.
  EXPECT_EQ(rooms->userCount(), 2);
}

TEST_F(RelayTest, AClientOverItsMessageRateIsCutOff) {
  auto a = inRoom("a", "r");
  auto flood = inRoom("flood", "r");
  // No run() between the sends, so all 1000 arrive as one burst. The other player in the room must
  // keep its connection and hear that actor 2 left.
  for (int i = 0; i < 1000; ++i) flood->send(Ping{0, 0});
  run(0.2);
  EXPECT_TRUE(flood->closed());
  EXPECT_TRUE(logged("rate"));
  EXPECT_FALSE(a->closed());
  EXPECT_EQ(a->last<PlayerLeft>()->actor, 2);
}

TEST_F(RelayTest, UserLimitRefusesNewUsersWith32757) {
  std::vector<std::unique_ptr<Raw>> in;
  // These users enter no room: the limit counts admitted users, so eight of them fill the server
  // and the ninth gets a Reject.
  for (int i = 0; i < 8; ++i) in.push_back(admitted("u" + std::to_string(i)));
  Raw extra(*net, "extra");
  run(0.05);
  extra.send(Hello{kProtocolVersion, "eu", kAppId, "1.1"});
  run(0.05);
  ASSERT_TRUE(extra.last<Reject>());
  EXPECT_EQ(extra.last<Reject>()->cause, kCauseServerFull);
  // Destroying the Raw destroys its connection; the run() after it gives the server time to notice
  // and free the place.
  in.pop_back();  // one leaves: room for a new user
  run(0.1);
  Raw next(*net, "next");
  run(0.05);
  next.send(Hello{kProtocolVersion, "eu", kAppId, "1.1"});
  run(0.05);
  EXPECT_TRUE(next.last<Welcome>());
}

TEST_F(RelayTest, RegionsHaveTheirOwnRooms) {
  auto eu = inRoom("eu", "same");
  auto us = admitted("us", "us");
  us->send(JoinRandom{});
  run(0.05);
  EXPECT_TRUE(us->last<JoinFailed>()) << "the eu room is not offered in us";
  // The same name makes a second room here instead of joining the first, so the newcomer finds
  // itself alone in the actor list.
  us->send(JoinOrCreate{"same", RoomOptionsMsg{}});
  run(0.05);
  ASSERT_TRUE(us->last<JoinedRoom>());
  EXPECT_EQ(us->last<JoinedRoom>()->actors.size(), 1u);
}

TEST_F(RelayTest, ASilentClientIsDroppedAfterItsTimeOut) {
  auto a = inRoom("a", "r");
  auto b = inRoom("b", "r");
  b->send(SetTimeout{2});
  // Thirty rounds of 0.1 s are 3 simulated seconds, past b's limit of 2. Client a pings in each
  // round, so only b is silent.
  for (int i = 0; i < 30; ++i) {
    a->send(Ping{0, 0});
    run(0.1);
  }
  EXPECT_TRUE(b->closed() || a->last<PlayerLeft>());
  EXPECT_EQ(a->last<PlayerLeft>()->actor, 2);
  EXPECT_FALSE(a->closed());
}

// The game's largest call is a chat line of 40 characters; a call whose
// argument is larger than any the game sends is dropped, and said so, instead
// of being copied to every other player of the room.
TEST_F(RelayTest, ARemoteCallGoesOnOnlyWithAnArgumentTheGameCouldSend) {
  auto a = inRoom("a", "r");
  auto b = inRoom("b", "r");
  int view = 1 * kViewIdsPerActor + 1;
  a->send(object(view, "Player/Player"));
  // Forty characters come to 120 and 160 bytes. Both must pass, so a bound on the argument has to
  // allow for bytes per character and not just count 40.
  std::string korean, emoji;
  for (int i = 0; i < 40; ++i) {
    korean += "\xed\x95\x9c";     // 3 bytes in UTF-8
    emoji += "\xf0\x9f\x98\x80";  // 4 bytes
  }
  struct Call {
    const char* what;
    std::string text;
    bool relayed;
  };
  for (const Call& c : {Call{"a chat of 40 Korean characters", korean, true},
                        Call{"a chat of 40 four-byte characters", emoji, true},
                        Call{"a chat of 60 KB", std::string(60000, 'x'), false}}) {
    SCOPED_TRACE(c.what);
    // The inbox keeps the calls of earlier cases, so each case compares with the count before it.
    // Clearing the log likewise ties the logged line to this case.
    size_t before = b->all<RpcFrom>().size();
    log.clear();
    a->send(Rpc{RpcFields{view, "Chat", 0, 0, c.text}});
    run(0.05);
    auto got = b->all<RpcFrom>();
    ASSERT_EQ(got.size(), before + (c.relayed ? 1 : 0));
    if (c.relayed) {
      EXPECT_EQ(std::get<std::string>(got.back().f.arg), c.text);
    }
    EXPECT_EQ(logged("with an argument of"), !c.relayed);
    EXPECT_FALSE(a->closed());
  }
}

// A source gets its share of the log in each window; the rest of its lines
// are counted and summed up in one line when the window closes.
TEST_F(RelayTest, TheLogHoldsASourceToItsShareAndSumsUpTheRest) {
  auto a = inRoom("a", "r");
  a->send(SetTimeout{300});
  // The line about the admission takes one place of the share, so kLinesPerSource - 1 drops are
  // logged and (kLinesPerSource + 40) - (kLinesPerSource - 1) = 41 are held back.
  constexpr int kBad = server::ServerLog::kLinesPerSource + 40;
  for (int i = 0; i < kBad; ++i)
    a->send(Rpc{RpcFields{2 * kViewIdsPerActor + 1, "Chat", 0, 0, {}}});  // no such view
  run(0.1);
  EXPECT_FALSE(a->closed());
  // Lets 70 simulated seconds pass so that the window closes and the summary is written; the pings
  // keep the client from falling silent meanwhile.
  for (int i = 0; i < 70; ++i) {
    a->send(Ping{0, 0});
    run(1);
  }
  int dropped = 0;
  std::string summary;
  for (const auto& l : log) {
    // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or 0.
    dropped += l.rfind("dropped: ", 0) == 0;
    if (l.rfind("held back: ", 0) == 0) summary = l;
  }
  // The counter takes in every drop, including those whose log line was held back.
  EXPECT_EQ(rooms->stats().dropped, static_cast<unsigned long long>(kBad));
  EXPECT_EQ(dropped, server::ServerLog::kLinesPerSource - 1) << "admitted, then the drops";
  EXPECT_NE(summary.find("held back: 41 more lines about sim:a"), std::string::npos) << summary;
  EXPECT_NE(summary.find("(41 dropped)"), std::string::npos) << summary;
}

}  // namespace
