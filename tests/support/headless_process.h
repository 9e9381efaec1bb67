// Runs the headless client program (mazerace-headless) for a test, with its
// output (stdout and stderr) collected line by line.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace harness {

class HeadlessProcess {
 public:
  // The arguments after the program's name. A program still running is
  // stopped as the object goes.
  explicit HeadlessProcess(std::vector<std::string> args);
  bool started() const { return child_.started(); }
  // Waits up to `seconds` for the program to end and gives its exit code; -1
  // when it had to be stopped.
  int wait(double seconds);
  std::vector<std::string> lines() { return child_.lines(); }
  // The first line that starts with the prefix, or "" when none.
  std::string line(const std::string& prefix) { return child_.line(prefix); }
  // Every line, for failure messages.
  std::string transcript() { return child_.transcript(); }

 private:
  ChildProcess child_;
};

}  // namespace harness
