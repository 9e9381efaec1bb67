// Load figures of the room server (a figure, not a timed test).
//
// For each player count it starts what is measured, pinned to its cores: one
// mazerace-server process, or a region of several processes sharing a Redis
// room directory, and, as the yardstick, a bare relay written straight on ENet
// (no game logic: rooms by name and relaying, nothing checked or cached).
// Then N bot clients (the raw protocol over ENet, spread over threads pinned to
// the other cores) enter through the first process in rooms of 16. Each bot
// makes its player object, streams a position record at 10 Hz and sends one
// remote call to all every second, each on a phase of its own (players send on
// their own clocks: a room's records do not come in together); a bot sent on
// to another process of the region follows the redirect as the game client
// does. The relay holds what it sends to a peer as long as the servers do
// (--send-hold), so that both pack a peer's messages alike. Reported per count:
// the players held, the servers' CPU use, end-to-end latency p50 and p99 on
// loopback (stream records and remote calls, from the sender's send to a
// receiver's read, on one clock), bytes per second per player and remote calls
// lost on the reliable channel; then the most players each held within p99
// 20 ms with none lost, and their ratios: one process to the bare relay, and
// (with --processes N) the region, measured at N times each count, to one
// process.
//
//   bench_net_load [--players 2000 | --counts 1000,2000,...] [--processes 1]
//                  [--no-baseline] [--seconds 20] [--threads T] [--send-hold 0.003]
//                  [--server-cores 14,13,...] [--bot-cores 0,1,...] [--help]
#include <enet/enet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/net/protocol/send_hold.h"
#include "platform/net/protocol/wire.h"
#include "server/room_server.h"

namespace {

using namespace netproto;
using Clock = std::chrono::steady_clock;

double nowSeconds() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

constexpr const char* kApp = "bench-load-app";
constexpr int kRoomSize = 16;
constexpr double kTargetP99Ms = 20;
constexpr double kStreamPeriod = 0.1, kCallPeriod = 1.0;  // seconds
// Bots on their way into a room at once (each in one handshake at most):
// under the server's bound on handshakes from one address (all bots share
// 127.0.0.1).
constexpr int kHandshakesAtOnce = 192;

const char* kUsage =
    "usage: bench_net_load [options]\n"
    "  --players N          one count of bot players (default 2000)\n"
    "  --counts A,B,...     several counts, each run on its own; the most held is reported\n"
    "  --processes N        also a region of N room-server processes sharing a Redis directory,\n"
    "                       measured after one process at N times each count (default 1)\n"
    "  --no-baseline        leave out the bare ENet relay measured beside the server\n"
    "  --no-directory       the N processes run on their own, without Redis, each room's\n"
    "                       bots sent straight to one of them (what the directory costs)\n"
    "  --seconds S          seconds measured per count (default 20)\n"
    "  --warm-up S          seconds of play between the last join and the measurement (default 15)\n"
    "  --repeat R           runs of every count, in turn; a count is held when most hold it (default 1)\n"
    "  --threads T          bot threads of a region (default: one per bot core); one process and\n"
    "                       the relay get 1/N of them, so that a thread carries as many players\n"
    "                       in each\n"
    "  --send-hold S        seconds the servers and the relay hold what goes to a client for more\n"
    "                       to go with it (default: the server's own server.sendHold)\n"
    "  --server-cores L     the cores the server processes are pinned to, one each, as 14,13\n"
    "                       (default: the last N cores)\n"
    "  --bot-cores L        the cores the bot threads are pinned to (default: every other core)\n"
    "  --server PATH        the mazerace-server program\n"
    "  --server-log FILE    append every line the servers write to FILE\n"
    "  --help               this text\n";

struct Options {
  std::vector<int> counts{2000};
  int processes = 1;
  bool baseline = true;
  double seconds = 20;
  double warmUp = 15;
  double sendHold = server::ServerConfig{}.sendHold;
  int threads = 0;  // 0: one per bot core
  bool noDirectory = false;
  int repeat = 1;
  std::vector<int> serverCores, botCores;
  std::string server, self;
  // Internal: run as the bare relay on this port.
  int relayPort = -1;
};

std::vector<int> intList(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(std::atoi(item.c_str()));
  return out;
}

void pinTo(const std::vector<int>& cores) {
  if (cores.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
}

int freeTcpPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

// ---- the bare relay (run in a child process of this program) ----

// The wire protocol's rooms and relay with nothing else: no admission rules,
// no cache, no checks beyond decoding, one hash lookup per room.
int runRelay(int port, double holdSeconds) {
  if (enet_initialize() != 0) return 1;
  ENetAddress addr;
  enet_address_set_host(&addr, "127.0.0.1");
  addr.port = static_cast<enet_uint16>(port);
  ENetHost* host = enet_host_create(&addr, ENET_PROTOCOL_MAXIMUM_PEER_ID, 2, 0, 0);
  if (!host) return 1;
  int big = 8 << 20;
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, big);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, big);
  SendHold hold(host, holdSeconds);
  std::printf("listening on port %d\n", host->address.port);
  std::fflush(stdout);
  struct Peer {
    std::string room;
    int actor = 0;
  };
  struct Room {
    std::vector<ENetPeer*> peers;
    int nextActor = 1;
  };
  std::unordered_map<std::string, Room> rooms;
  auto sendTo = [&](ENetPeer* p, const auto& msg) {
    std::vector<uint8_t> bytes;
    encode(msg, bytes);
    ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    hold.send(p, 0, pk, nowSeconds());
    if (pk->referenceCount == 0) enet_packet_destroy(pk);
  };
  auto relay = [&](ENetPeer* from, const auto& msg, bool reliable) {
    auto* st = static_cast<Peer*>(from->data);
    auto it = rooms.find(st->room);
    if (it == rooms.end()) return;
    std::vector<uint8_t> bytes;
    encode(msg, bytes);
    ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    const double now = nowSeconds();
    for (ENetPeer* p : it->second.peers)
      if (p != from) hold.send(p, reliable ? 0 : 1, pk, now);
    if (pk->referenceCount == 0) enet_packet_destroy(pk);
  };
  signal(SIGTERM, [](int) { _exit(0); });
  ENetEvent ev;
  for (;;) {
    // What is due goes between batches of events, as the server does: a
    // longer batch under load holds a little longer and packs more.
    hold.releaseDue(nowSeconds());
    enet_host_flush(host);
    for (int n = 0;
         n < 4096 &&
         enet_host_service(host, &ev, n ? 0 : static_cast<enet_uint32>(hold.untilDue(5, nowSeconds()))) > 0;
         ++n) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        ev.peer->data = new Peer;
      } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        hold.drop(ev.peer);
        auto* st = static_cast<Peer*>(ev.peer->data);
        if (!st) continue;
        auto it = rooms.find(st->room);
        if (it != rooms.end()) std::erase(it->second.peers, ev.peer);
        delete st;
        ev.peer->data = nullptr;
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        Message m;
        bool ok = decode(ev.packet->data, ev.packet->dataLength, m);
        enet_packet_destroy(ev.packet);
        auto* st = static_cast<Peer*>(ev.peer->data);
        if (!ok || !st) continue;
        if (std::holds_alternative<Hello>(m)) {
          sendTo(ev.peer, Welcome{0});
        } else if (auto* j = std::get_if<JoinOrCreate>(&m)) {
          Room& r = rooms[j->name];
          st->room = j->name;
          st->actor = r.nextActor++;
          r.peers.push_back(ev.peer);
          JoinedRoom out;
          out.name = j->name;
          out.localActor = st->actor;
          out.masterActor = 1;
          out.actors = {st->actor};
          sendTo(ev.peer, out);
        } else if (auto* i = std::get_if<Instantiate>(&m)) {
          Instantiated out;
          out.owner = out.sender = st->actor;
          out.f = std::move(i->f);
          relay(ev.peer, out, true);
        } else if (auto* c = std::get_if<Rpc>(&m)) {
          RpcFrom out;
          out.sender = st->actor;
          out.f = std::move(c->f);
          relay(ev.peer, out, true);
        } else if (auto* s = std::get_if<Stream>(&m)) {
          StreamFrom out;
          out.sender = st->actor;
          out.f = std::move(s->f);
          relay(ev.peer, out, false);
        }
      }
    }
  }
}

// ---- the processes measured ----

// A child program whose first line of output says its port.
struct Child {
  pid_t pid = -1;
  int port = 0;
  FILE* out = nullptr;

  // An empty portPattern: the program's output is not read, and start does not wait.
  bool start(std::vector<std::string> args, int core, const std::string& portPattern) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      if (core >= 0) pinTo({core});
      int devnull = open("/dev/null", O_WRONLY);
      dup2(portPattern.empty() ? devnull : fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      if (devnull >= 0) dup2(devnull, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    if (portPattern.empty()) {
      close(fds[0]);
      return pid > 0;
    }
    out = fdopen(fds[0], "r");
    char line[512];
    while (out && fgets(line, sizeof line, out))
      if (std::sscanf(line, portPattern.c_str(), &port) == 1) break;
    return port > 0;
  }
  // utime + stime in seconds.
  double cpuSeconds() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t i = close + 2;
    while (i < s.size()) {
      size_t j = s.find(' ', i);
      fields.push_back(s.substr(i, j - i));
      if (j == std::string::npos) break;
      i = j + 1;
    }
    if (fields.size() < 13) return 0;
    double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int st;
      waitpid(pid, &st, 0);
      pid = -1;
    }
    if (out) fclose(out);
    out = nullptr;
  }
};

// Every line the servers write, when --server-log names a file (left open
// for the readers of the servers' output until the program ends).
FILE* serverLog = nullptr;

struct Servers {
  std::vector<Child> procs;
  Child redis;
  std::string settingsPath;
  std::mutex logMutex;
  std::map<std::string, int> events;  // log lines of trouble, by kind
  std::vector<std::string> samples;   // the first lines of each kind

  bool start(const Options& o, bool relay, int players) {
    procs.assign(relay ? 1 : static_cast<size_t>(o.processes), Child{});
    std::string redisAddress;
    if (!relay && o.processes > 1 && !o.noDirectory) {
      int port = freeTcpPort();
      redisAddress = "127.0.0.1:" + std::to_string(port);
      // Redis goes with the bots, off the servers' cores.
      redis.start({"/usr/bin/redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save",
                   "", "--appendonly", "no"},
                  o.botCores.empty() ? -1 : o.botCores.back(), "");
      for (int i = 0; i < 100 && !canConnect(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!canConnect(port)) {
        std::fprintf(stderr, "redis-server did not start (is it installed?)\n");
        return false;
      }
    }
    settingsPath = "bench-net-load-" + std::to_string(getpid()) + ".json";
    // Each process admits its share of the players and those on their way
    // in through it: ENet passes over every connection slot a server has on
    // each service, so a region's processes get no more slots than one
    // process holding their share would.
    const int share = (players + static_cast<int>(procs.size()) - 1) / static_cast<int>(procs.size());
    const int userLimit =
        std::min(share + 64 + (procs.size() > 1 && !o.noDirectory ? kHandshakesAtOnce : 0), 3000);
    std::ofstream(settingsPath) << R"({"server": {"appIds": [")" << kApp
                                << R"("], "versions": [], "userLimit": )" << userLimit
                                << R"(, "maxRoomsPerRegion": 100000, "maxRoomsPerAddress": 100000,)"
                                << R"( "allowedTemplates": ["Bench/Bot"],)"
                                << R"( "allowedMethods": ["Tick"], "sendHold": )" << o.sendHold << "}}";
    for (size_t i = 0; i < procs.size(); ++i) {
      int core = o.serverCores[i % o.serverCores.size()];
      std::vector<std::string> args;
      if (relay)
        args = {o.self, "--relay-port", "0", "--send-hold", std::to_string(o.sendHold)};
      else
        args = {o.server, "--settings", settingsPath, "--port", "0"};
      if (!redisAddress.empty()) {
        args.push_back("--redis");
        args.push_back(redisAddress);
      }
      if (!procs[i].start(args, core, "listening on port %d")) return false;
      std::thread([f = procs[i].out, this] {
        char buf[4096];
        while (f && fgets(buf, sizeof buf, f)) {
          std::lock_guard<std::mutex> lock(logMutex);
          std::string l = buf;
          if (serverLog) std::fputs(l.c_str(), serverLog);
          for (const char* kind : {"timed out", "cut off", "refused", "dropped", "directory"})
            if (l.find(kind) != std::string::npos && ++events[kind] <= 2) samples.push_back(l);
        }
      }).detach();
    }
    return true;
  }
  static bool canConnect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
  }
  double cpuSeconds() const {
    double s = 0;
    for (auto& p : procs) s += p.cpuSeconds();
    return s;
  }
  void stop() {
    for (auto& p : procs) {
      // The log reader holds the stream: stop the program, leave the stream to its reader.
      if (p.pid > 0) {
        kill(p.pid, SIGTERM);
        int st;
        waitpid(p.pid, &st, 0);
        p.pid = -1;
      }
      p.out = nullptr;
    }
    redis.stop();
    std::remove(settingsPath.c_str());
  }
};

// ---- bots ----

struct Shared {
  std::atomic<int> inRoom{0};
  std::atomic<bool> sendCalls{false};
  std::atomic<bool> measuring{false};
  std::atomic<bool> stopSending{false};
  std::atomic<bool> quit{false};
};

// Latencies read by the bots, in ms.
struct Samples {
  std::vector<float> stream, calls;
};

struct Bot {
  ENetPeer* peer = nullptr;
  ENetPeer* hop = nullptr;  // the process a redirect sent it to, until it joins there
  JoinRedirected hopRequest;
  int index = 0;
  enum { Connecting, Hello, Joining, Playing, Gone } state = Connecting;
  int actor = 0, viewId = 0;
  int port = 0;                // of the process it plays on
  Samples* samples = nullptr;  // its thread's latencies from that process
  double nextStream = 0, nextCall = 0;
  int callSeq = 0;              // calls sent while sendCalls was on
  bool entering = false;        // connecting, or on its way into a room
  std::map<int, int> lastSeen;  // sender actor -> last call seq seen
  std::map<int, long long> gotCalls;
};

struct ThreadResult {
  std::map<int, Samples> byProcess;  // server port -> the latencies read from it
  unsigned long long bytesIn = 0, bytesOut = 0;
  unsigned long long reorderedOrDuplicate = 0;
  int disconnected = 0, redirected = 0;
  std::vector<Bot> bots;  // at the end, for the loss count
};

// The next time a bot sends what it sends every period, after t: the bot
// keeps its own phase in the period, however late this turn came (calls
// start only once every bot is in, and a bot that had joined long before
// must not then fall in step with all the others).
double nextDue(double due, double period, double t) {
  return due + period * (std::floor((t - due) / period) + 1);
}

template <class M>
void send(ENetPeer* peer, const M& m, ThreadResult& r, bool measuring) {
  std::vector<uint8_t> bytes;
  encode(m, bytes);
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                     M::type == MessageType::Stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peer, M::type == MessageType::Stream ? 1 : 0, p) < 0) {
    enet_packet_destroy(p);
    return;
  }
  if (measuring) r.bytesOut += bytes.size();
}

void botThread(int first, int count, std::vector<int> ports, int enteringAtOnce,
               const std::vector<int>& cores, Shared& shared, ThreadResult& out) {
  pinTo(cores);
  // A bot on its way in holds two connections for a moment (the door's and
  // the one it is sent on to), and no more bots than enteringAtOnce are on
  // their way at once: every slot more is a peer that ENet passes over on
  // each service.
  ENetHost* host = enet_host_create(nullptr, static_cast<size_t>(count + 2 * enteringAtOnce + 16), 2, 0, 0);
  if (!host) {
    std::fprintf(stderr, "cannot make a client host\n");
    return;
  }
  int big = 8 << 20;
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, big);
  ENetAddress addr;
  enet_address_set_host(&addr, "127.0.0.1");
  std::vector<Bot> bots(count);
  // All bots come from one address, and a server answers a bounded number of
  // handshakes from one address at a time: each thread keeps at most its
  // share of bots on their way in at once, from their first connect until
  // they are in a room (so neither their handshakes, the first and that of a
  // redirect, nor the door's seats held by bots being sent on pile up).
  int entering = 0, next = 0;
  auto connectNext = [&] {
    while (entering < enteringAtOnce && next < count) {
      Bot& b = bots[next];
      b.index = first + next++;
      addr.port = static_cast<enet_uint16>(ports[(b.index / kRoomSize) % ports.size()]);
      b.peer = enet_host_connect(host, &addr, 2, 0);
      if (!b.peer) continue;
      b.peer->data = &b;
      b.entering = true;
      ++entering;
      enet_peer_timeout(b.peer, 0, 10000, 30000);
    }
  };
  auto entered = [&](Bot& b) {
    if (b.entering) --entering;
    b.entering = false;
  };
  // The bot is out: what connections it still has are closed.
  auto leave = [&](Bot& b) {
    for (ENetPeer** p : {&b.peer, &b.hop})
      if (*p) {
        (*p)->data = nullptr;
        enet_peer_disconnect(*p, 0);
        *p = nullptr;
      }
    if (b.state == Bot::Playing) shared.inRoom--;
    entered(b);
    b.state = Bot::Gone;
    ++out.disconnected;
  };
  ENetEvent ev;
  auto joined = [&](Bot& b, const JoinedRoom& j, double t) {
    entered(b);
    b.state = Bot::Playing;
    b.actor = j.localActor;
    b.viewId = b.actor * kViewIdsPerActor + 1;
    Instantiate inst;
    inst.f.viewId = b.viewId;
    inst.f.path = "Bench/Bot";
    inst.f.data = {std::string("bot") + std::to_string(b.index), std::string("{\"hp\":3}"), 1};
    send(b.peer, inst, out, false);
    // Its phases in the period, spread evenly over the bots whatever their
    // join times (a room's players do not send in step).
    b.nextStream = nextDue(kStreamPeriod * std::fmod(b.index * 0.6180339887498949, 1.0), kStreamPeriod, t);
    b.nextCall = nextDue(kCallPeriod * std::fmod(b.index * 0.7548776662466927, 1.0), kCallPeriod, t);
    shared.inRoom++;
  };
  // What one event brings, read from the socket at `read` (the time each
  // latency ends: the bot's own handling of what came in one read is not
  // the server's or the network's).
  auto handle = [&](ENetEvent& ev, double read, bool measuring) {
    Bot* b = ev.peer ? static_cast<Bot*>(ev.peer->data) : nullptr;
    if (!b) {
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
      return;
    }
    bool onHop = ev.peer == b->hop;
    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
      if (!onHop) b->state = Bot::Hello;
      send(ev.peer, Hello{kProtocolVersion, "eu", kApp, "bench"}, out, false);
    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
      ev.peer->data = nullptr;
      if (onHop) {
        b->hop = nullptr;  // the process it was sent to would not have it
      } else {
        b->peer = nullptr;
        if (b->hop) return;  // on its way to another process
      }
      leave(*b);
    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
      const double t = read;
      if (measuring) out.bytesIn += ev.packet->dataLength;
      Message m;
      bool ok = decode(ev.packet->data, ev.packet->dataLength, m);
      enet_packet_destroy(ev.packet);
      if (!ok) return;
      if (std::holds_alternative<Welcome>(m)) {
        if (onHop) {
          send(b->hop, b->hopRequest, out, false);
          return;
        }
        b->state = Bot::Joining;
        send(b->peer, JoinOrCreate{"load-" + std::to_string(b->index / kRoomSize), RoomOptionsMsg{}}, out,
             false);
      } else if (auto* r = std::get_if<Redirect>(&m); r && !onHop && b->state == Bot::Joining) {
        std::string host2;
        int port2 = 0;
        auto colon = r->address.rfind(':');
        host2 = r->address.substr(0, colon);
        port2 = std::atoi(r->address.c_str() + colon + 1);
        ENetAddress a2;
        enet_address_set_host(&a2, host2.c_str());
        a2.port = static_cast<enet_uint16>(port2);
        b->hopRequest = JoinRedirected{r->operation, r->name, r->options};
        b->hop = enet_host_connect(host, &a2, 2, 0);
        if (!b->hop) {
          leave(*b);  // no slot for the second connection: the join failed
          return;
        }
        b->hop->data = b;
        enet_peer_timeout(b->hop, 0, 10000, 30000);
        ++out.redirected;
      } else if (auto* j = std::get_if<JoinedRoom>(&m)) {
        if (onHop) {
          // The room is on that process: it is the bot's server from now on.
          if (ENetPeer* old = b->peer) {
            old->data = nullptr;
            enet_peer_disconnect(old, 0);
          }
          b->peer = b->hop;
          b->hop = nullptr;
        }
        b->port = b->peer->address.port;
        b->samples = &out.byProcess[b->port];
        joined(*b, *j, t);
      } else if (auto* s = std::get_if<StreamFrom>(&m)) {
        if (measuring && b->samples)
          b->samples->stream.push_back(static_cast<float>((t - s->f.sentAt) * 1000));
      } else if (auto* c = std::get_if<RpcFrom>(&m)) {
        if (auto* seq = std::get_if<int32_t>(&c->f.arg)) {
          if (measuring && b->samples)
            b->samples->calls.push_back(static_cast<float>((t - c->f.sentAt) * 1000));
          auto it = b->lastSeen.find(c->sender);
          if (it != b->lastSeen.end() && *seq != it->second + 1) ++out.reorderedOrDuplicate;
          b->lastSeen[c->sender] = *seq;
          b->gotCalls[c->sender]++;
        }
      }
    }
  };
  while (!shared.quit.load()) {
    bool measuring = shared.measuring.load();
    connectNext();
    // A service that finds no event waiting reads the socket; what it read
    // is then taken without reading again.
    while (enet_host_service(host, &ev, 1) > 0) {
      const double read = nowSeconds();
      do handle(ev, read, measuring);
      while (enet_host_check_events(host, &ev) > 0);
    }
    double t = nowSeconds();
    bool calls = shared.sendCalls.load() && !shared.stopSending.load();
    for (auto& b : bots) {
      if (b.state != Bot::Playing) continue;
      if (t >= b.nextStream && !shared.stopSending.load()) {
        b.nextStream = nextDue(b.nextStream, kStreamPeriod, t);
        float a = static_cast<float>(t);
        Stream s;
        s.f.viewId = b.viewId;
        s.f.sentAt = t;
        s.f.values = {std::round(std::sin(a) * 100) / 100, 0.5f, std::round(std::cos(a) * 100) / 100,
                      static_cast<int32_t>(b.index % 360), 1.5f};
        send(b.peer, s, out, measuring);
      }
      if (calls && t >= b.nextCall) {
        b.nextCall = nextDue(b.nextCall, kCallPeriod, t);
        Rpc r;
        r.f.viewId = b.viewId;
        r.f.method = "Tick";
        r.f.target = 0;
        r.f.sentAt = t;
        r.f.arg = static_cast<int32_t>(b.callSeq++);
        send(b.peer, r, out, measuring);
      }
    }
  }
  for (auto& b : bots)
    if (b.peer) enet_peer_disconnect_now(b.peer, 0);
  enet_host_flush(host);
  enet_host_destroy(host);
  out.bots = std::move(bots);
}

// utime + stime of this program (the bots) in seconds.
double ownCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

float percentile(std::vector<float>& v, double p) {
  if (v.empty()) return NAN;
  size_t k = static_cast<size_t>(p * (v.size() - 1));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

struct RunResult {
  int players = 0, held = 0;
  double cpu = 0, p50 = NAN, p99 = NAN;
  long long lost = 0;
  bool ok() const { return held == players && p99 <= kTargetP99Ms && lost == 0; }
};

RunResult runOnce(const Options& o, bool relay, int players) {
  RunResult res;
  res.players = players;
  Servers servers;
  const char* what = relay ? "bare ENet relay" : o.processes > 1 ? "region" : "room server";
  if (!servers.start(o, relay, players)) {
    std::fprintf(stderr, "the %s did not start (%s)\n", what, relay ? o.self.c_str() : o.server.c_str());
    servers.stop();
    return res;
  }
  Shared shared;
  std::vector<ThreadResult> results(o.threads);
  std::vector<std::thread> threads;
  // Every bot enters through the first process, as the game's region table
  // says; without a directory each room's bots go straight to one process.
  std::vector<int> doors{servers.procs[0].port};
  if (o.noDirectory) {
    doors.clear();
    for (auto& p : servers.procs) doors.push_back(p.port);
  }
  int per = (players + o.threads - 1) / o.threads;
  for (int t = 0, first = 0; t < o.threads && first < players; ++t, first += per)
    threads.emplace_back(botThread, first, std::min(per, players - first), doors,
                         std::max(4, kHandshakesAtOnce / o.threads), std::cref(o.botCores), std::ref(shared),
                         std::ref(results[t]));

  auto t0 = Clock::now();
  while (shared.inRoom.load() < players && Clock::now() - t0 < std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double joinSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  int joined = shared.inRoom.load();

  // The play after the last join, before the measurement: the joins and the
  // first burst of calls (every bot's first call is due when calls start)
  // are not the steady state being measured.
  shared.sendCalls = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.warmUp));
  double cpu0 = servers.cpuSeconds(), botCpu0 = ownCpuSeconds();
  auto m0 = Clock::now();
  shared.measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  shared.measuring = false;
  double wall = std::chrono::duration<double>(Clock::now() - m0).count();
  double cpu = servers.cpuSeconds() - cpu0, botCpu = ownCpuSeconds() - botCpu0;
  shared.stopSending = true;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // in-flight calls arrive
  res.held = shared.inRoom.load();
  shared.quit = true;
  for (auto& t : threads) t.join();
  servers.stop();

  std::vector<float> streamMs, callMs, allMs;
  unsigned long long bytes = 0, disorder = 0;
  int disconnected = 0, redirected = 0;
  std::map<int, std::vector<std::pair<int, int>>> sent;  // room -> (actor, calls sent)
  std::map<int, int> perProcess;                         // server port -> players in rooms there
  for (auto& r : results) {
    for (auto& [port, v] : r.byProcess) {
      streamMs.insert(streamMs.end(), v.stream.begin(), v.stream.end());
      callMs.insert(callMs.end(), v.calls.begin(), v.calls.end());
    }
    bytes += r.bytesIn + r.bytesOut;
    disorder += r.reorderedOrDuplicate;
    disconnected += r.disconnected;
    redirected += r.redirected;
    for (auto& b : r.bots) {
      sent[b.index / kRoomSize].push_back({b.actor, b.callSeq});
      if (b.state == Bot::Playing) ++perProcess[b.port];
    }
  }
  for (auto& r : results) {
    for (auto& b : r.bots) {
      if (b.state != Bot::Playing) continue;
      for (auto& [actor, n] : sent[b.index / kRoomSize]) {
        if (actor == b.actor || actor == 0) continue;
        auto it = b.gotCalls.find(actor);
        long long got = it == b.gotCalls.end() ? 0 : it->second;
        res.lost += std::max(0LL, n - got);
      }
    }
  }
  allMs = streamMs;
  allMs.insert(allMs.end(), callMs.begin(), callMs.end());
  res.p50 = percentile(allMs, 0.50);
  res.p99 = percentile(allMs, 0.99);
  res.cpu = cpu / wall;
  std::printf("\n== %s%s, %d players in rooms of %d, %.0f s measured ==\n", what,
              !relay && o.processes > 1 ? (" of " + std::to_string(o.processes) + " processes").c_str() : "",
              players, kRoomSize, wall);
  std::printf("in rooms after joining:  %d in %.1f s (%d sent on to another process)\n", joined, joinSeconds,
              redirected);
  std::printf("players held:            %d (of %d; %d disconnects)\n", res.held, players, disconnected);
  if (perProcess.size() > 1) {
    // Per process: all its latencies, and its calls'.
    std::map<int, Samples> latencies;
    for (auto& r : results)
      for (auto& [port, v] : r.byProcess) {
        auto& into = latencies[port];
        into.stream.insert(into.stream.end(), v.stream.begin(), v.stream.end());
        into.stream.insert(into.stream.end(), v.calls.begin(), v.calls.end());
        into.calls.insert(into.calls.end(), v.calls.begin(), v.calls.end());
      }
    std::printf("  per process:           ");
    for (auto& [port, n] : perProcess) {
      size_t i = 0;
      while (i < servers.procs.size() && servers.procs[i].port != port) ++i;
      std::printf(" %d on core %d%s (p99 %.1f ms, call p50 %.1f);", n,
                  i < servers.procs.size() ? o.serverCores[i % o.serverCores.size()] : -1,
                  i == 0 && !o.noDirectory ? ", the door" : "", percentile(latencies[port].stream, 0.99),
                  percentile(latencies[port].calls, 0.5));
    }
    std::printf("\n");
  }
  std::printf("server CPU:              %.0f%% of one core (all processes)\n", 100.0 * res.cpu);
  std::printf("bot CPU:                 %.0f%% of one core (%d threads on %zu cores)\n",
              100.0 * botCpu / wall, o.threads, o.botCores.size());
  std::printf("latency p50 / p99:       %.2f / %.2f ms (all; %zu samples)\n", res.p50, res.p99, allMs.size());
  std::printf("  stream p50 / p99:      %.2f / %.2f ms\n", percentile(streamMs, 0.5),
              percentile(streamMs, 0.99));
  std::printf("  remote call p50 / p99: %.2f / %.2f ms\n", percentile(callMs, 0.5), percentile(callMs, 0.99));
  std::printf("bytes per second/player: %.0f (sent + received by the client)\n",
              bytes / wall / std::max(1, res.held));
  std::printf("reliable calls lost:     %lld (out of order or twice: %llu)\n", res.lost, disorder);
  {
    std::lock_guard<std::mutex> lock(servers.logMutex);
    for (auto& [kind, n] : servers.events) std::printf("server log: %d lines \"%s\"\n", n, kind.c_str());
    for (auto& l : servers.samples) std::printf("  such as: %s", l.c_str());
  }
  std::printf("held within p99 %.0f ms and 0 lost: %s\n", kTargetP99Ms, res.ok() ? "yes" : "NO");
  std::fflush(stdout);
  return res;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
#ifdef MAZE_BINARY_DIR
  o.server = std::string(MAZE_BINARY_DIR) + "/bin/mazerace-server";
#endif
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  o.self = n > 0 ? std::string(self, static_cast<size_t>(n)) : argv[0];
  for (int i = 1; i < argc; ++i) {
    std::string k = argv[i];
    bool hasValue = i + 1 < argc;
    if (k == "--help" || k == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (k == "--repeat" && hasValue) {
      o.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (k == "--no-directory") {
      o.noDirectory = true;
    } else if (k == "--no-baseline") {
      o.baseline = false;
    } else if (k == "--players" && hasValue) {
      o.counts = {std::atoi(argv[++i])};
    } else if (k == "--counts" && hasValue) {
      o.counts = intList(argv[++i]);
    } else if (k == "--processes" && hasValue) {
      o.processes = std::max(1, std::atoi(argv[++i]));
    } else if (k == "--seconds" && hasValue) {
      o.seconds = std::atof(argv[++i]);
    } else if (k == "--warm-up" && hasValue) {
      o.warmUp = std::max(0.0, std::atof(argv[++i]));
    } else if (k == "--threads" && hasValue) {
      o.threads = std::max(1, std::atoi(argv[++i]));
    } else if (k == "--server-cores" && hasValue) {
      o.serverCores = intList(argv[++i]);
    } else if (k == "--bot-cores" && hasValue) {
      o.botCores = intList(argv[++i]);
    } else if (k == "--server" && hasValue) {
      o.server = argv[++i];
    } else if (k == "--server-log" && hasValue) {
      serverLog = std::fopen(argv[++i], "a");
      if (!serverLog) {
        std::perror(argv[i]);
        return 2;
      }
      setvbuf(serverLog, nullptr, _IOLBF, 0);
    } else if (k == "--send-hold" && hasValue) {
      o.sendHold = std::clamp(std::atof(argv[++i]), 0.0, 0.1);
    } else if (k == "--relay-port" && hasValue) {
      o.relayPort = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "bench_net_load: unknown option %s\n%s", k.c_str(), kUsage);
      return 2;
    }
  }
  if (o.relayPort >= 0) return runRelay(o.relayPort, o.sendHold);
  if (o.counts.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (o.serverCores.empty())
    for (int i = 0; i < o.processes; ++i) o.serverCores.push_back(cores - 1 - i);
  if (o.botCores.empty())
    for (int c = 0; c < cores; ++c)
      if (std::find(o.serverCores.begin(), o.serverCores.end(), c) == o.serverCores.end())
        o.botCores.push_back(c);
  if (o.threads == 0) o.threads = static_cast<int>(std::max<size_t>(1, o.botCores.size()));
  std::printf("servers pinned to cores");
  for (int c : o.serverCores) std::printf(" %d", c);
  std::printf("; bots to %zu other cores\n", o.botCores.size());

  rlimit nofile{};
  getrlimit(RLIMIT_NOFILE, &nofile);
  nofile.rlim_cur = nofile.rlim_max;
  setrlimit(RLIMIT_NOFILE, &nofile);
  if (enet_initialize() != 0) return 1;

  // Each repetition measures every count of every system in turn (the bare
  // relay, one process, the region at N times the count), so that all share
  // the machine's moods alike. A count is held when most of its runs hold it.
  struct System {
    const char* name;
    bool relay;
    int processes;
    std::map<int, std::vector<RunResult>> runs;  // players -> the runs of that count
  };
  std::vector<System> systems;
  if (o.baseline) systems.push_back({"bare ENet relay (one process)", true, 1, {}});
  systems.push_back({"room server (one process)", false, 1, {}});
  std::string regionName = "region of " + std::to_string(o.processes) + " processes";
  if (o.processes > 1) systems.push_back({regionName.c_str(), false, o.processes, {}});
  for (int rep = 0; rep < o.repeat; ++rep)
    for (int count : o.counts)
      for (auto& sys : systems) {
        Options run = o;
        run.processes = sys.processes;
        // A bot thread's own handling shows in the latencies it reads, and
        // grows with the players it carries: one process and the relay get
        // 1/N of a region's bot threads, so that a thread carries about as
        // many players in every system measured.
        if (sys.processes < o.processes)
          run.threads =
              std::max(1, static_cast<int>(std::lround(static_cast<double>(o.threads) / o.processes)));
        sys.runs[count * sys.processes].push_back(runOnce(run, sys.relay, count * sys.processes));
      }
  std::printf(
      "\n== players held within p99 %.0f ms and 0 reliable calls lost, by count (runs held of %d;"
      " median p99) ==\n",
      kTargetP99Ms, o.repeat);
  std::vector<int> most;
  for (auto& sys : systems) {
    std::printf("%s:\n", sys.name);
    int best = 0;
    for (auto& [players, runs] : sys.runs) {
      int ok = 0;
      std::vector<float> p99;
      for (auto& r : runs) {
        ok += r.ok();
        p99.push_back(std::isnan(r.p99) ? 1e9f : static_cast<float>(r.p99));
      }
      std::printf("  %6d players: %d of %zu   p99 %.1f ms\n", players, ok, runs.size(), percentile(p99, 0.5));
      if (2 * ok > static_cast<int>(runs.size())) best = std::max(best, players);
    }
    most.push_back(best);
  }
  std::printf("\n== most players held (by most runs) ==\n");
  for (size_t i = 0; i < systems.size(); ++i) {
    std::printf("%-32s %6d", systems[i].name, most[i]);
    const int relayHeld = o.baseline ? most[0] : 0, oneHeld = most[o.baseline ? 1 : 0];
    if (systems[i].relay) {
      // the yardstick
    } else if (systems[i].processes == 1) {
      if (relayHeld > 0) std::printf("   (%.2f of the bare relay)", static_cast<double>(most[i]) / relayHeld);
    } else if (oneHeld > 0) {
      std::printf("   (%.2f times one process)", static_cast<double>(most[i]) / oneHeld);
    }
    std::printf("\n");
  }
  return 0;
}
