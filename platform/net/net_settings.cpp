// The client's configuration from the settings file.
//
// Keys:
//   net.regions            region code -> "host:port" of its room server; the
//                          region table's order is kRegionOrder, other codes follow
//   net.sendRate           stream records per second (10)
//   net.connectTimeout     seconds from connect to admission (5)
//   net.backgroundTimeout  seconds of silence after which the server drops a
//                          paused client (60)
#include <algorithm>

#include "platform/net/client.h"
#include "platform/settings/settings.h"

namespace net {

namespace {
const char* const kRegionOrder[] = {"us", "eu", "jp", "asia", "au", "kr", "sa", "usw"};
}

ClientConfig configFromSettings() {
  ClientConfig c;
  auto table = settings::getStringMap("net.regions");
  for (const char* code : kRegionOrder) {
    auto it = table.find(code);
    if (it != table.end()) {
      c.regions.push_back(Region{it->first, it->second});
      table.erase(it);
    }
  }
  for (auto& [code, address] : table) c.regions.push_back(Region{code, address});
  c.sendRate = settings::get<int>("net.sendRate", c.sendRate);
  c.connectTimeout = settings::get<float>("net.connectTimeout", c.connectTimeout);
  c.backgroundTimeout = settings::get<float>("net.backgroundTimeout", c.backgroundTimeout);
  return c;
}

}  // namespace net
