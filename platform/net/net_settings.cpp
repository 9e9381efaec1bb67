// The client's configuration from the settings file.
//
// Keys (config/settings.json):
//   net.regions.<code>   "host:port" of the room server of a region, for the
//                        codes of the region table in kRegionCodes
//   net.sendRate         stream records per second (10)
//   net.connectTimeout   seconds from connect to admission (5)
//   net.backgroundTimeout  seconds of silence after which the server drops a
//                        paused client (60)
#include "platform/net/client.h"
#include "platform/net/settings_adapter.h"

namespace net {

const std::vector<std::string>& regionCodes() {
  static const std::vector<std::string> codes{"us", "eu", "jp", "asia", "au", "kr", "sa", "usw"};
  return codes;
}

ClientConfig configFromSettings() {
  ClientConfig c;
  for (const auto& code : regionCodes()) {
    std::string addr = detail::settingText("net.regions." + code, detail::kDefaultRegionAddress);
    if (!addr.empty()) c.regions.push_back(Region{code, addr});
  }
  c.sendRate = detail::settingInt("net.sendRate", c.sendRate);
  c.connectTimeout = static_cast<float>(detail::settingDouble("net.connectTimeout", c.connectTimeout));
  c.backgroundTimeout =
      static_cast<float>(detail::settingDouble("net.backgroundTimeout", c.backgroundTimeout));
  return c;
}

}  // namespace net
