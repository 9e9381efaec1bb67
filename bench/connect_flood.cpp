// Lock-out figures of the room server under a flood of half-open connects (a
// figure, not a timed test).
//
// Starts the room server program, or several builds of it in turn (--server
// given more than once: an older build beside this one), and floods it from
// many loopback ports with connect requests that never finish their handshake
// (tests/support/connect_flood.h), while new players try to get in the way the
// game's client does: connect, hello, join a room, and give up after 5 s (the
// client's connect time-out) to play single-player. For each server:
//   burst      N requests at once: when the first new player got into a room,
//              and how many tries in the window were locked out;
//   sustained  R requests a second for S seconds: the tries locked out (one
//              try a second, so "N of S s"), and the slowest way in;
//   and the bytes the server answered per byte of request, in each scenario.
//
//   bench_connect_flood [--server <path>]... [--burst 3000] [--window 30] [--rate 200] [--seconds 60]
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/protocol/wire.h"
#include "tests/support/connect_flood.h"
#include "tests/support/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace netproto;

constexpr const char* kApp = "bench-flood-app";
constexpr double kGiveUp = 5.0;  // the game client's connect time-out (net.connectTimeout)

double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

template <class M>
void sendMessage(ENetPeer* peer, const M& m) {
  std::vector<uint8_t> bytes;
  if (!encode(m, bytes)) return;
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peer, 0, p) < 0) enet_packet_destroy(p);
}

// One new player: seconds from its first connect request until it is in a
// room, or -1 when it is not in one within kGiveUp.
double newPlayer(int port, int serial) {
  ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
  if (!host) return -1;
  ENetAddress addr;
  enet_address_set_host(&addr, "127.0.0.1");
  addr.port = static_cast<enet_uint16>(port);
  ENetPeer* peer = enet_host_connect(host, &addr, 2, 0);
  enet_peer_timeout(peer, 0, 3000, 10000);  // as the game's client
  auto start = Clock::now();
  double result = -1;
  bool done = false;
  while (!done && since(start) < kGiveUp) {
    ENetEvent ev;
    if (enet_host_service(host, &ev, 5) <= 0) continue;
    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
      sendMessage(peer, Hello{kProtocolVersion, "eu", kApp, "bench"});
    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
      done = true;
    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
      Message m;
      bool ok = decode(ev.packet->data, ev.packet->dataLength, m);
      enet_packet_destroy(ev.packet);
      if (!ok) continue;
      if (std::holds_alternative<Welcome>(m)) {
        sendMessage(peer, JoinOrCreate{"flood-" + std::to_string(serial), RoomOptionsMsg{}});
      } else if (std::holds_alternative<JoinedRoom>(m)) {
        result = since(start);
        done = true;
      } else if (std::holds_alternative<Reject>(m)) {
        done = true;
      }
    }
  }
  enet_peer_disconnect_now(peer, 0);
  enet_host_flush(host);
  enet_host_destroy(host);
  return result;
}

struct Try {
  double start = 0, took = -1;
};

// New players every `interval` seconds for `seconds`, each on a thread of its own.
std::vector<Try> tryToGetIn(int port, double interval, double seconds, Clock::time_point t0) {
  int n = static_cast<int>(seconds / interval);
  std::vector<Try> tries(n);
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) {
    std::this_thread::sleep_until(t0 + std::chrono::duration<double>(i * interval));
    tries[i].start = since(t0);
    threads.emplace_back([&, i] { tries[i].took = newPlayer(port, i); });
  }
  for (auto& t : threads) t.join();
  return tries;
}

struct Figures {
  bool started = false;
  double burstFirstIn = -1;
  int burstLocked = 0, burstTries = 0;
  double burstRatio = 0;
  int sustainedLocked = 0, sustainedTries = 0;
  double sustainedSlowest = 0, sustainedRatio = 0;
};

struct Options {
  std::vector<std::string> servers;
  int burst = 3000;
  double window = 30;
  double rate = 200;
  double seconds = 60;
};

std::string settingsJson() {
  return std::string(R"({"server": {"appIds": [")") + kApp + R"("], "versions": []}})";
}

double ratio(const harness::ConnectFlood::Counts& c) {
  return c.requestBytes ? static_cast<double>(c.replyBytes) / static_cast<double>(c.requestBytes) : 0;
}

Figures measure(const std::string& program, const Options& o) {
  Figures f;
  {
    harness::ServerProcess server(settingsJson(), {}, program);
    if (!server.started()) return f;
    harness::ConnectFlood flood(server.port());
    std::atomic<bool> over{false};
    flood.send(o.burst);
    auto t0 = Clock::now();  // the burst is out: new players come from now on
    std::thread flooder([&] {
      while (!over) flood.readReplies(0.05);
    });
    auto tries = tryToGetIn(server.port(), 0.5, o.window, t0);
    over = true;
    flooder.join();
    f.burstTries = static_cast<int>(tries.size());
    for (auto& t : tries) {
      if (t.took < 0) {
        ++f.burstLocked;
      } else if (f.burstFirstIn < 0 || t.start + t.took < f.burstFirstIn) {
        f.burstFirstIn = t.start + t.took;
      }
    }
    f.burstRatio = ratio(flood.counts());
  }
  {
    harness::ServerProcess server(settingsJson(), {}, program);
    if (!server.started()) return f;
    harness::ConnectFlood flood(server.port());
    auto t0 = Clock::now();
    std::thread flooder([&] {
      flood.sendAt(o.rate, o.seconds);
      flood.readReplies(1);
    });
    auto tries = tryToGetIn(server.port(), 1.0, o.seconds, t0);
    flooder.join();
    f.sustainedTries = static_cast<int>(tries.size());
    for (auto& t : tries) {
      if (t.took < 0)
        ++f.sustainedLocked;
      else
        f.sustainedSlowest = std::max(f.sustainedSlowest, t.took);
    }
    f.sustainedRatio = ratio(flood.counts());
  }
  f.started = true;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    if (k == "--server")
      o.servers.push_back(argv[i + 1]);
    else if (k == "--burst")
      o.burst = std::atoi(argv[i + 1]);
    else if (k == "--window")
      o.window = std::atof(argv[i + 1]);
    else if (k == "--rate")
      o.rate = std::atof(argv[i + 1]);
    else if (k == "--seconds")
      o.seconds = std::atof(argv[i + 1]);
  }
  if (o.servers.empty()) o.servers.push_back(std::string(MAZE_BINARY_DIR) + "/bin/mazerace-server");
  if (enet_initialize() != 0) return 1;
  std::vector<Figures> all;
  for (auto& s : o.servers) {
    std::printf("measuring %s ...\n", s.c_str());
    std::fflush(stdout);
    all.push_back(measure(s, o));
    if (!all.back().started) std::printf("  the server did not start\n");
  }
  std::printf("\n== half-open connect flood, new players give up after %.0f s ==\n", kGiveUp);
  for (size_t i = 0; i < o.servers.size(); ++i) std::printf("server %zu: %s\n", i + 1, o.servers[i].c_str());
  auto row = [&](const char* label, auto value) {
    std::printf("%-46s", label);
    for (auto& f : all) std::printf("  %14s", value(f).c_str());
    std::printf("\n");
  };
  auto num = [](double v, const char* unit) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f%s", v, unit);
    return std::string(b);
  };
  std::printf("%-46s", "");
  for (size_t i = 0; i < all.size(); ++i) std::printf("  %14s", ("server " + std::to_string(i + 1)).c_str());
  std::printf("\n");
  char label[128];
  std::snprintf(label, sizeof label, "burst of %d: first new player in a room", o.burst);
  row(label, [&](const Figures& f) {
    return f.burstFirstIn < 0 ? std::string("never") : num(f.burstFirstIn, " s");
  });
  std::snprintf(label, sizeof label, "  tries locked out (one each 0.5 s, %.0f s)", o.window);
  row(label, [&](const Figures& f) {
    return std::to_string(f.burstLocked) + " of " + std::to_string(f.burstTries);
  });
  row("  reply / request bytes", [&](const Figures& f) { return num(f.burstRatio, ""); });
  std::snprintf(label, sizeof label, "%.0f a second for %.0f s: tries locked out", o.rate, o.seconds);
  row(label, [&](const Figures& f) {
    return std::to_string(f.sustainedLocked) + " of " + std::to_string(f.sustainedTries);
  });
  row("  slowest way in", [&](const Figures& f) { return num(f.sustainedSlowest, " s"); });
  row("  reply / request bytes", [&](const Figures& f) { return num(f.sustainedRatio, ""); });
  enet_deinitialize();
  return 0;
}
