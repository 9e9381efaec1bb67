// The multi-client harness: N client worlds and the room server on the
// in-process network, stepped together on one simulated clock. With a server
// address the worlds talk ENet to a real room server program there instead
// (harness::ServerProcess), and the steps keep pace with the wall clock.
//
// Each world has its own name ("client0", ...), random seed, data directory
// (an empty folder under the test's temporary directory, its store opened
// there) and multiplayer client bound to the in-process network, where every
// region of the settings' region table leads to the one in-process server. A
// set-up hook per world runs once, with the world current, before the first
// step (load a scene there). Nothing here knows the game's scenes.
//
//   harness::Harness h({.clients = 3});
//   h.each([](int) { net::connect(settings, "1.1"); });
//   ASSERT_TRUE(h.runUntil([&] { return h.all([] { return net::inRoom(); }); }));
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/protocol/sim_network.h"
#include "server/room_server.h"

namespace harness {

struct Options {
  int clients = 2;
  float frameDt = 1.0f / 60.0f;  // every world's frame and the network's step
  uint64_t seed = 1;             // the network's draws; world i gets seed + 1 + i
  netproto::LinkConditions link;
  // The server's settings; unset: configFromSettings(), with every template and method allowed.
  std::optional<server::ServerConfig> server;
  // Runs once per world, with it current, before its first frame.
  std::function<void(eng::World&, int index)> setUp;
  bool openStores = true;  // open each world's store in its own data directory
  bool logToStderr = false;
  // Set ("127.0.0.1:port"): every region leads to the real room server there;
  // the harness has no server of its own (server() and network() are not there).
  std::string serverAddress;
};

class Harness {
 public:
  explicit Harness(Options options = {});
  ~Harness();

  int size() const { return static_cast<int>(worlds_.size()); }
  eng::World& world(int i) { return *worlds_.at(i); }
  server::RoomServer& server() { return *server_; }
  netproto::SimNetwork& network() { return *net_; }
  const std::filesystem::path& dataDir(int i) const { return dirs_.at(i); }
  // The log lines of world i and of the server.
  const std::vector<std::string>& log(int i) const { return logs_.at(i); }
  const std::vector<std::string>& serverLog() const { return serverLog_; }
  // The settings every client connects with (the accepted application id).
  net::ConnectSettings connectSettings(const std::string& region = "eu") const;
  double now() const { return net_ ? net_->now() : clock_; }
  // Wall seconds that world i's last frame took.
  double frameSeconds(int i) const { return frameSeconds_.at(i); }

  // One step of the shared clock: the network moves, the server handles what
  // arrived, then every world runs one frame.
  void step();
  void run(double seconds);
  // Steps until cond() holds (checked between steps); false on time-out.
  bool runUntil(const std::function<bool()>& cond, double timeoutSeconds = 10);

  // Connects every client to the region and waits (false on time-out).
  bool connectAll(const std::string& region = "eu", double timeoutSeconds = 10);
  // Connects where needed, then every client joins (or creates) the named room
  // in index order, so that client 0 is the master; waits until all are in.
  bool joinAll(const std::string& room, double timeoutSeconds = 10);

  // Runs f with world i current.
  template <class F>
  decltype(auto) in(int i, F&& f) {
    eng::World::Scope scope(world(i));
    return f();
  }
  // Runs f(i) in every world.
  void each(const std::function<void(int)>& f);
  // True when pred() holds in every world.
  bool all(const std::function<bool()>& pred);

  // Removes world i; its client closes its connection as a quitting program does.
  void removeWorld(int i);

 private:
  Options opt_;
  std::shared_ptr<netproto::SimNetwork> net_;
  std::unique_ptr<netproto::ServerTransport> transport_;
  std::unique_ptr<server::RoomServer> server_;
  std::vector<std::unique_ptr<eng::World>> worlds_;
  std::vector<std::filesystem::path> dirs_;
  std::vector<std::vector<std::string>> logs_;
  std::vector<std::string> serverLog_;
  std::vector<double> frameSeconds_;
  std::filesystem::path root_;
  double clock_ = 0;  // with a real server: the seconds stepped
  std::chrono::steady_clock::time_point started_;
};

// The server address every region has in the harness.
inline constexpr const char* kServerAddress = "sim:rooms";

}  // namespace harness
