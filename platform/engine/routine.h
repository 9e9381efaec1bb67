// Per-object routines: C++20 coroutines that the world resumes.
//
//   eng::Routine Object_Key::MainLoop() {
//     while (true) {
//       ...one step...
//       co_await eng::nextFixedStep();     // resume after the next fixed step
//       co_await eng::waitSeconds(1.0f);   // or after a wait in real (frame) time
//     }
//   }
//   startRoutine(MainLoop());  or  startRoutine("MainLoop");
//
// The first step runs at once, inside startRoutine. A routine ends when its body
// returns, or with its component or object. Several may run on one component.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace eng {

enum class WaitKind { FixedStep, Seconds };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::FixedStep;
    float seconds = 0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::FixedStep; }
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

// Resume after the next fixed step.
inline NextFixedStep nextFixedStep() {
  return {};
}
// Resume once this many seconds of frame time have passed.
inline WaitSeconds waitSeconds(float s) {
  return {s};
}

// Identifies a started routine, for stopRoutine.
struct RoutineId {
  unsigned long long value = 0;
  explicit operator bool() const { return value != 0; }
};

}  // namespace eng
