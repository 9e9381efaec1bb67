/*
 * Runs Xvfb as a child process and points this process's DISPLAY at it. start() forks the child
 * with the write end of a pipe and waits for the display number to come back. A pid_ above zero
 * means there is a child still to be stopped and reaped. stop() serves the destructor and a failed
 * start alike, and sets pid_ back to -1.
 */
#include "app/client/virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace client {

VirtualDisplay::~VirtualDisplay() {
  stop();
}

bool VirtualDisplay::start(int width, int height, std::string* error) {
  // A second call while the child runs keeps the first screen and ignores the new size.
  if (pid_ > 0) return true;
  int fds[2];
  if (pipe(fds) != 0) {
    if (error) *error = "no pipe for Xvfb";
    return false;
  }
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fd = std::to_string(fds[1]);
  pid_t pid = fork();
  if (pid < 0) {
    if (error) *error = "cannot fork for Xvfb";
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    // Xvfb picks a free display itself and writes its number to the pipe.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    // _exit skips the exit handlers and stream buffers copied from the parent. It also closes the
    // pipe, so the parent's wait ends early.
    _exit(127);
  }
  // With the parent's copy of the write end open, read() would never report end of file after the
  // child's death.
  close(fds[1]);
  pid_ = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Xvfb answers within a second or two; give it ten.
  for (int waited = 0; waited < 10000; waited += 100) {
    if (poll(&p, 1, 100) > 0) {
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is already reaped, so stop() must not signal this pid: the system may give it to
      // another process.
      pid_ = -1;
      break;
    }
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    stop();
    if (error) *error = "Xvfb did not start (is the xvfb package installed?)";
    return false;
  }
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

void VirtualDisplay::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits up to 50 x 20 ms, about one second. If the child is reaped here, the next waitpid
    // returns -1 rather than 0, and SIGKILL is skipped.
    for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  pid_ = -1;
}

}  // namespace client
