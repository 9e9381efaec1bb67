// The room server's settings.
//
// Keys (config/settings.json):
//   server.bindAddress, server.port       where it listens (UDP)
//   net.regions                            the region codes it serves (the keys)
//   server.appIds                          accepted application ids (default: [net.appId])
//   server.versions                        accepted version texts ([] accepts any)
//   server.userLimit, server.maxRoomsPerRegion
//   server.maxObjectsPerPlayer, server.maxRoomCacheBytes    what a room keeps for late joiners
//   server.maxMessagesPerSecond, server.maxBytesPerSecond   per client
//   server.handshakeTimeout, server.maxSilence              seconds
//   server.allowedTemplates, server.allowedMethods          lists ("*" allows any)
//   server.redis, server.directoryPrefix, server.publicAddress  a region of several processes
#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/settings/settings.h"
#include "server/room_server.h"

namespace server {

namespace {
std::vector<std::string> stringList(const char* key, std::vector<std::string> fallback) {
  auto v = settings::find(key);
  if (!v || !v->is_array()) return fallback;
  std::vector<std::string> out;
  for (const auto& e : *v)
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}
}  // namespace

ServerConfig configFromSettings() {
  ServerConfig c;
  c.bindAddress = settings::get<std::string>("server.bindAddress", c.bindAddress);
  c.port = settings::get<int>("server.port", c.port);
  auto regions = settings::getStringMap("net.regions");
  if (!regions.empty()) {
    c.regions.clear();
    for (auto& [code, address] : regions) c.regions.push_back(code);
  }
  std::string appId = settings::get<std::string>("net.appId", "");
  c.appIds = stringList("server.appIds", appId.empty() ? std::vector<std::string>{} : std::vector{appId});
  c.versions = stringList("server.versions", {});
  c.userLimit = settings::get<int>("server.userLimit", c.userLimit);
  c.maxRoomsPerRegion = settings::get<int>("server.maxRoomsPerRegion", c.maxRoomsPerRegion);
  c.maxObjectsPerPlayer = settings::get<int>("server.maxObjectsPerPlayer", c.maxObjectsPerPlayer);
  c.maxRoomCacheBytes = static_cast<size_t>(
      std::max(0, settings::get<int>("server.maxRoomCacheBytes", static_cast<int>(c.maxRoomCacheBytes))));
  c.maxMessagesPerSecond = settings::get<double>("server.maxMessagesPerSecond", c.maxMessagesPerSecond);
  c.maxBytesPerSecond = settings::get<double>("server.maxBytesPerSecond", c.maxBytesPerSecond);
  c.handshakeTimeout = settings::get<double>("server.handshakeTimeout", c.handshakeTimeout);
  c.maxSilence = settings::get<double>("server.maxSilence", c.maxSilence);
  c.allowedTemplates = stringList("server.allowedTemplates", c.allowedTemplates);
  c.allowedMethods = stringList("server.allowedMethods", c.allowedMethods);
  c.redis = settings::get<std::string>("server.redis", c.redis);
  c.directoryPrefix = settings::get<std::string>("server.directoryPrefix", c.directoryPrefix);
  c.publicAddress = settings::get<std::string>("server.publicAddress", c.publicAddress);
  return c;
}

}  // namespace server
