/*
 * Runs a program with both output streams on one pipe, which a reader thread splits into lines.
 * running() notices and reaps an ended child, and waitExit, signal, kill and finishReading go
 * through it first, so a signal is sent only to a child not yet reaped. mu_ guards the lines
 * alone; pid_ and status_ have no lock and belong to the calling thread.
 */
#include "tests/support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace harness {

ChildProcess::~ChildProcess() {
  // Must come first: finishReading does not join while the child runs, and destroying a joinable
  // thread ends the program.
  kill();
  finishReading();
}

bool ChildProcess::start(std::vector<std::string> args) {
  if (started_ || args.empty()) return false;
  int fds[2];
  if (pipe(fds) != 0) return false;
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
    // Reached only when execv failed; start still returns true in the parent, so an exitCode() of
    // 127 is the sign.
    _exit(127);
  }
  // While the parent held a write end, the reader would never see the end of the output.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return false;
  }
  started_ = true;
  reader_ = std::thread([this, fd = fds[0]] { readLoop(fd); });
  return true;
}

bool ChildProcess::running() {
  if (pid_ <= 0) return false;
  int st = 0;
  if (waitpid(pid_, &st, WNOHANG) == pid_) {
    status_ = st;
    pid_ = -1;
    return false;
  }
  return true;
}

bool ChildProcess::waitExit(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !running();
}

void ChildProcess::signal(int sig) {
  if (running()) ::kill(pid_, sig);
}

void ChildProcess::kill() {
  if (!running()) return;
  ::kill(pid_, SIGKILL);
  int st = 0;
  waitpid(pid_, &st, 0);
  status_ = st;
  pid_ = -1;
}

void ChildProcess::finishReading() {
  if (!running() && reader_.joinable()) reader_.join();
}

int ChildProcess::exitCode() const {
  return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void ChildProcess::readLoop(int fd) {
  std::string buf;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    buf.append(chunk, static_cast<size_t>(n));
    size_t nl;
    // A chunk can end in the middle of a line; the rest stays in buf until its newline arrives.
    while ((nl = buf.find('\n')) != std::string::npos) {
      std::lock_guard<std::mutex> lock(mu_);
      lines_.push_back(buf.substr(0, nl));
      buf.erase(0, nl + 1);
    }
  }
  close(fd);
}

std::vector<std::string> ChildProcess::lines() {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

std::string ChildProcess::line(const std::string& prefix) {
  for (const auto& l : lines())
    if (l.rfind(prefix, 0) == 0) return l;
  return "";
}

bool ChildProcess::logged(const std::string& part) {
  for (const auto& l : lines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

std::string ChildProcess::transcript() {
  std::string out;
  for (const auto& l : lines()) out += l + "\n";
  return out;
}

}  // namespace harness
