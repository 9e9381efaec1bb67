// Runs the headless client program (mazerace-headless) for a test, with its
// output (stdout and stderr) collected line by line.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace harness {

class HeadlessProcess {
 public:
  // The arguments after the program's name.
  explicit HeadlessProcess(std::vector<std::string> args);
  ~HeadlessProcess();  // a program still running is stopped
  HeadlessProcess(const HeadlessProcess&) = delete;
  HeadlessProcess& operator=(const HeadlessProcess&) = delete;

  bool started() const { return pid_ > 0 || status_ >= 0; }
  // Waits up to `seconds` for the program to end and gives its exit code; -1
  // when it had to be stopped.
  int wait(double seconds);
  std::vector<std::string> lines();
  // The first line that starts with the prefix, or "" when none.
  std::string line(const std::string& prefix);
  // Every line, for failure messages.
  std::string transcript();

 private:
  bool running();
  void readLoop(int fd);
  int pid_ = -1;
  int status_ = -1;
  std::thread reader_;
  std::mutex mu_;
  std::vector<std::string> lines_;
};

}  // namespace harness
