// The few settings the client layer reads, behind one adapter so that the
// source of the values can change in one place.
#pragma once

#include <string>

namespace net::detail {

// The address every region points at on a machine that runs its own room server.
inline constexpr const char* kDefaultRegionAddress = "127.0.0.1:27600";

std::string settingText(const std::string& key, const std::string& fallback);
int settingInt(const std::string& key, int fallback);
double settingDouble(const std::string& key, double fallback);

}  // namespace net::detail
