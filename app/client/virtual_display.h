// A virtual X display (Xvfb) for the client's tests and benchmarks: started on
// a free display number, with Mesa's software OpenGL behind it, and stopped
// with the object. Does nothing when DISPLAY already names a display and
// `reuse` is true.
#pragma once

#include <string>

namespace client {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Starts Xvfb with one screen of the given size and points DISPLAY at it.
  bool start(int width, int height, std::string* error);
  void stop();
  const std::string& display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};

}  // namespace client
