// A Redis server of a test's own: redis-server on a free loopback port, keeping
// nothing on disk, stopped as the object goes. Where the program is missing,
// started() is false and available() says so, for a test to skip with a clear
// message.
#pragma once

#include <string>

#include "tests/support/child_process.h"

namespace harness {

class RedisProcess {
 public:
  RedisProcess();
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  // Whether redis-server is installed at all.
  static bool available();
  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string transcript() { return child_.transcript(); }

 private:
  int port_ = 0;
  ChildProcess child_;
};

}  // namespace harness
