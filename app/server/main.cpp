// mazerace-server: the room server. Serves every region of the settings on one
// UDP port until SIGINT or SIGTERM.
//
//   mazerace-server [--settings <file>] [--port <n>] [--user-limit <n>]
//
// --port 0 takes any free port; the line "listening on port N" tells which.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/net/protocol/enet_transport.h"
#include "platform/settings/settings.h"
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
    } else {
      std::cerr << "usage: mazerace-server [--settings <file>] [--port <n>] [--user-limit <n>]\n";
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
  server::RoomServer rooms(cfg, *transport, [](const std::string& line) { std::cout << line << std::endl; });
  std::cout << "listening on port " << transport->port() << " (" << cfg.regions.size()
            << " regions, user limit " << cfg.userLimit << ")" << std::endl;
  rooms.run(g_stop);
  std::cout << "stopped" << std::endl;
  return 0;
}
