// What the room server process sends a client waits a moment for more to go
// with it: messages from a room's players that reach one client close
// together leave in one datagram. Raw ENet clients on loopback count the
// datagrams they receive.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/protocol/wire.h"
#include "tests/support/server_process.h"

namespace {

using namespace netproto;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string settingsWithHold(double seconds) {
  return R"({"server": {"appIds": ["hold-test"], "versions": [], "allowedTemplates": ["*"],)"
         R"( "allowedMethods": ["*"], "sendHold": )" +
         std::to_string(seconds) + "}}";
}

// A client speaking the wire protocol straight over ENet.
class RawClient {
 public:
  explicit RawClient(int port) {
    static const bool ready = enet_initialize() == 0;
    EXPECT_TRUE(ready);
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress a;
    enet_address_set_host(&a, "127.0.0.1");
    a.port = static_cast<enet_uint16>(port);
    peer_ = enet_host_connect(host_, &a, 2, 0);
  }
  ~RawClient() {
    if (host_) enet_host_destroy(host_);
  }
  // Gone at once, as a crashed client: the server hears of it by ENet's
  // disconnect command.
  void vanish() {
    enet_peer_disconnect_now(peer_, 0);
    enet_host_destroy(host_);
    host_ = nullptr;
  }

  template <class M>
  void send(const M& m) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(encode(m, bytes));
    const bool stream = M::type == MessageType::Stream;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
    enet_peer_send(peer_, stream ? 1 : 0, p);
    enet_host_flush(host_);
  }

  // Services the connection for about `seconds`, decoding what comes.
  void pump(double seconds) {
    auto t0 = Clock::now();
    ENetEvent ev;
    do {
      while (host_ && enet_host_service(host_, &ev, 1) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
        if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
        Message m;
        if (decode(ev.packet->data, ev.packet->dataLength, m))
          received.push_back({std::move(m), Clock::now()});
        enet_packet_destroy(ev.packet);
      }
    } while (secondsSince(t0) < seconds);
  }
  unsigned long datagrams() const { return host_->totalReceivedPackets; }

  template <class M>
  std::vector<std::pair<M, Clock::time_point>> all() const {
    std::vector<std::pair<M, Clock::time_point>> out;
    for (const auto& [m, t] : received)
      if (auto* x = std::get_if<M>(&m)) out.push_back({*x, t});
    return out;
  }

  bool connected = false;
  std::vector<std::pair<Message, Clock::time_point>> received;
  int actor = 0;

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

// Pumps every client until done() or the time is up.
bool pumpUntil(const std::vector<RawClient*>& clients, const std::function<bool()>& done,
               double seconds = 5) {
  auto t0 = Clock::now();
  while (!done()) {
    if (secondsSince(t0) > seconds) return false;
    for (auto* c : clients) c->pump(0.002);
  }
  return true;
}

// Connects the clients and puts them in one room, the first one's player
// object made and seen by the others.
bool inOneRoom(const std::vector<RawClient*>& clients) {
  if (!pumpUntil(clients, [&] {
        for (auto* c : clients)
          if (!c->connected) return false;
        return true;
      }))
    return false;
  for (auto* c : clients) {
    c->send(Hello{kProtocolVersion, "eu", "hold-test", "test"});
    if (!pumpUntil(clients, [&] { return !c->all<Welcome>().empty(); })) return false;
    c->send(JoinOrCreate{"held", RoomOptionsMsg{}});
    if (!pumpUntil(clients, [&] { return !c->all<JoinedRoom>().empty(); })) return false;
    c->actor = c->all<JoinedRoom>().front().first.localActor;
  }
  Instantiate box;
  box.f.viewId = clients[0]->actor * kViewIdsPerActor + 1;
  box.f.path = "Test/Box";
  clients[0]->send(box);
  return pumpUntil(clients, [&] {
    for (size_t i = 1; i < clients.size(); ++i)
      if (clients[i]->all<Instantiated>().empty()) return false;
    return true;
  });
}

Stream record(const RawClient& from, int seq) {
  Stream s;
  s.f.viewId = from.actor * kViewIdsPerActor + 1;
  s.f.values = {static_cast<int32_t>(seq)};
  return s;
}

TEST(SendHold, RecordsThatComeCloseTogetherLeaveInOneDatagramAndNoneWaitsLongerThanTheHold) {
  constexpr int kRecords = 5;
  constexpr double kGap = 0.008;  // between the sender's records
  struct Case {
    double hold;
    bool packed;
  };
  for (Case c : {Case{0.06, true}, Case{0, false}}) {
    SCOPED_TRACE("hold " + std::to_string(c.hold));
    harness::ServerProcess server(settingsWithHold(c.hold));
    ASSERT_TRUE(server.started());
    RawClient a(server.port()), b(server.port());
    ASSERT_TRUE(inOneRoom({&a, &b}));
    b.pump(0.3);  // what the joins sent is in
    const unsigned long before = b.datagrams();
    std::vector<Clock::time_point> sent;
    for (int i = 0; i < kRecords; ++i) {
      sent.push_back(Clock::now());
      a.send(record(a, i));
      auto t0 = Clock::now();
      while (secondsSince(t0) < kGap) {
        a.pump(0.001);
        b.pump(0.001);
      }
    }
    ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b.all<StreamFrom>().size() == kRecords; }));
    const unsigned long datagrams = b.datagrams() - before;
    auto got = b.all<StreamFrom>();
    for (int i = 0; i < kRecords; ++i)
      EXPECT_EQ(std::get<int32_t>(got[i].first.f.values.at(0)), i) << "in the order sent";
    const double firstWaited = std::chrono::duration<double>(got[0].second - sent[0]).count();
    if (c.packed) {
      // Five records over 32 ms, held 60 ms from the first: one datagram (and
      // perhaps ENet's own ping beside it).
      EXPECT_LE(datagrams, 2u);
      EXPECT_GE(firstWaited, c.hold * 0.8) << "the first record waited for the others";
      EXPECT_LT(firstWaited, c.hold + 0.5);
    } else {
      EXPECT_GE(datagrams, kRecords - 1u) << "without a hold each record goes as it comes";
    }
  }
}

TEST(SendHold, WhatIsHeldForAClientThatVanishesIsDroppedAndTheOthersGetTheirs) {
  harness::ServerProcess server(settingsWithHold(0.1));
  ASSERT_TRUE(server.started());
  RawClient a(server.port()), b(server.port()), c(server.port());
  ASSERT_TRUE(inOneRoom({&a, &b, &c}));
  c.pump(0.3);
  a.send(record(a, 7));
  a.pump(0.02);  // the server holds the record for b and c now
  b.vanish();
  ASSERT_TRUE(pumpUntil({&a, &c}, [&] { return !c.all<StreamFrom>().empty(); }));
  EXPECT_EQ(std::get<int32_t>(c.all<StreamFrom>().front().first.f.values.at(0)), 7);
  EXPECT_TRUE(pumpUntil({&a, &c}, [&] { return !a.all<PlayerLeft>().empty(); })) << "b is gone from the room";
  RawClient d(server.port());
  ASSERT_TRUE(inOneRoom({&d})) << "a newcomer still gets in";
  EXPECT_TRUE(server.alive());
  EXPECT_TRUE(server.stop()) << "and the server stops cleanly";
}

}  // namespace
