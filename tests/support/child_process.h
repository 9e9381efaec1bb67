// A child program for a test: started with its arguments, its output (stdout
// and stderr together) read line by line on a thread of its own, reaped when
// it ends, and killed when it is still running as the object goes.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace harness {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts args[0] (a path) with the arguments; false when it could not.
  bool start(std::vector<std::string> args);
  // Whether a child was started (it may have ended since).
  bool started() const { return started_; }
  // Whether it is still running; reaps it when it has ended.
  bool running();
  // Waits up to `seconds` for it to end; false when it is still running.
  bool waitExit(double seconds);
  // Sends the signal to a running child.
  void signal(int sig);
  // Kills a running child and reaps it.
  void kill();
  // Waits until the child's output is read to its end (once it has ended).
  void finishReading();
  // The exit code of a child that ended by itself; -1 otherwise.
  int exitCode() const;
  // The process id of a running child; -1 once it has been reaped.
  int pid() const { return pid_; }

  std::vector<std::string> lines();
  // The first line that starts with the prefix, or "" when none.
  std::string line(const std::string& prefix);
  // Whether any line has the part in it.
  bool logged(const std::string& part);
  // Every line, for failure messages.
  std::string transcript();

 private:
  void readLoop(int fd);
  bool started_ = false;
  int pid_ = -1;
  int status_ = -1;
  std::thread reader_;
  std::mutex mu_;
  std::vector<std::string> lines_;
};

}  // namespace harness
