// mazerace-nickd: the nickname service (nickd/service.h). Serves HTTPS until
// SIGINT or SIGTERM, one log line per request on standard output.
//
//   mazerace-nickd [--settings <file>] [--port <n>] [--db <file>] [--cert <file>] [--key <file>]
//
// --port 0 takes any free port; the line "listening on port N" tells which.
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "nickd/registry.h"
#include "nickd/service.h"
#include "platform/settings/settings.h"

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) {
  g_stop = true;
}

int unusable(const std::string& why) {
  std::cerr << "mazerace-nickd: " << why << "\n";
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (!settings::init(argc, argv, &why)) return unusable("settings: " + why);
  nickd::Config config;
  switch (nickd::configure(argc, argv, config, why)) {
    case nickd::Start::Help:
      std::cout << nickd::kUsage;
      return 0;
    case nickd::Start::Unusable:
      std::cerr << "mazerace-nickd: " << why << "\n" << nickd::kUsage;
      return 2;
    case nickd::Start::Run:
      break;
  }
  if (!nickd::checkKeyPair(config.cert, config.key, why)) return unusable(why);
  auto names = nickd::Registry::open(config.db, why);
  if (!names) return unusable(why);

  // A peer that goes away mid-answer must not end the service.
  std::signal(SIGPIPE, SIG_IGN);
  std::mutex logMutex;
  nickd::Service service(*names, config, [&logMutex](const std::string& line) {
    std::lock_guard lock(logMutex);
    std::cout << line << std::endl;
  });
  int port = service.bind(why);
  if (port < 0) {
    std::cerr << "mazerace-nickd: " << why << "\n";
    return 1;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::thread serving([&service] { service.run(); });
  {
    std::lock_guard lock(logMutex);
    std::cout << "listening on port " << port << " (https on " << config.bindAddress << ", database "
              << config.db.string() << ", " << names->count() << " names)" << std::endl;
  }
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  service.stop();
  serving.join();
  std::cout << "stopped" << std::endl;
  return 0;
}
