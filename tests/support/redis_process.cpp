#include "tests/support/redis_process.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace harness {

namespace {

constexpr const char* kRedisServer = "/usr/bin/redis-server";

// A TCP port that was free a moment ago.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

}  // namespace

bool RedisProcess::available() {
  return ::access(kRedisServer, X_OK) == 0;
}

RedisProcess::RedisProcess() {
  if (!available()) return;
  // Another program may take the port between the probe and the start: try again.
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
    int port = freePort();
    if (port == 0) continue;
    child_.kill();
    if (!child_.start({kRedisServer, "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                       "--appendonly", "no", "--daemonize", "no", "--loglevel", "notice"}))
      return;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until && child_.running()) {
      if (child_.logged("Ready to accept connections")) {
        port_ = port;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

RedisProcess::~RedisProcess() {
  child_.kill();
  child_.finishReading();
}

}  // namespace harness
