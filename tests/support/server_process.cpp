#include "tests/support/server_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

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

ServerProcess::ServerProcess(const std::string& settingsJson, std::vector<std::string> extraArgs) {
  static int serial = 0;
  settingsFile_ =
      std::filesystem::temp_directory_path() /
      ("mazerace-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".json");
  {
    std::ofstream f(settingsFile_);
    f << settingsJson;
  }
  int fds[2];
  if (pipe(fds) != 0) return;
  std::vector<std::string> args{serverPath(), "--settings", settingsFile_.string(), "--port", "0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  reader_ = std::thread([this, fd = fds[0]] { readLoop(fd); });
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
  if (reader_.joinable()) reader_.join();
  std::error_code ec;
  std::filesystem::remove(settingsFile_, ec);
}

void ServerProcess::readLoop(int fd) {
  std::string buf;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    buf.append(chunk, static_cast<size_t>(n));
    size_t nl;
    while ((nl = buf.find('\n')) != std::string::npos) {
      std::lock_guard<std::mutex> lock(mu_);
      lines_.push_back(buf.substr(0, nl));
      buf.erase(0, nl + 1);
    }
  }
  close(fd);
}

bool ServerProcess::alive() {
  if (pid_ <= 0) return false;
  int st = 0;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == pid_) {
    status_ = st;
    pid_ = -1;
    return false;
  }
  return true;
}

bool ServerProcess::stop() {
  if (pid_ > 0 && alive()) {
    kill(pid_, SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (alive() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int st = 0;
      waitpid(pid_, &st, 0);
      status_ = st;
      pid_ = -1;
    }
  }
  return status_ >= 0 && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

std::vector<std::string> ServerProcess::lines() {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

bool ServerProcess::logged(const std::string& part) {
  for (const auto& l : lines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace harness
