#include "tests/support/server_process.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace harness {

namespace {
std::string serverPath() {
#ifdef MAZE_BINARY_DIR
  return std::string(MAZE_BINARY_DIR) + "/bin/mazerace-server";
#else
  return "mazerace-server";
#endif
}
}  // namespace

ServerProcess::ServerProcess(const std::string& settingsJson, std::vector<std::string> extraArgs,
                             std::string program) {
  static int serial = 0;
  settingsFile_ =
      std::filesystem::temp_directory_path() /
      ("mazerace-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".json");
  {
    std::ofstream f(settingsFile_);
    f << settingsJson;
  }
  std::vector<std::string> args{program.empty() ? serverPath() : program, "--settings",
                                settingsFile_.string(), "--port", "0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  if (!child_.start(std::move(args))) return;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until && alive()) {
    for (const auto& l : lines()) {
      int p = 0;
      if (std::sscanf(l.c_str(), "listening on port %d", &p) == 1) {
        port_ = p;
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

ServerProcess::~ServerProcess() {
  stop();
  child_.finishReading();
  std::error_code ec;
  std::filesystem::remove(settingsFile_, ec);
}

bool ServerProcess::stop() {
  if (alive()) {
    child_.signal(SIGTERM);
    if (!child_.waitExit(5)) child_.kill();
  }
  child_.finishReading();  // its last lines too
  return child_.exitCode() == 0;
}

}  // namespace harness
