// The world: one running game client (or one headless client of a test).
//
// A World owns the scene objects, the clock, the scheduler of routines and calls
// by name, the physics, the shared random source, the device facts and the
// per-world values of WorldStatic. Several worlds can live in one process (the
// multi-client test harness); game code always acts on World::current(), which
// the host sets while it runs a world's frame.
//
// One frame (World::frame):
//   1. posted tasks and frame hooks (input, network messages, web results)
//   2. the fixed steps that are due; each: starts, physics and trigger callbacks,
//      onFixedUpdate, routines waiting for a fixed step, calls by name that are due
//   3. starts, then onUpdate of every component
//   4. routines whose real-time wait has passed
//   5. objects destroyed during the frame go; a requested scene load happens
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace eng {

class Physics;
class AudioState;
class InputState;

// ---- logging ----
// Debug lines are the game's own diagnostics (a maze carve starting, a random
// join that found no room): a world's log sink gets them, standard error does
// not.
enum class LogLevel { Debug, Info, Warning, Error };
// Writes a line to the current world's log (stderr when no world is current).
void log(LogLevel level, std::string_view message);
inline void logDebug(std::string_view m) {
  log(LogLevel::Debug, m);
}
inline void logInfo(std::string_view m) {
  log(LogLevel::Info, m);
}
inline void logWarning(std::string_view m) {
  log(LogLevel::Warning, m);
}
inline void logError(std::string_view m) {
  log(LogLevel::Error, m);
}
// A line about outside input that its sender can repeat at will (a dropped
// network message): the lines of one kind (a short fixed text naming the
// check) go out at most once per kLogKindPeriod seconds of frame time, the next
// one saying how many were held back, so that a flood of bad messages leaves a
// line every few seconds instead of one per message.
constexpr double kLogKindPeriod = 10.0;
void logLimited(LogLevel level, std::string_view kind, std::string_view message);
inline void logDropped(std::string_view kind, std::string_view message) {
  logLimited(LogLevel::Warning, kind, message);
}

// ---- device facts ----
enum class SystemLanguage {
  English,
  Korean,
  Japanese,
  Spanish,
  Thai,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  French,
  German,
  Other
};
enum class Platform { Android, IPhone, Desktop };

struct Device {
  SystemLanguage language = SystemLanguage::English;
  Platform platform = Platform::Desktop;
  std::string version = "1.1";  // the program's version text
  int targetFrameRate = -1;     // -1: uncapped
  bool runInBackground = false;
  bool neverSleep = false;
  bool multiTouch = false;
  bool quitRequested = false;
};

// ---- the shared random source ----
class Random {
 public:
  explicit Random(unsigned seed = std::random_device{}()) : gen_(seed) {}
  void seed(unsigned s) { gen_.seed(s); }
  // Integer n with a <= n < b; R(a, a) gives a.
  int R(int a, int b);
  // Float between a and b with both ends included (in either order).
  float F(float a, float b);

  // For tests: the next draws give these finite values, one each, before the
  // generator goes on. An integer draw takes a value's integer part, a float
  // draw the value; either is brought into the draw's range. R(a, a) and
  // F(a, a) draw nothing and take no value.
  void script(std::vector<double> values);
  size_t scriptedLeft() const { return scripted_.size() - next_; }

 private:
  bool takeScripted(double& v);

  std::mt19937 gen_;
  std::vector<double> scripted_;
  size_t next_ = 0;
};

// ---- object templates by resource path ----
using TemplateBuilder = std::function<void(GameObject& root)>;
struct Template {
  std::string path;
  TemplateBuilder build;
};
// The registry that scene/ fills. A path that does not exist is logged and yields null.
class Templates {
 public:
  static void add(std::string path, TemplateBuilder build);
  static const Template* find(std::string_view path);  // null, no log
  static const Template* load(std::string_view path);  // null and a logged error when missing
  static void clear();
};

// ---- scenes by index ----
using SceneBuilder = std::function<void(World&)>;
class Scenes {
 public:
  static void add(int index, SceneBuilder build);
  static bool has(int index);
};

struct WorldConfig {
  std::string name = "client";
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // fixed steps per frame are capped by this
  unsigned randomSeed = 0;               // 0: a random seed
  bool logToStderr = true;               // lines from Info up, without a log sink
  // The animators pose their rigs each frame: on in a program that draws them,
  // off in the others, which run the animators' state machines alone.
  bool poseRigs = false;
};

namespace detail {
size_t allocateWorldSlot();
}

class World {
 public:
  explicit World(WorldConfig cfg = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world game code acts on. Throws NullHandle when none is current.
  static World& current();
  static World* currentOrNull();
  // Makes a world current for a scope.
  class Scope {
   public:
    explicit Scope(World& w);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    World* prev_;
  };

  const std::string& name() const { return cfg_.name; }
  bool posesRigs() const { return cfg_.poseRigs; }

  // ---- clock ----
  // Runs one frame of dt seconds of real time.
  void frame(float dt);
  // Runs frames of dt until the given seconds have passed.
  void runFor(float seconds, float dt = 1.0f / 60.0f);
  // Frame time, or fixed-step time inside a fixed step.
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double frameTime() const { return time_; }
  double fixedTime() const { return fixedTime_; }
  // The frame time in a frame or handler, the fixed step inside a fixed step.
  float deltaTime() const { return inFixedStep_ ? cfg_.fixedDeltaTime : deltaTime_; }
  float fixedDeltaTime() const { return cfg_.fixedDeltaTime; }
  void setFixedDeltaTime(float dt) { cfg_.fixedDeltaTime = dt; }
  bool inFixedStep() const { return inFixedStep_; }
  unsigned long long frameCount() const { return frameCount_; }
  unsigned long long fixedStepCount() const { return fixedStepCount_; }

  // ---- objects ----
  GameObject* createObject(std::string name, Transform* parent = nullptr);
  // Deferred to the end of the frame; may be asked for twice.
  void destroy(GameObject* obj);
  void destroy(Component* c);
  // An active object by name anywhere in the scene; null if none.
  GameObject* find(std::string_view name) const;
  // Also inactive objects.
  GameObject* findIncludingInactive(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }
  // The object survives scene loads (it must be a root object).
  void dontDestroyOnLoad(GameObject* obj);

  // ---- templates ----
  // Instantiates at a world position and rotation, under an optional parent.
  GameObject* instantiate(const Template* t, Vec3 position, Quat rotation, Transform* parent = nullptr);
  GameObject* instantiate(std::string_view path, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Under a parent with the template's own local placement.
  GameObject* instantiate(const Template* t, Transform* parent);
  GameObject* instantiate(std::string_view path, Transform* parent);
  // Under a parent at a local position (the template's own rotation and scale).
  GameObject* instantiate(const Template* t, Transform* parent, Vec3 localPosition);
  GameObject* instantiate(std::string_view path, Transform* parent, Vec3 localPosition);

  // ---- scenes ----
  // Loads a scene at the end of the frame: everything but the objects kept with
  // dontDestroyOnLoad goes, then the scene is built from scratch.
  void loadScene(int index);
  // Loads a scene now (host start-up and tests; not from inside callbacks).
  void loadSceneNow(int index);
  int activeScene() const { return activeScene_; }

  // ---- services ----
  Random& random() { return random_; }
  Device& device() { return device_; }
  Physics& physics() { return *physics_; }
  AudioState& audio() { return *audio_; }
  InputState& input() { return *input_; }

  // Queues work for the main thread, run at the start of the next frame.
  // Safe to call from any thread.
  void post(std::function<void()> task);
  // Runs every frame before the fixed steps (network pumps, input feeds).
  int addFrameHook(std::function<void()> hook);
  void removeFrameHook(int id);
  // Broadcasts the pause callback to every component.
  void setPaused(bool paused);

  // Log lines of this world go here (default: stderr unless logToStderr is off).
  void setLogSink(std::function<void(LogLevel, std::string_view)> sink) { logSink_ = std::move(sink); }
  void writeLog(LogLevel level, std::string_view message);
  // See logLimited.
  void writeLimited(LogLevel level, std::string_view kind, std::string_view message);

  // Storage behind WorldStatic.
  template <class T>
  T& slot(size_t index, const T& init) {
    if (index >= slots_.size()) slots_.resize(index + 1);
    if (!slots_[index]) slots_[index] = std::make_shared<T>(init);
    return *static_cast<T*>(slots_[index].get());
  }

  // Runs a callback, logging anything it throws (the engine's safety net).
  template <class F>
  void guarded(const char* what, F&& f);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct RoutineEntry {
    Ref<Component> owner;
    Routine::Handle handle;
    unsigned long long id;
    WaitKind wait;
    double until;                  // for Seconds
    unsigned long long afterStep;  // for FixedStep: resume at a step after this one
  };
  struct InvokeEntry {
    Ref<Component> owner;
    std::string method;
    double due;
    float period;  // < 0: once
    unsigned long long seq;
  };

  void birth(GameObject& obj);
  void birthUnborn();
  void activate(GameObject& obj);
  void deactivate(GameObject& obj);
  void queueStart(Component& c);
  void runPendingStarts();
  void fixedStep();
  void resumeRoutine(size_t index);
  void resumeFixedRoutines();
  void resumeTimedRoutines();
  void runDueInvokes();
  void processDestroys();
  void destroyNow(GameObject* obj);
  void removeObject(GameObject* obj);
  void clearScene();
  void track(Component& c, bool update, bool fixed);
  RoutineId startRoutine(Component& owner, Routine r);

  WorldConfig cfg_;
  double time_ = 0, fixedTime_ = 0, fixedAccum_ = 0;
  float deltaTime_ = 0;
  bool inFixedStep_ = false;
  unsigned long long frameCount_ = 0, fixedStepCount_ = 0;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  int constructing_ = 0;                 // > 0 while a template builds its objects
  std::vector<Ref<GameObject>> unborn_;  // made while constructing_ > 0

  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Component>> updaters_, fixedUpdaters_;
  std::vector<RoutineEntry> routines_;
  unsigned long long nextRoutineId_ = 1;
  std::vector<InvokeEntry> invokes_;
  unsigned long long nextInvokeSeq_ = 1;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  int sceneToLoad_ = -1;
  int activeScene_ = -1;

  Random random_;
  Device device_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<AudioState> audio_;
  std::unique_ptr<InputState> input_;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  std::map<int, std::function<void()>> frameHooks_;
  int nextHookId_ = 1;
  std::function<void(LogLevel, std::string_view)> logSink_;
  struct LogKind {
    double since = 0;  // frame time of the last line out
    bool any = false;
    unsigned long long held = 0;
  };
  std::map<std::string, LogKind, std::less<>> logKinds_;
  std::vector<std::shared_ptr<void>> slots_;
};

// A static value that each world holds on its own (game singletons such as
// GameManager.GM, the storage key prefix, the language index).
//   static eng::WorldStatic<eng::Ref<GameManager>> GM;   GM = this;  GM->MM ...
template <class T>
class WorldStatic {
 public:
  WorldStatic() : index_(detail::allocateWorldSlot()) {}
  explicit WorldStatic(T init) : index_(detail::allocateWorldSlot()), init_(std::move(init)) {}
  WorldStatic(const WorldStatic&) = delete;

  T& get() const { return World::current().slot<T>(index_, init_); }
  operator T&() const { return get(); }
  T& operator*() const { return get(); }
  // Chains through handles and pointers (GM->MM), else gives the value's members.
  decltype(auto) operator->() const {
    if constexpr (std::is_pointer_v<T> || requires(T & t) { t.operator->(); })
      return (get());
    else
      return &get();
  }
  template <class U>
  WorldStatic& operator=(U&& v) {
    get() = std::forward<U>(v);
    return *this;
  }
  explicit operator bool() const { return static_cast<bool>(get()); }

 private:
  size_t index_;
  T init_{};
};

// ---- shortcuts on the current world, for game code ----
namespace Time {
inline float deltaTime() {
  return World::current().deltaTime();
}
inline float fixedDeltaTime() {
  return World::current().fixedDeltaTime();
}
inline double time() {
  return World::current().time();
}
}  // namespace Time

// R(a, b): a <= n < b, R(a, a) = a. F(a, b): both ends included.
inline int R(int a, int b) {
  return World::current().random().R(a, b);
}
inline float F(float a, float b) {
  return World::current().random().F(a, b);
}

inline GameObject* find(std::string_view name) {
  return World::current().find(name);
}
inline void destroy(GameObject* obj) {
  if (obj) obj->world().destroy(obj);
}
inline void destroy(Component* c) {
  if (c) c->world().destroy(c);
}
inline const Template* loadTemplate(std::string_view path) {
  return Templates::load(path);
}
inline GameObject* instantiate(const Template* t, Vec3 pos, Quat rot, Transform* parent = nullptr) {
  return World::current().instantiate(t, pos, rot, parent);
}
inline GameObject* instantiate(std::string_view path, Vec3 pos, Quat rot, Transform* parent = nullptr) {
  return World::current().instantiate(path, pos, rot, parent);
}
inline GameObject* instantiate(const Template* t, Transform* parent) {
  return World::current().instantiate(t, parent);
}
inline GameObject* instantiate(std::string_view path, Transform* parent) {
  return World::current().instantiate(path, parent);
}
inline GameObject* instantiate(std::string_view path, Transform* parent, Vec3 localPosition) {
  return World::current().instantiate(path, parent, localPosition);
}
inline GameObject* createObject(std::string name, Transform* parent = nullptr) {
  return World::current().createObject(std::move(name), parent);
}
inline void loadScene(int index) {
  World::current().loadScene(index);
}
inline Device& device() {
  return World::current().device();
}

// Concatenates values into a string (for log lines and texts).
template <class... Args>
std::string cat(const Args&... args);

// ---- implementation of templates ----
template <class F>
void World::guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    writeLog(LogLevel::Error, std::string(what) + ": " + e.what());
  } catch (...) {
    writeLog(LogLevel::Error, std::string(what) + ": unknown exception");
  }
}

namespace detail {
void appendText(std::string& out, const std::string& s);
void appendText(std::string& out, std::string_view s);
void appendText(std::string& out, const char* s);
void appendText(std::string& out, char c);
void appendText(std::string& out, bool b);
void appendText(std::string& out, int v);
void appendText(std::string& out, long v);
void appendText(std::string& out, long long v);
void appendText(std::string& out, unsigned v);
void appendText(std::string& out, unsigned long v);
void appendText(std::string& out, unsigned long long v);
void appendText(std::string& out, float v);
void appendText(std::string& out, double v);
void appendText(std::string& out, Vec3 v);
}  // namespace detail

template <class... Args>
std::string cat(const Args&... args) {
  std::string out;
  (detail::appendText(out, args), ...);
  return out;
}

}  // namespace eng
