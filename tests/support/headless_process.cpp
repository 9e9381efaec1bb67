#include "tests/support/headless_process.h"

namespace harness {

namespace {
std::string headlessPath() {
#ifdef MAZE_BINARY_DIR
  return std::string(MAZE_BINARY_DIR) + "/bin/mazerace-headless";
#else
  return "mazerace-headless";
#endif
}
}  // namespace

HeadlessProcess::HeadlessProcess(std::vector<std::string> args) {
  args.insert(args.begin(), headlessPath());
  child_.start(std::move(args));
}

int HeadlessProcess::wait(double seconds) {
  if (!child_.waitExit(seconds)) {
    child_.kill();
    return -1;
  }
  child_.finishReading();
  return child_.exitCode();
}

}  // namespace harness
