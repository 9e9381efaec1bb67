// mazerace-server: the room server. Serves every region of the settings on one
// UDP port until SIGINT or SIGTERM.
//
//   mazerace-server [--settings <file>] [--port <n>] [--user-limit <n>]
//                   [--redis <host:port>] [--public-address <host:port>]
//
// --port 0 takes any free port; the line "listening on port N" tells which.
// With --redis (server.redis) the process is one of a region's processes,
// sharing the room directory kept in that Redis server; clients are sent to it
// at --public-address (server.publicAddress; default: the bind address and
// the port).
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/net/protocol/enet_transport.h"
#include "platform/settings/settings.h"
#include "server/room_directory.h"
#include "server/room_server.h"

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) {
  g_stop = true;
}
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!settings::init(argc, argv, &error)) std::cerr << "mazerace-server: settings: " << error << "\n";
  server::ServerConfig cfg = server::configFromSettings();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      cfg.port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--user-limit") == 0 && i + 1 < argc) {
      cfg.userLimit = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--redis") == 0 && i + 1 < argc) {
      cfg.redis = argv[++i];
    } else if (std::strcmp(argv[i], "--public-address") == 0 && i + 1 < argc) {
      cfg.publicAddress = argv[++i];
    } else {
      std::cerr << "usage: mazerace-server [--settings <file>] [--port <n>] [--user-limit <n>] [--redis "
                   "<host:port>]"
                   " [--public-address <host:port>]\n";
      return 2;
    }
  }
  if (cfg.appIds.empty()) std::cerr << "mazerace-server: no application id is accepted (server.appIds)\n";

  netproto::EnetServerOptions opt;
  opt.bindAddress = cfg.bindAddress;
  opt.port = cfg.port;
  opt.maxPeers = static_cast<size_t>(std::max(16, cfg.userLimit + 64));
  auto transport = netproto::EnetServer::listen(opt, &error);
  if (!transport) {
    std::cerr << "mazerace-server: " << error << "\n";
    return 1;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  auto logLine = [](const std::string& line) { std::cout << line << std::endl; };
  server::RoomServer rooms(cfg, *transport, logLine);
  std::unique_ptr<server::RoomDirectory> directory;
  if (!cfg.redis.empty()) {
    std::string self = cfg.publicAddress;
    if (self.empty()) {
      if (cfg.bindAddress == "0.0.0.0" || cfg.bindAddress == "::") {
        std::cerr
            << "mazerace-server: server.publicAddress (--public-address) is needed in a region of several"
               " processes when the server listens on every interface\n";
        return 2;
      }
      self = cfg.bindAddress + ":" + std::to_string(transport->port());
    }
    server::RedisDirectoryOptions d;
    d.redis = cfg.redis;
    d.prefix = cfg.directoryPrefix;
    d.self = self;
    directory = server::connectRedisDirectory(d, logLine, &error);
    if (!directory) {
      std::cerr << "mazerace-server: " << error << "\n";
      return 1;
    }
    rooms.setDirectory(directory.get(), self);
    std::cout << "room directory: Redis at " << cfg.redis << ", this process at " << self << std::endl;
  }
  std::cout << "listening on port " << transport->port() << " (" << cfg.regions.size()
            << " regions, user limit " << cfg.userLimit << ")" << std::endl;
  rooms.run(g_stop);
  std::cout << "stopped" << std::endl;
  return 0;
}
