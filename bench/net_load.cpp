// Load figures of the room server (a figure, not a timed test).
//
// Starts one mazerace-server process pinned to one core, then N headless bot
// clients (raw protocol over ENet, spread over a few threads) in rooms of 16.
// Each bot makes its player object, streams a position record at 10 Hz and
// sends one remote call to all every second. Reports the players held, the
// server's CPU use of its core, end-to-end latency p50 and p99 on loopback
// (stream records and remote calls, from the sender's send to a receiver's
// read, on one clock), bytes per second per player, and remote calls lost on
// the reliable channel.
//
//   bench_net_load [--players 2000] [--seconds 20] [--threads 8] [--core N]
#include <enet/enet.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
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
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/protocol/wire.h"

namespace {

using namespace netproto;
using Clock = std::chrono::steady_clock;

double nowSeconds() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

constexpr const char* kApp = "bench-load-app";
constexpr int kRoomSize = 16;

struct Options {
  int players = 2000;
  double seconds = 20;
  int threads = 8;
  int core = -1;  // -1: the last core
  std::string server;
};

// ---- the server process ----

struct Server {
  pid_t pid = -1;
  int port = 0;
  std::mutex logMutex;
  std::map<std::string, int> events;  // log lines of trouble, by kind
  std::string settingsPath;

  bool start(const Options& o) {
    settingsPath = "bench-net-load-" + std::to_string(getpid()) + ".json";
    std::ofstream(settingsPath) << R"({"server": {"appIds": [")" << kApp
                                << R"("], "versions": [], "userLimit": )" << o.players + 64
                                << R"(, "maxRoomsPerRegion": 100000, "allowedTemplates": ["Bench/Bot"],)"
                                << R"( "allowedMethods": ["Tick"]}})";
    int fds[2];
    if (pipe(fds) != 0) return false;
    int core = o.core >= 0 ? o.core : static_cast<int>(std::thread::hardware_concurrency()) - 1;
    pid = fork();
    if (pid == 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(core, &set);
      sched_setaffinity(0, sizeof set, &set);
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, 2);
      std::vector<std::string> args{o.server, "--settings", settingsPath, "--port", "0"};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    // Read the port from the first line, then drain the log in the background.
    FILE* f = fdopen(fds[0], "r");
    char line[512];
    while (f && fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "listening on port %d", &port) == 1) break;
    }
    std::thread([f, this] {
      char buf[4096];
      while (f && fgets(buf, sizeof buf, f)) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::string l = buf;
        for (const char* kind : {"timed out", "cut off", "refused", "dropped"})
          if (l.find(kind) != std::string::npos) ++events[kind];
      }
    }).detach();
    std::printf("server pid %d on port %d, pinned to core %d\n", pid, port, core);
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
    }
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

struct Bot {
  ENetPeer* peer = nullptr;
  int index = 0;
  enum { Connecting, Hello, Joining, Playing, Gone } state = Connecting;
  int actor = 0, viewId = 0;
  double nextStream = 0, nextCall = 0;
  int callSeq = 0;              // calls sent while sendCalls was on
  std::map<int, int> lastSeen;  // sender actor -> last call seq seen
  std::map<int, long long> gotCalls;
};

struct ThreadResult {
  std::vector<float> streamMs, callMs;
  unsigned long long bytesIn = 0, bytesOut = 0;
  unsigned long long reorderedOrDuplicate = 0;
  int disconnected = 0;
  std::vector<Bot> bots;  // at the end, for the loss count
};

template <class M>
void send(Bot& b, const M& m, ThreadResult& r, bool measuring) {
  std::vector<uint8_t> bytes;
  encode(m, bytes);
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                     M::type == MessageType::Stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(b.peer, M::type == MessageType::Stream ? 1 : 0, p) < 0) {
    enet_packet_destroy(p);
    return;
  }
  if (measuring) r.bytesOut += bytes.size();
}

void botThread(int first, int count, int port, Shared& shared, ThreadResult& out) {
  ENetHost* host = enet_host_create(nullptr, static_cast<size_t>(count), 2, 0, 0);
  if (!host) {
    std::fprintf(stderr, "cannot make a client host\n");
    return;
  }
  ENetAddress addr;
  enet_address_set_host(&addr, "127.0.0.1");
  addr.port = static_cast<enet_uint16>(port);
  std::vector<Bot> bots(count);
  for (int i = 0; i < count; ++i) {
    bots[i].index = first + i;
    bots[i].peer = enet_host_connect(host, &addr, 2, 0);
    bots[i].peer->data = &bots[i];
    enet_peer_timeout(bots[i].peer, 0, 10000, 30000);
    // Connects in waves so that the handshake does not all land in one moment.
    if (i % 64 == 63) enet_host_service(host, nullptr, 0);
  }
  ENetEvent ev;
  while (!shared.quit.load()) {
    bool measuring = shared.measuring.load();
    while (enet_host_service(host, &ev, 1) > 0) {
      Bot* b = ev.peer ? static_cast<Bot*>(ev.peer->data) : nullptr;
      if (!b) {
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        continue;
      }
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        b->state = Bot::Hello;
        send(*b, Hello{kProtocolVersion, "eu", kApp, "bench"}, out, false);
      } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        if (b->state == Bot::Playing) shared.inRoom--;
        b->state = Bot::Gone;
        ++out.disconnected;
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        double t = nowSeconds();
        if (measuring) out.bytesIn += ev.packet->dataLength;
        Message m;
        bool ok = decode(ev.packet->data, ev.packet->dataLength, m);
        enet_packet_destroy(ev.packet);
        if (!ok) continue;
        if (std::holds_alternative<Welcome>(m)) {
          b->state = Bot::Joining;
          send(*b, JoinOrCreate{"load-" + std::to_string(b->index / kRoomSize), RoomOptionsMsg{}}, out,
               false);
        } else if (auto* j = std::get_if<JoinedRoom>(&m)) {
          b->state = Bot::Playing;
          b->actor = j->localActor;
          b->viewId = b->actor * kViewIdsPerActor + 1;
          Instantiate inst;
          inst.f.viewId = b->viewId;
          inst.f.path = "Bench/Bot";
          inst.f.data = {std::string("bot") + std::to_string(b->index), std::string("{\"hp\":3}"), 1};
          send(*b, inst, out, false);
          b->nextStream = t + (b->index % 100) * 0.001;
          b->nextCall = t + (b->index % 1000) * 0.001;
          shared.inRoom++;
        } else if (auto* s = std::get_if<StreamFrom>(&m)) {
          if (measuring) out.streamMs.push_back(static_cast<float>((t - s->f.sentAt) * 1000));
        } else if (auto* r = std::get_if<RpcFrom>(&m)) {
          if (auto* seq = std::get_if<int32_t>(&r->f.arg)) {
            if (measuring) out.callMs.push_back(static_cast<float>((t - r->f.sentAt) * 1000));
            auto it = b->lastSeen.find(r->sender);
            if (it != b->lastSeen.end() && *seq != it->second + 1) ++out.reorderedOrDuplicate;
            b->lastSeen[r->sender] = *seq;
            b->gotCalls[r->sender]++;
          }
        }
      }
    }
    double t = nowSeconds();
    bool calls = shared.sendCalls.load() && !shared.stopSending.load();
    for (auto& b : bots) {
      if (b.state != Bot::Playing) continue;
      if (t >= b.nextStream && !shared.stopSending.load()) {
        b.nextStream += 0.1;
        if (b.nextStream < t) b.nextStream = t + 0.1;
        float a = static_cast<float>(t);
        Stream s;
        s.f.viewId = b.viewId;
        s.f.sentAt = t;
        s.f.values = {std::round(std::sin(a) * 100) / 100, 0.5f, std::round(std::cos(a) * 100) / 100,
                      static_cast<int32_t>(b.index % 360), 1.5f};
        send(b, s, out, measuring);
      }
      if (calls && t >= b.nextCall) {
        b.nextCall += 1.0;
        if (b.nextCall < t) b.nextCall = t + 1.0;
        Rpc r;
        r.f.viewId = b.viewId;
        r.f.method = "Tick";
        r.f.target = 0;
        r.f.sentAt = t;
        r.f.arg = static_cast<int32_t>(b.callSeq++);
        send(b, r, out, measuring);
      }
    }
  }
  for (auto& b : bots)
    if (b.peer) enet_peer_disconnect_now(b.peer, 0);
  enet_host_flush(host);
  enet_host_destroy(host);
  out.bots = std::move(bots);
}

float percentile(std::vector<float>& v, double p) {
  if (v.empty()) return NAN;
  size_t k = static_cast<size_t>(p * (v.size() - 1));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
#ifdef MAZE_BINARY_DIR
  o.server = std::string(MAZE_BINARY_DIR) + "/bin/mazerace-server";
#endif
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    if (k == "--players")
      o.players = std::atoi(argv[i + 1]);
    else if (k == "--seconds")
      o.seconds = std::atof(argv[i + 1]);
    else if (k == "--threads")
      o.threads = std::max(1, std::atoi(argv[i + 1]));
    else if (k == "--core")
      o.core = std::atoi(argv[i + 1]);
    else if (k == "--server")
      o.server = argv[i + 1];
  }
  rlimit nofile{};
  getrlimit(RLIMIT_NOFILE, &nofile);
  nofile.rlim_cur = nofile.rlim_max;
  setrlimit(RLIMIT_NOFILE, &nofile);
  if (enet_initialize() != 0) return 1;

  Server server;
  if (!server.start(o)) {
    std::fprintf(stderr, "the server did not start (%s)\n", o.server.c_str());
    server.stop();
    return 1;
  }
  Shared shared;
  std::vector<ThreadResult> results(o.threads);
  std::vector<std::thread> threads;
  int per = (o.players + o.threads - 1) / o.threads;
  for (int t = 0, first = 0; t < o.threads && first < o.players; ++t, first += per)
    threads.emplace_back(botThread, first, std::min(per, o.players - first), server.port, std::ref(shared),
                         std::ref(results[t]));

  auto t0 = Clock::now();
  while (shared.inRoom.load() < o.players && Clock::now() - t0 < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double joinSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  int joined = shared.inRoom.load();
  std::printf("%d of %d bots in rooms after %.1f s\n", joined, o.players, joinSeconds);

  shared.sendCalls = true;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // warm-up
  double cpu0 = server.cpuSeconds();
  auto m0 = Clock::now();
  shared.measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  shared.measuring = false;
  double wall = std::chrono::duration<double>(Clock::now() - m0).count();
  double cpu = server.cpuSeconds() - cpu0;
  shared.stopSending = true;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // in-flight calls arrive
  int held = shared.inRoom.load();
  shared.quit = true;
  for (auto& t : threads) t.join();
  server.stop();

  std::vector<float> streamMs, callMs, allMs;
  unsigned long long bytes = 0, disorder = 0;
  int disconnected = 0;
  std::map<std::pair<int, int>, int> sent;  // (room, actor) -> calls sent
  for (auto& r : results) {
    streamMs.insert(streamMs.end(), r.streamMs.begin(), r.streamMs.end());
    callMs.insert(callMs.end(), r.callMs.begin(), r.callMs.end());
    bytes += r.bytesIn + r.bytesOut;
    disorder += r.reorderedOrDuplicate;
    disconnected += r.disconnected;
    for (auto& b : r.bots) sent[{b.index / kRoomSize, b.actor}] = b.callSeq;
  }
  long long lost = 0;
  for (auto& r : results) {
    for (auto& b : r.bots) {
      if (b.state != Bot::Playing) continue;
      for (auto& [key, n] : sent) {
        if (key.first != b.index / kRoomSize || key.second == b.actor || key.second == 0) continue;
        auto it = b.gotCalls.find(key.second);
        long long got = it == b.gotCalls.end() ? 0 : it->second;
        lost += std::max(0LL, n - got);
      }
    }
  }
  allMs = streamMs;
  allMs.insert(allMs.end(), callMs.begin(), callMs.end());
  double p50 = percentile(allMs, 0.50), p99 = percentile(allMs, 0.99);
  std::printf("\n== room server load, %d players in rooms of %d, %.0f s measured ==\n", o.players, kRoomSize,
              wall);
  std::printf("players held:            %d (of %d; %d disconnects)\n", held, o.players, disconnected);
  std::printf("server CPU:              %.0f%% of one core\n", 100.0 * cpu / wall);
  std::printf("latency p50 / p99:       %.2f / %.2f ms (all; %zu samples)\n", p50, p99, allMs.size());
  std::printf("  stream p50 / p99:      %.2f / %.2f ms\n", percentile(streamMs, 0.5),
              percentile(streamMs, 0.99));
  std::printf("  remote call p50 / p99: %.2f / %.2f ms\n", percentile(callMs, 0.5), percentile(callMs, 0.99));
  std::printf("bytes per second/player: %.0f (sent + received by the client)\n",
              bytes / wall / std::max(1, held));
  std::printf("reliable calls lost:     %lld (out of order or twice: %llu)\n", lost, disorder);
  {
    std::lock_guard<std::mutex> lock(server.logMutex);
    for (auto& [kind, n] : server.events) std::printf("server log: %d lines \"%s\"\n", n, kind.c_str());
  }
  bool ok = held == o.players && cpu / wall < 1.0 && p99 <= 20 && lost == 0;
  std::printf("target (all held, p99 <= 20 ms, 0 lost, under one core): %s\n", ok ? "met" : "NOT met");
  return 0;
}
