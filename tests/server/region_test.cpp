// A region of several real room-server processes sharing a room directory in
// a Redis server of the test's own, with real game clients over ENet.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/server/loopback_clients.h"
#include "tests/support/redis_process.h"
#include "tests/support/server_process.h"

namespace {

using namespace loopback;

// A connection to the test's Redis, to read and plant directory entries.
class RedisClient {
 public:
  explicit RedisClient(int port) {
    timeval tv{1, 0};
    ctx_ = redisConnectWithTimeout("127.0.0.1", port, tv);
  }
  ~RedisClient() {
    if (ctx_) redisFree(ctx_);
  }
  bool ok() const { return ctx_ && !ctx_->err; }
  // The reply as a string ("" for none); arrays are joined with newlines.
  std::string run(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(
        redisCommandArgv(ctx_, static_cast<int>(args.size()), argv.data(), lens.data()));
    std::string out;
    if (!r) return out;
    if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) out.assign(r->str, r->len);
    if (r->type == REDIS_REPLY_ARRAY)
      for (size_t i = 0; i < r->elements; ++i)
        if (r->element[i]->type == REDIS_REPLY_STRING)
          out += std::string(r->element[i]->str, r->element[i]->len) + "\n";
    freeReplyObject(r);
    return out;
  }
  // Room name -> address of the process whose published entry lists it.
  std::map<std::string, std::string> roomsByProcess() {
    std::map<std::string, std::string> out;
    std::string keys = run({"KEYS", "mazerace:proc:*"});
    size_t at = 0;
    while (at < keys.size()) {
      size_t nl = keys.find('\n', at);
      auto entry = nlohmann::json::parse(run({"GET", keys.substr(at, nl - at)}), nullptr, false);
      at = nl + 1;
      if (!entry.is_object()) continue;
      for (const auto& r : entry["rooms"]) out[r["name"].get<std::string>()] = entry["address"];
    }
    return out;
  }

 private:
  redisContext* ctx_ = nullptr;
};

// A Redis server and three room-server processes sharing it.
struct Region {
  Region() {
    if (!redis.started()) return;
    for (int i = 0; i < 3; ++i)
      servers.push_back(std::make_unique<harness::ServerProcess>(
          kOpenSettings, std::vector<std::string>{"--redis", redis.address()}));
  }
  bool started() {
    if (!redis.started() || servers.size() != 3) return false;
    for (auto& s : servers)
      if (!s->started()) return false;
    return true;
  }
  harness::RedisProcess redis;
  std::vector<std::unique_ptr<harness::ServerProcess>> servers;
};

#define REGION_OR_SKIP(region)                                                                       \
  if (!harness::RedisProcess::available())                                                           \
    GTEST_SKIP() << "redis-server is not installed (scripts/packages.txt lists it): no region test"; \
  Region region;                                                                                     \
  ASSERT_TRUE(region.started()) << region.redis.transcript()

// Connects and waits for the master server.
bool connected(Client& c, std::vector<Client*> all) {
  c.connect();
  return runUntil(all, [&] { return c.listener->heard("master"); });
}

// Lets every process publish what changed and read the others.
void settle(std::vector<Client*> all) {
  runUntil(
      all, [] { return false; }, 0.35);
}

TEST(Region, RandomJoinsFillTheFullestRoomOfTheWholeRegionAndNewRoomsGoToTheLeastLoaded) {
  REGION_OR_SKIP(region);
  // Everybody enters through the first process, as the region table says;
  // a random join that fails makes a room, as the game does.
  constexpr int kClients = 12, kRoomSize = 5;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<Client*> all;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<Client>(region.servers[0]->address(), "c" + std::to_string(i)));
    Client& c = *clients.back();
    all.push_back(&c);
    ASSERT_TRUE(connected(c, all));
    c.in([] { net::joinRandomRoom(); });
    ASSERT_TRUE(
        runUntil(all, [&] { return c.listener->heard("joined") || c.listener->heard("random failed"); }));
    if (!c.listener->heard("joined")) {
      c.in([] { net::createRoom("", net::RoomOptions{kRoomSize}); });
      ASSERT_TRUE(runUntil(all, [&] { return c.listener->heard("joined"); }));
    }
    settle(all);
  }
  std::map<std::string, int> sizes;
  for (auto* c : all) ++sizes[c->in([] { return net::currentRoom()->name; })];
  std::multiset<int> got;
  for (auto& [name, n] : sizes) got.insert(n);
  EXPECT_EQ(got, (std::multiset<int>{5, 5, 2})) << "one room filled before the next, as in one process";

  RedisClient redis(region.redis.port());
  ASSERT_TRUE(redis.ok());
  auto where = redis.roomsByProcess();
  std::set<std::string> processes;
  for (auto& [name, n] : sizes) {
    ASSERT_TRUE(where.count(name)) << name << " is in the directory";
    processes.insert(where[name]);
  }
  EXPECT_EQ(processes.size(), 3u) << "each new room went to the least loaded process";
}

TEST(Region, RoomsMadeInABurstSpreadEvenlyOverTheProcesses) {
  REGION_OR_SKIP(region);
  // Six channels of four players, one channel's players after another's,
  // every join asked for at once through the first process: faster than any
  // directory entry is renewed, and a room fills before the next is made.
  constexpr int kRooms = 6, kPerRoom = 4;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<Client*> all;
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    clients.push_back(std::make_unique<Client>(region.servers[0]->address(), "b" + std::to_string(i)));
    all.push_back(clients.back().get());
  }
  for (auto* c : all) ASSERT_TRUE(connected(*c, all));
  settle(all);
  for (int i = 0; i < kRooms * kPerRoom; ++i)
    all[i]->in([i] { net::joinOrCreateRoom("burst-" + std::to_string(i / kPerRoom), net::RoomOptions{}); });
  ASSERT_TRUE(runUntil(all, [&] {
    for (auto* c : all)
      if (!c->listener->heard("joined")) return false;
    return true;
  }));
  settle(all);
  RedisClient redis(region.redis.port());
  ASSERT_TRUE(redis.ok());
  std::map<std::string, int> roomsAt;
  for (auto& [name, address] : redis.roomsByProcess()) ++roomsAt[address];
  for (auto& s : region.servers) EXPECT_EQ(roomsAt[s->address()], 2) << s->address();
  for (int k = 0; k < kRooms; ++k) {
    int in = 0;
    for (auto* c : all) in += c->in([] { return net::currentRoom()->name; }) == "burst-" + std::to_string(k);
    EXPECT_EQ(in, kPerRoom) << "burst-" << k << " is one room";
  }
}

TEST(Region, NamedJoinReachesTheProcessThatHoldsTheRoomAndCreateRefusesItsName) {
  REGION_OR_SKIP(region);
  registerBox();
  Client x(region.servers[1]->address(), "x"), y(region.servers[0]->address(), "y"),
      z(region.servers[2]->address(), "z");
  std::vector<Client*> all{&x, &y, &z};
  for (auto* c : all) ASSERT_TRUE(connected(*c, all));
  x.in([] { net::joinOrCreateRoom("alpha", net::RoomOptions{}); });
  ASSERT_TRUE(runUntil(all, [&] { return x.listener->heard("joined"); }));
  x.in([] { net::instantiate("Test/Box", {1, 0, 0}, {}, 0, {std::string("made on the second process")}); });
  settle(all);

  y.in([] { net::joinOrCreateRoom("alpha", net::RoomOptions{}); });
  ASSERT_TRUE(runUntil(all, [&] { return y.listener->heard("joined"); }));
  EXPECT_EQ(y.in([] { return net::currentRoom()->playerCount; }), 2) << "the room of the other process";
  ASSERT_TRUE(runUntil(all, [&] { return y.box() != nullptr; }));
  y.in([&] { y.box()->getComponent<net::NetworkView>()->rpc("Hear", net::Target::All, std::string("hi")); });
  ASSERT_TRUE(runUntil(all, [&] { return x.box() && !x.box()->heard.empty(); }));

  z.in([] { net::createRoom("alpha", net::RoomOptions{}); });
  ASSERT_TRUE(runUntil(all, [&] { return z.listener->heard("create failed"); }));
  EXPECT_TRUE(z.in([] { return net::connected() && !net::inRoom(); }));
}

TEST(Region, AKilledProcessLosesOnlyItsOwnRoomsAndItsEntriesExpire) {
  REGION_OR_SKIP(region);
  registerBox();
  Client p(region.servers[1]->address(), "p"), q(region.servers[1]->address(), "q"),
      r(region.servers[2]->address(), "r");
  std::vector<Client*> all{&p, &q, &r};
  for (auto* c : all) ASSERT_TRUE(connected(*c, all));
  p.in([] { net::joinOrCreateRoom("stays", net::RoomOptions{}); });
  ASSERT_TRUE(runUntil(all, [&] { return p.listener->heard("joined"); }));
  q.in([] { net::joinOrCreateRoom("stays", net::RoomOptions{}); });
  r.in([] { net::joinOrCreateRoom("goes", net::RoomOptions{}); });
  ASSERT_TRUE(runUntil(all, [&] { return q.listener->heard("joined") && r.listener->heard("joined"); }));
  p.in([] { net::instantiate("Test/Box", {1, 0, 0}, {}, 0, {}); });
  settle(all);
  RedisClient redis(region.redis.port());
  ASSERT_TRUE(redis.ok());
  ASSERT_EQ(redis.roomsByProcess()["goes"], region.servers[2]->address());

  region.servers[2]->kill();
  ASSERT_TRUE(runUntil(
      all, [&] { return r.listener->heard("disconnected"); }, 15))
      << "the players of the killed process lose their connection";
  EXPECT_TRUE(p.in([] { return net::inRoom(); }));
  EXPECT_TRUE(q.in([] { return net::inRoom(); }));
  ASSERT_TRUE(runUntil(all, [&] { return q.box() != nullptr; }));
  p.in([&] { p.box()->getComponent<net::NetworkView>()->rpc("Hear", net::Target::All, std::string("on")); });
  ASSERT_TRUE(runUntil(all, [&] { return !q.box()->heard.empty(); })) << "the other rooms go on";

  const std::string dead = region.servers[2]->address();
  ASSERT_TRUE(runUntil(
      all,
      [&] {
        return redis.run({"GET", "mazerace:proc:" + dead}).empty() &&
               redis.run({"GET", "mazerace:room:kr/goes"}).empty();
      },
      10))
      << "the killed process's entry and claims expire";
  EXPECT_EQ(redis.roomsByProcess().count("goes"), 0u);
  // Its room's name is free again, for a live process.
  Client again(region.servers[0]->address(), "again");
  all.push_back(&again);
  ASSERT_TRUE(connected(again, all));
  again.in([] { net::joinOrCreateRoom("goes", net::RoomOptions{}); });
  ASSERT_TRUE(runUntil(all, [&] { return again.listener->heard("joined"); }));
  EXPECT_EQ(again.in([] { return net::currentRoom()->playerCount; }), 1);
}

TEST(Region, AStaleOrWrongRedirectIsAJoinFailureAndTheClientStaysConnected) {
  REGION_OR_SKIP(region);
  RedisClient redis(region.redis.port());
  ASSERT_TRUE(redis.ok());
  // A process of no region: it holds no room the directory could name.
  harness::ServerProcess lone(kOpenSettings);
  ASSERT_TRUE(lone.started());
  int deadPort = 0;
  {
    harness::ServerProcess gone(kOpenSettings);
    ASSERT_TRUE(gone.started());
    deadPort = gone.port();
  }
  struct Case {
    const char* what;
    std::string address;  // where the planted entry says the room is
  };
  const Case cases[] = {
      {"a process that holds no such room", lone.address()},
      {"an address where no process listens", "127.0.0.1:" + std::to_string(deadPort)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // An entry that says a fuller room than any is on that process.
    nlohmann::json entry = {{"address", k.address},
                            {"players", 1},
                            {"rooms",
                             {{{"region", "kr"},
                               {"name", "phantom"},
                               {"players", 9},
                               {"maxPlayers", 16},
                               {"open", true},
                               {"visible", true},
                               {"created", 0.0}}}}};
    redis.run({"SADD", "mazerace:procs", k.address});
    redis.run({"SET", "mazerace:proc:" + k.address, entry.dump(), "PX", "60000"});
    Client c(region.servers[0]->address(), "c");
    std::vector<Client*> all{&c};
    ASSERT_TRUE(connected(c, all));
    settle(all);
    c.in([] { net::joinRandomRoom(); });
    ASSERT_TRUE(runUntil(
        all, [&] { return c.listener->heard("random failed") || c.listener->heard("joined"); }, 15));
    EXPECT_TRUE(c.listener->heard("random failed"));
    EXPECT_TRUE(c.in([] { return net::connected() && !net::inRoom(); })) << "back on the first process";
    c.in([] { net::joinOrCreateRoom("real", net::RoomOptions{}); });
    EXPECT_TRUE(runUntil(all, [&] { return c.listener->heard("joined"); })) << "and it can go on";
    redis.run({"DEL", "mazerace:proc:" + k.address});
  }
}

}  // namespace
