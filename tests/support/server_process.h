// Runs the real room server program (mazerace-server) for a test: on a free
// loopback port, with extra settings, its output collected line by line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace harness {

class ServerProcess {
 public:
  // settingsJson is merged over the shipped settings (through --settings).
  // `program` names another build of the server (benchmarks compare two).
  explicit ServerProcess(const std::string& settingsJson = "{}", std::vector<std::string> extraArgs = {},
                         std::string program = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool alive() { return child_.running(); }
  // Stops it with SIGTERM (SIGKILL after 5 s), its output read to the end;
  // true when it exited by itself with status 0.
  bool stop();
  // Kills it at once (SIGKILL), as a crash would end it.
  void kill() { child_.kill(); }
  std::vector<std::string> lines() { return child_.lines(); }
  bool logged(const std::string& part) { return child_.logged(part); }
  int pid() const { return child_.pid(); }

 private:
  int port_ = 0;
  std::filesystem::path settingsFile_;
  ChildProcess child_;
};

}  // namespace harness
