#include "platform/net/settings_adapter.h"

namespace net::detail {

// The shared settings loader is not in the tree yet; until it is, the
// client runs on the defaults (which match config/settings.json).
std::string settingText(const std::string&, const std::string& fallback) {
  return fallback;
}
int settingInt(const std::string&, int fallback) {
  return fallback;
}
double settingDouble(const std::string&, double fallback) {
  return fallback;
}

}  // namespace net::detail
