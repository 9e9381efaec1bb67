// The client tests' room servers: every region of the table pointed at one
// address for the life of the object (the shipped settings name a server on
// this machine that a test must not meet), then the table as it was.
#pragma once

#include <string>

#include "platform/settings/settings.h"

namespace clienttest {

class RegionTable {
 public:
  explicit RegionTable(const std::string& address)
      : saved_(settings::find("net.regions").value_or(nlohmann::json::object())) {
    nlohmann::json table = nlohmann::json::object();
    for (const char* code : {"us", "eu", "jp", "asia", "au", "kr", "sa", "usw"}) table[code] = address;
    settings::set("net.regions", table);
  }
  ~RegionTable() { settings::set("net.regions", saved_); }
  RegionTable(const RegionTable&) = delete;
  RegionTable& operator=(const RegionTable&) = delete;

 private:
  nlohmann::json saved_;
};

}  // namespace clienttest
