// The real room server process on loopback with real ENet clients.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/net/protocol/enet_transport.h"
#include "platform/settings/settings.h"
#include "tests/server/loopback_clients.h"
#include "tests/support/connect_flood.h"
#include "tests/support/server_process.h"

namespace {

using namespace loopback;

TEST(ServerProcess, ClientsConnectJoinShareObjectsCallsAndStreamsAndLeave) {
  registerBox();
  harness::ServerProcess server(kOpenSettings);
  ASSERT_TRUE(server.started());
  Client a(server.address(), "a"), b(server.address(), "b");
  a.connect();
  b.connect();
  ASSERT_TRUE(
      runUntil({&a, &b}, [&] { return a.listener->seen.size() == 1 && b.listener->seen.size() == 1; }));
  EXPECT_EQ(a.listener->seen[0], "master");
  EXPECT_EQ(a.in([] { return net::region(); }), "kr");
  a.in([] { net::joinOrCreateRoom("loopback", net::RoomOptions{}); });
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return a.in([] { return net::inRoom(); }); }));
  b.in([] { net::joinRandomRoom(); });
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.in([] { return net::inRoom(); }); }));
  EXPECT_EQ(b.in([] { return net::currentRoom()->name; }), "loopback");

  a.in([] { net::instantiate("Test/Box", {3, 0, 0}, {}, 0, {std::string("hello")}); });
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.box() != nullptr; }));
  EXPECT_EQ(*eng::item<std::string>(b.box()->getComponent<net::NetworkView>()->instantiationData(), 0),
            "hello");
  a.in(
      [&] { a.box()->getComponent<net::NetworkView>()->rpc("Hear", net::Target::All, std::string("ping")); });
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return !b.box()->heard.empty(); }));
  EXPECT_EQ(b.box()->heard[0], "ping");
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.box()->streamed == 3.0f; }));
  EXPECT_GT(a.in([] { return net::ping(); }), -1);

  int aActor = a.in([] { return net::localActor(); });
  a.in([] { net::leaveRoom(); });
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.box() == nullptr; }));
  EXPECT_EQ(b.listener->seen.back(), "left:" + std::to_string(aActor));
  EXPECT_TRUE(b.in([] { return net::isMasterClient(); }));
  EXPECT_TRUE(server.logged("admitted"));
  EXPECT_FALSE(server.logged(settings::get<std::string>("net.appId", "?")))
      << "the application id is never logged";
  EXPECT_TRUE(server.stop()) << "the server stops cleanly on SIGTERM";
}

TEST(ServerProcess, FullServerRefusesWith32757) {
  harness::ServerProcess server(kOpenSettings, {"--user-limit", "1"});
  ASSERT_TRUE(server.started());
  Client a(server.address(), "a"), b(server.address(), "b");
  a.connect();
  ASSERT_TRUE(runUntil({&a}, [&] { return !a.listener->seen.empty(); }));
  b.connect();
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.listener->cause != 0; }));
  EXPECT_EQ(b.listener->cause, net::kCauseServerFull);
  EXPECT_TRUE(a.in([] { return net::connected(); }));
}

TEST(ServerProcess, WrongApplicationIdIsRefused) {
  harness::ServerProcess server(kOpenSettings);
  ASSERT_TRUE(server.started());
  Client a(server.address(), "a");
  a.connect("ffffffff-ffff-ffff-ffff-ffffffffffff");
  ASSERT_TRUE(runUntil({&a}, [&] { return a.listener->cause != 0; }));
  EXPECT_EQ(a.listener->cause, net::kCauseInvalidAppId);
  EXPECT_FALSE(a.in([] { return net::connected(); }));
}

TEST(ServerProcess, NoServerMeansConnectingFails) {
  int port = 0;
  {
    harness::ServerProcess server(kOpenSettings);
    ASSERT_TRUE(server.started());
    port = server.port();
  }
  Client a("127.0.0.1:" + std::to_string(port), "a");
  a.connect();
  ASSERT_TRUE(runUntil(
      {&a}, [&] { return a.listener->cause != 0; }, 15));
  EXPECT_EQ(a.listener->cause, net::kCauseTimeout);
}

TEST(ServerProcess, MalformedPacketsLeaveTheServerUpAndOtherRoomsGoOn) {
  registerBox();
  harness::ServerProcess server(kOpenSettings);
  ASSERT_TRUE(server.started());
  Client a(server.address(), "a"), b(server.address(), "b");
  a.connect();
  b.connect();
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return !a.listener->seen.empty() && !b.listener->seen.empty(); }));
  a.in([] { net::joinOrCreateRoom("steady", net::RoomOptions{}); });
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return a.in([] { return net::inRoom(); }); }));
  b.in([] { net::joinOrCreateRoom("steady", net::RoomOptions{}); });
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.in([] { return net::inRoom(); }); }));
  a.in([] { net::instantiate("Test/Box", {}, {}, 0); });
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.box() != nullptr; }));

  // Raw UDP datagrams that are not even ENet.
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(server.port()));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  std::vector<std::vector<uint8_t>> junk = {
      {}, {0}, {0xff, 0xff, 0xff, 0xff}, std::vector<uint8_t>(1400, 0xab), std::vector<uint8_t>(9000, 0x01)};
  for (int round = 0; round < 20; ++round)
    for (auto& j : junk) sendto(s, j.data(), j.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(s);

  // An ENet peer that sends bytes our protocol cannot read.
  auto raw = netproto::makeEnetNetwork()->connect(server.address());
  ASSERT_TRUE(raw);
  auto t0 = std::chrono::steady_clock::now();
  while (raw->state() == netproto::ClientConnection::State::Connecting &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) {
    raw->service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(raw->state(), netproto::ClientConnection::State::Connected);
  raw->send(netproto::Delivery::Reliable, {0xee, 1, 2, 3});
  ASSERT_TRUE(runUntil({&a, &b}, [&] {
    raw->service();
    return raw->state() == netproto::ClientConnection::State::Closed;
  }));
  EXPECT_TRUE(runUntil(
      {&a, &b}, [&] { return server.logged("cut off"); }, 2))
      << "the cut-off is logged";

  // An ENet peer with ENet's own 32 MB limits sends a packet far over the server's.
  ENetHost* big = enet_host_create(nullptr, 1, 2, 0, 0);
  ASSERT_NE(big, nullptr);
  ENetAddress addr;
  enet_address_set_host(&addr, "127.0.0.1");
  addr.port = static_cast<enet_uint16>(server.port());
  ENetPeer* peer = enet_host_connect(big, &addr, 2, 0);
  ENetEvent ev;
  bool up = false;
  for (int i = 0; i < 300 && !up; ++i)
    up = enet_host_service(big, &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT;
  ASSERT_TRUE(up);
  std::vector<uint8_t> huge(2 * 1024 * 1024, 0x42);
  ASSERT_EQ(enet_peer_send(peer, 0, enet_packet_create(huge.data(), huge.size(), ENET_PACKET_FLAG_RELIABLE)),
            0);
  bool cut = false;
  for (int i = 0; i < 200 && !cut; ++i)
    cut = enet_host_service(big, &ev, 5) > 0 && ev.type == ENET_EVENT_TYPE_DISCONNECT;
  EXPECT_TRUE(cut) << "a peer stuck behind a packet it cannot deliver is cut off";
  EXPECT_TRUE(runUntil(
      {&a, &b}, [&] { return server.logged("a packet of 2097152 bytes, over the limit of 262144"); }, 2))
      << "and the drop is logged";
  enet_peer_reset(peer);
  enet_host_destroy(big);

  a.in([&] {
    a.box()->getComponent<net::NetworkView>()->rpc("Hear", net::Target::Others, std::string("after"));
  });
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return !b.box()->heard.empty(); }));
  EXPECT_TRUE(server.alive());
}

// Connect requests that never finish their handshake hold nothing for long:
// from 256 loopback ports at 2,000 a second for 4 s (a slot held 25 to 30 s
// for each would lock every new player out once about a thousand came), a
// new player comes 1.5 s into the flood and connects the way the game does.
// It is in a room within 2 s, while the flood still runs; and the server
// answered fewer bytes than it was sent.
TEST(ServerProcess, ANewPlayerGetsIntoARoomWithinTwoSecondsDuringAHalfOpenFlood) {
  harness::ServerProcess server(kOpenSettings);
  ASSERT_TRUE(server.started());
  harness::ConnectFlood flood(server.port());
  ASSERT_TRUE(flood.ready());
  constexpr double kFloodSeconds = 4, kPlayerComes = 1.5, kBound = 2;
  auto floodStart = std::chrono::steady_clock::now();
  std::thread flooder([&] { flood.sendAt(2000, kFloodSeconds); });
  std::this_thread::sleep_for(std::chrono::duration<double>(kPlayerComes));
  Client a(server.address(), "a");
  auto start = std::chrono::steady_clock::now();
  a.connect();
  bool in = runUntil(
      {&a},
      [&] {
        if (a.listener->seen.size() == 1) {
          a.in([] { net::joinOrCreateRoom("during-the-flood", net::RoomOptions{}); });
          a.listener->seen.push_back("asked");
        }
        return a.in([] { return net::inRoom(); });
      },
      kBound);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double floodRan = std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();
  flooder.join();
  flood.readReplies(0.5);
  EXPECT_TRUE(in) << "not in a room " << took << " s after connecting (cause " << a.listener->cause << ")";
  EXPECT_LT(floodRan, kFloodSeconds) << "the player came in while the flood ran";
  const auto& c = flood.counts();
  EXPECT_GE(c.requests, 7000u);
  EXPECT_GT(c.replies, 0u) << "requests are answered";
  EXPECT_LE(c.replyBytes, c.requestBytes) << c.replies << " answers to " << c.requests << " requests";
  EXPECT_TRUE(server.alive());
}

// Each connect request is answered once, a repeated one (the client's own
// retry when an answer was lost) once more, and never with more bytes than
// the request: the server cannot be made to amplify.
TEST(ServerProcess, AConnectRequestIsAnsweredOnceAndARepeatedOneOnceMore) {
  harness::ServerProcess server(kOpenSettings);
  ASSERT_TRUE(server.started());
  harness::ConnectFlood one(server.port(), 1);
  one.send(1);
  one.readReplies(0.3);
  ASSERT_EQ(one.counts().replies, 1u);
  EXPECT_LE(one.counts().replyBytes, one.counts().requestBytes);
  one.repeatLast();
  one.readReplies(0.3);
  EXPECT_EQ(one.counts().replies, 2u) << "the repeated request is answered again";
  // The server sends no answer of its own accord while the handshake lives
  // (ENet would repeat it at 0.5, 1.5 and 3.5 s), nor after it is forgotten.
  one.readReplies(netproto::kHandshakeSeconds + 1);
  EXPECT_EQ(one.counts().replies, 2u);
  EXPECT_LE(one.counts().replyBytes, one.counts().requestBytes);
}

}  // namespace
