// The room server's settings, checked: a key of the wrong type or out of its
// range is a problem that names the key, the value and the range; the program
// refuses to start on any (exit status 2).
//
// Keys (config/settings.json):
//   server.bindAddress, server.port       where it listens (UDP; port 0: any free one)
//   net.regions                            the region codes it serves (the keys)
//   server.appIds                          accepted application ids (default: [net.appId])
//   server.versions                        accepted version texts ([] accepts any)
//   server.userLimit                       admitted clients at once
//   server.maxRoomsPerRegion, server.maxRoomsPerAddress
//   server.maxObjectsPerPlayer             objects one player has in a room's cache
//   server.maxRoomCacheBytes               what one room keeps for late joiners
//   server.maxCacheBytes                   what all rooms keep together
//   server.maxMessagesPerSecond, server.maxBytesPerSecond   per client
//   server.handshakeTimeout, server.maxSilence, server.sendHold   seconds
//   server.allowedTemplates, server.allowedMethods          lists ("*" allows any)
//   server.redis, server.directoryPrefix, server.publicAddress  a region of several processes
#include <map>

#include <nlohmann/json.hpp>

#include "platform/net/protocol/wire.h"
#include "platform/settings/settings.h"
#include "server/room_server.h"

namespace server {

namespace {

// Reads the keys that are present into a config, noting each problem.
class Reader {
 public:
  explicit Reader(std::vector<std::string>* problems) : problems_(problems) {}

  template <class Int>
  void whole(const char* key, Int& out, long long lo, long long hi) {
    auto v = settings::find(key);
    long long x = 0;
    if (v && note(settings::checkWhole(key, *v, lo, hi, x, &error_))) out = static_cast<Int>(x);
  }
  void number(const char* key, double& out, double lo, double hi) {
    auto v = settings::find(key);
    double x = 0;
    if (v && note(settings::checkNumber(key, *v, lo, hi, x, &error_))) out = x;
  }
  void text(const char* key, std::string& out, size_t maxBytes, bool secret = false) {
    auto v = settings::find(key);
    std::string x;
    if (v && note(settings::checkText(key, *v, maxBytes, x, &error_, secret))) out = std::move(x);
  }
  void texts(const char* key, std::vector<std::string>& out, size_t maxBytes, bool secret = false) {
    auto v = settings::find(key);
    std::vector<std::string> x;
    if (v && note(settings::checkTextList(key, *v, maxBytes, x, &error_, secret))) out = std::move(x);
  }
  void regions(const char* key, std::vector<std::string>& out) {
    auto v = settings::find(key);
    std::map<std::string, std::string> x;
    if (!v || !note(settings::checkTextMap(key, *v, netproto::kMaxRegionBytes, x, &error_))) return;
    if (x.empty()) {
      if (problems_) problems_->push_back(std::string(key) + " is {}; it takes at least one region");
      return;
    }
    out.clear();
    for (auto& [code, address] : x) out.push_back(code);
  }

 private:
  bool note(bool ok) {
    if (!ok && problems_) problems_->push_back(error_);
    return ok;
  }
  std::vector<std::string>* problems_;
  std::string error_;
};

}  // namespace

ServerConfig configFromSettings(std::vector<std::string>* problems) {
  ServerConfig c;
  Reader r(problems);
  r.text("server.bindAddress", c.bindAddress, 255);
  r.whole("server.port", c.port, 0, 65535);
  r.regions("net.regions", c.regions);
  if (settings::has("server.appIds")) {
    r.texts("server.appIds", c.appIds, netproto::kMaxNameBytes, /*secret=*/true);
  } else {
    std::string appId;
    r.text("net.appId", appId, netproto::kMaxNameBytes, /*secret=*/true);
    if (!appId.empty()) c.appIds = {appId};
  }
  r.texts("server.versions", c.versions, netproto::kMaxVersionBytes);
  r.whole("server.userLimit", c.userLimit, 1, kMaxUserLimit);
  r.whole("server.maxRoomsPerRegion", c.maxRoomsPerRegion, 1, 1000000);
  r.whole("server.maxRoomsPerAddress", c.maxRoomsPerAddress, 1, 1000000);
  r.whole("server.maxObjectsPerPlayer", c.maxObjectsPerPlayer, 1, 100000);
  r.whole("server.maxRoomCacheBytes", c.maxRoomCacheBytes, 32 * 1024, 64LL * 1024 * 1024);
  r.whole("server.maxCacheBytes", c.maxCacheBytes, 1024 * 1024, 1LL << 40);
  r.number("server.maxMessagesPerSecond", c.maxMessagesPerSecond, 1, 1e6);
  r.number("server.maxBytesPerSecond", c.maxBytesPerSecond, 1024, 1e9);
  r.number("server.handshakeTimeout", c.handshakeTimeout, 0.1, 60);
  r.number("server.maxSilence", c.maxSilence, 1, 3600);
  r.number("server.sendHold", c.sendHold, 0, 0.1);
  r.texts("server.allowedTemplates", c.allowedTemplates, netproto::kMaxPathBytes);
  r.texts("server.allowedMethods", c.allowedMethods, netproto::kMaxNameBytes);
  r.text("server.redis", c.redis, 255);
  r.text("server.directoryPrefix", c.directoryPrefix, 64);
  r.text("server.publicAddress", c.publicAddress, netproto::kMaxNameBytes);
  return c;
}

}  // namespace server
