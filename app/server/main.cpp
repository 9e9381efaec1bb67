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
// Exit status: 0 after a signal, 1 when the port cannot be had, 2 for an
// option or a setting it cannot use (each one named, with its reason).
#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/protocol/enet_transport.h"
#include "platform/settings/settings.h"
#include "server/room_directory.h"
#include "server/room_server.h"

namespace {

std::atomic<bool> g_stop{false};
void onSignal(int) {
  g_stop = true;
}

constexpr const char* kUsage =
    "usage: mazerace-server [--settings <file>] [--port <n>] [--user-limit <n>]\n"
    "                       [--redis <host:port>] [--public-address <host:port>]\n"
    "  --settings <file>   settings merged over the shipped and per-install ones\n"
    "  --port <n>          the UDP port, 0 to 65535 (0: any free one); default server.port\n"
    "  --user-limit <n>    admitted clients at once; default server.userLimit\n"
    "  --redis <host:port>           one of a region's processes, its room directory in that Redis\n"
    "  --public-address <host:port>  where clients reach this process (default: bind address and port)\n";

// An option's value as JSON: a whole number when the text is one, else the text.
nlohmann::json optionValue(const char* text) {
  long long v = 0;
  const char* end = text + std::strlen(text);
  auto [at, ec] = std::from_chars(text, end, v);
  if (ec == std::errc() && at == end && at != text) return v;
  return std::string(text);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> problems;
  std::string error;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
  // Every settings file must read: the server does not run on other settings
  // than the operator gave it.
  if (!settings::init(argc, argv, &error)) problems.push_back(error);
  server::ServerConfig cfg = server::configFromSettings(&problems);
  for (int i = 1; i < argc; ++i) {
    const bool port = std::strcmp(argv[i], "--port") == 0;
    if ((port || std::strcmp(argv[i], "--user-limit") == 0) && i + 1 < argc) {
      long long v = 0;
      if (!settings::checkWhole(argv[i], optionValue(argv[i + 1]), port ? 0 : 1,
                                port ? 65535 : server::kMaxUserLimit, v, &error))
        problems.push_back(error);
      else if (port)
        cfg.port = static_cast<int>(v);
      else
        cfg.userLimit = static_cast<int>(v);
      ++i;
    } else if ((std::strcmp(argv[i], "--redis") == 0 || std::strcmp(argv[i], "--public-address") == 0) &&
               i + 1 < argc) {
      std::string& text = std::strcmp(argv[i], "--redis") == 0 ? cfg.redis : cfg.publicAddress;
      if (!settings::checkText(argv[i], argv[i + 1], netproto::kMaxNameBytes, text, &error))
        problems.push_back(error);
      ++i;
    } else {
      std::cerr << "mazerace-server: unknown option or missing value: " << argv[i] << "\n" << kUsage;
      return 2;
    }
  }
  if (cfg.appIds.empty()) problems.push_back("no application id is accepted (server.appIds, net.appId)");
  if (!problems.empty()) {
    for (const auto& p : problems) std::cerr << "mazerace-server: " << p << "\n";
    return 2;
  }

  netproto::EnetServerOptions opt;
  opt.bindAddress = cfg.bindAddress;
  opt.port = cfg.port;
  opt.maxConnections = static_cast<size_t>(cfg.userLimit + server::kSpareConnections);
  opt.sendHoldSeconds = cfg.sendHold;
  netproto::ListenFailure failure = netproto::ListenFailure::None;
  auto transport = netproto::EnetServer::listen(opt, &error, &failure);
  if (!transport) {
    std::cerr << "mazerace-server: " << error << "\n";
    return failure == netproto::ListenFailure::Address ? 2 : 1;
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
