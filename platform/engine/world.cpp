/*
 * Runs the life of a world: builds objects from templates and scenes, calls their components in a
 * set order and frees them. World::frame drives it: posted tasks and hooks, pending starts, the
 * fixed steps that are due, updates, timed routines, then queued destroys and a requested scene
 * load. Callbacks may change the lists being walked, so the loops that make them go by index, work
 * on a copy or swapped-out list, or hold handles that turn null. Free functions such as log find
 * their world through a per-thread pointer that World::Scope sets.
 */
#include "platform/engine/world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/audio.h"
#include "platform/engine/input.h"
#include "platform/engine/physics.h"

namespace eng {

namespace {
// One pointer per thread, so worlds on different threads do not see each other. Scope puts the
// earlier value back, which lets scopes nest.
thread_local World* g_current = nullptr;

std::unordered_map<std::string, Template>& templateRegistry() {
  static std::unordered_map<std::string, Template> r;
  return r;
}
std::map<int, SceneBuilder>& sceneRegistry() {
  static std::map<int, SceneBuilder> r;
  return r;
}
const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}
// The part after the last slash names an instantiated object: "UI/Panel" gives "Panel", and a path
// without a slash is used whole.
std::string lastSegment(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

namespace detail {
size_t allocateWorldSlot() {
  // Atomic because worlds may be set up on several threads; a number is not handed out twice.
  static std::atomic<size_t> next{0};
  return next.fetch_add(1);
}

void appendText(std::string& out, const std::string& s) {
  out += s;
}
void appendText(std::string& out, std::string_view s) {
  out.append(s.data(), s.size());
}
void appendText(std::string& out, const char* s) {
  // A null pointer adds nothing; appending it directly would be undefined behaviour.
  out += s ? s : "";
}
void appendText(std::string& out, char c) {
  out += c;
}
void appendText(std::string& out, bool b) {
  out += b ? "True" : "False";
}
void appendText(std::string& out, int v) {
  out += std::to_string(v);
}
void appendText(std::string& out, long v) {
  out += std::to_string(v);
}
void appendText(std::string& out, long long v) {
  out += std::to_string(v);
}
void appendText(std::string& out, unsigned v) {
  out += std::to_string(v);
}
void appendText(std::string& out, unsigned long v) {
  out += std::to_string(v);
}
void appendText(std::string& out, unsigned long long v) {
  out += std::to_string(v);
}
void appendText(std::string& out, float v) {
  // A stream with default settings writes up to six significant digits without trailing zeros: 0.1
  // stays "0.1", where std::to_string would give "0.100000".
  std::ostringstream s;
  s << v;
  out += s.str();
}
void appendText(std::string& out, double v) {
  std::ostringstream s;
  s << v;
  out += s.str();
}
void appendText(std::string& out, Vec3 v) {
  out += "(";
  appendText(out, v.x);
  out += ", ";
  appendText(out, v.y);
  out += ", ";
  appendText(out, v.z);
  out += ")";
}
}  // namespace detail

void log(LogLevel level, std::string_view message) {
  if (g_current) {
    g_current->writeLog(level, message);
  } else if (level != LogLevel::Debug) {
    std::cerr << "[" << levelName(level) << "] " << message << "\n";
  }
}

void logLimited(LogLevel level, std::string_view kind, std::string_view message) {
  if (g_current)
    g_current->writeLimited(level, kind, message);
  else
    log(level, message);
}

// ---------------- Random ----------------

void Random::script(std::vector<double> values) {
  scripted_ = std::move(values);
  next_ = 0;
}

// Scripted values are used up in order; once they run out, R and F go back to the generator.
bool Random::takeScripted(double& v) {
  if (next_ >= scripted_.size()) return false;
  v = scripted_[next_++];
  return true;
}

int Random::R(int a, int b) {
  // b itself is not returned, and an empty range gives a without using up a scripted value. A
  // scripted 7.9 for R(0, 3) is cut to 7 and clamped to 2.
  if (b <= a) return a;
  if (double v; takeScripted(v)) return static_cast<int>(std::clamp(std::trunc(v), double(a), double(b) - 1));
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(gen_);
}

float Random::F(float a, float b) {
  if (a == b) return a;
  if (double v; takeScripted(v)) return std::clamp(static_cast<float>(v), std::min(a, b), std::max(a, b));
  // u covers 0 to 1 with both ends included, so unlike R this can return either bound. The bounds
  // may come in either order; the clamp catches a result that rounding to float pushed past one.
  double u = static_cast<double>(gen_() - std::mt19937::min()) /
             static_cast<double>(std::mt19937::max() - std::mt19937::min());
  double v = static_cast<double>(a) + (static_cast<double>(b) - a) * u;
  float lo = std::min(a, b), hi = std::max(a, b);
  return std::clamp(static_cast<float>(v), lo, hi);
}

// ---------------- registries ----------------

void Templates::add(std::string path, TemplateBuilder build) {
  templateRegistry()[path] = Template{path, std::move(build)};
}
// The map does not move its entries when it grows, so the pointer stays valid until clear. Adding
// the same path again replaces the template behind it.
const Template* Templates::find(std::string_view path) {
  auto& r = templateRegistry();
  auto it = r.find(std::string(path));
  return it == r.end() ? nullptr : &it->second;
}
const Template* Templates::load(std::string_view path) {
  const Template* t = find(path);
  if (!t) log(LogLevel::Error, cat("no object template at resource path \"", path, "\""));
  return t;
}
void Templates::clear() {
  templateRegistry().clear();
}

void Scenes::add(int index, SceneBuilder build) {
  sceneRegistry()[index] = std::move(build);
}
bool Scenes::has(int index) {
  return sceneRegistry().count(index) != 0;
}

// ---------------- World ----------------

World::World(WorldConfig cfg)
    : cfg_(std::move(cfg)),
      random_(cfg_.randomSeed ? cfg_.randomSeed : std::random_device{}()),
      physics_(std::make_unique<Physics>()),
      audio_(std::make_unique<AudioState>()),
      input_(std::make_unique<InputState>()) {}

World::~World() {
  // The callbacks run by clearScene need this world as the current one.
  Scope scope(*this);
  // clearScene spares flagged roots; with the flags gone it takes every root.
  for (auto* r : roots_) r->dontDestroyOnLoad_ = false;
  clearScene();
  // Coroutine frames still left go before objects_, as their locals may refer to objects.
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  objects_.clear();
}

World& World::current() {
  if (!g_current) throw NullHandle();
  return *g_current;
}
World* World::currentOrNull() {
  return g_current;
}

World::Scope::Scope(World& w) : prev_(g_current) {
  g_current = &w;
}
World::Scope::~Scope() {
  g_current = prev_;
}

void World::writeLog(LogLevel level, std::string_view message) {
  if (logSink_) {
    logSink_(level, message);
  } else if (cfg_.logToStderr && level != LogLevel::Debug) {
    std::cerr << "[" << cfg_.name << "] " << levelName(level) << ": " << message << "\n";
  }
}

// The first message of a kind is written and opens a period of kLogKindPeriod in world time; those
// that follow within it are only counted. If five come in one period, one is written, and the next
// line after the period reports four held back. The count shows only when such a line comes.
void World::writeLimited(LogLevel level, std::string_view kind, std::string_view message) {
  auto it = logKinds_.find(kind);
  if (it == logKinds_.end()) it = logKinds_.emplace(std::string(kind), LogKind{}).first;
  LogKind& k = it->second;
  if (k.any && time_ - k.since < kLogKindPeriod) {
    ++k.held;
    return;
  }
  if (k.held > 0)
    writeLog(level, cat(message, " (", k.held, " more like it held back since the last line)"));
  else
    writeLog(level, message);
  k.any = true;
  k.since = time_;
  k.held = 0;
}

void World::post(std::function<void()> task) {
  // The lock lets other threads post; the tasks themselves run at the start of the next frame, on
  // the thread that calls frame.
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(task));
}

int World::addFrameHook(std::function<void()> hook) {
  int id = nextHookId_++;
  frameHooks_[id] = std::move(hook);
  return id;
}
void World::removeFrameHook(int id) {
  frameHooks_.erase(id);
}

void World::setPaused(bool paused) {
  Scope scope(*this);
  // Both sizes are read again each time round, since an onPause may add objects or components.
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (!o->born_ || !o->activeInHierarchy()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (c->enabled_ && c->created_) guarded("onPause", [&] { c->onPause(paused); });
    }
  }
}

// ---- objects ----

GameObject* World::createObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject* raw = obj.get();
  // storeIndex_ must match the object's place in objects_; removeObject relies on it to find the
  // slot without a search.
  raw->storeIndex_ = objects_.size();
  objects_.push_back(std::move(obj));
  roots_.push_back(raw);
  if (parent) raw->transform_.setParent(parent, false);
  // While a template or scene is being built, objects only wait in unborn_, so no onCreate sees a
  // half-built hierarchy.
  if (constructing_ == 0)
    birth(*raw);
  else
    unborn_.emplace_back(raw);
  return raw;
}

void World::birthUnborn() {
  // Objects made while templates or a scene were being built, in the order they
  // were made; each goes with the topmost unborn object above it.
  while (!unborn_.empty()) {
    std::vector<Ref<GameObject>> list;
    // An onCreate may instantiate more, which fills unborn_ and calls this method again from
    // inside; the swapped-out list is not touched by that.
    list.swap(unborn_);
    for (auto& ref : list) {
      GameObject* o = ref.get();
      if (!o || o->born_) continue;
      while (o->transform_.parent_ && !o->transform_.parent_->owner_->born_)
        o = o->transform_.parent_->owner_;
      birth(*o);
    }
  }
}

void World::track(Component& c, bool update, bool fixed) {
  if (update) updaters_.emplace_back(&c);
  if (fixed) fixedUpdaters_.emplace_back(&c);
}

void World::birth(GameObject& root) {
  // Mark the whole hierarchy first, then run the callbacks of the active part.
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // The searches by name and tag skip unborn objects, so marking all of them first lets an
    // onCreate find active objects elsewhere in its own hierarchy.
    o->born_ = true;
    for (Transform* c : o->transform_.children_) stack.push_back(c->owner_);
  }
  if (root.activeInHierarchy()) activate(root);
}

// Goes through an object's components in order, each getting onCreate and then onEnable before the
// next one's turn, and then through its active children. Flags are set before the callback they
// stand for, so a nested call does not repeat it. onCreate comes once, onEnable on each
// activation, and onStart is left to runPendingStarts.
void World::activate(GameObject& obj) {
  if (obj.destroyRequested_) return;
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (!c->created_) {
      c->created_ = true;
      guarded("onCreate", [&] { c->onCreate(); });
    }
    // The onCreate may have switched the object off; the remaining components then wait for the
    // next activation.
    if (i >= obj.components_.size() || !obj.activeInHierarchy()) break;
    if (c->enabled_ && !c->enabledCalled_ && !c->destroyRequested_) {
      c->enabledCalled_ = true;
      guarded("onEnable", [&] { c->onEnable(); });
      if (!c->started_) queueStart(*c);
    }
  }
  // A copy, because callbacks may reparent children; the parent_ check below skips those that have
  // moved away.
  auto children = obj.transform_.children_;
  for (Transform* ch : children) {
    if (ch->owner_->activeSelf_ && ch->parent_ == &obj.transform_ && obj.activeInHierarchy())
      activate(*ch->owner_);
  }
}

// created_ and started_ stay set, so a later activate calls onEnable again but neither onCreate
// nor a second onStart.
void World::deactivate(GameObject& obj) {
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      guarded("onDisable", [&] { c->onDisable(); });
    }
  }
  auto children = obj.transform_.children_;
  for (Transform* ch : children)
    if (ch->owner_->activeSelf_) deactivate(*ch->owner_);
}

void World::queueStart(Component& c) {
  pendingStarts_.emplace_back(&c);
}

void World::runPendingStarts() {
  while (!pendingStarts_.empty()) {
    // Starts queued by an onStart land in the fresh queue and run in the next round of the same
    // call.
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStarts_);
    for (auto& r : batch) {
      Component* c = r.get();
      // A component may be queued twice, hence the started_ check. One whose object is inactive
      // now is dropped from the queue; activate queues it again.
      if (!c || c->started_ || c->destroyRequested_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      guarded("onStart", [&] { c->onStart(); });
    }
  }
}

void World::destroy(GameObject* obj) {
  if (!obj || obj->destroyRequested_) return;
  // The object stays in memory until processDestroys, but searches skip it from now on, and the
  // flag keeps it from being queued twice.
  obj->destroyRequested_ = true;
  destroyQueue_.emplace_back(obj);
}

void World::destroy(Component* c) {
  if (!c || c->destroyRequested_) return;
  c->destroyRequested_ = true;
  componentDestroyQueue_.emplace_back(c);
}

// With several matches the first in objects_ wins. That need not be the oldest, because
// removeObject fills gaps with the last object.
GameObject* World::find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name_ == name && !o->destroyRequested_ && o->born_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* World::findIncludingInactive(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name_ == name && !o->destroyRequested_) return o.get();
  return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->tag_ == tag && !o->destroyRequested_ && o->born_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o->tag_ == tag && !o->destroyRequested_ && o->born_ && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

void World::dontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // clearScene looks at the flag on roots only; as a child the object would still go with its
  // parent.
  if (obj->transform_.parent_) obj->transform_.setParent(nullptr, true);
  obj->dontDestroyOnLoad_ = true;
}

// ---- templates ----

GameObject* World::instantiate(const Template* t, Vec3 position, Quat rotation, Transform* parent) {
  if (!t) return nullptr;
  Scope scope(*this);
  // A counter, not a flag: a builder may instantiate other templates, and only the outermost call,
  // back at zero, gives birth to them all.
  ++constructing_;
  GameObject* root = createObject(lastSegment(t->path));
  guarded(t->path.c_str(), [&] { t->build(*root); });
  --constructing_;
  if (parent) root->transform_.setParent(parent, false);
  // Placed before birth, so onCreate and onEnable already see the final position and rotation.
  root->transform_.setPosition(position);
  root->transform_.setRotation(rotation);
  if (constructing_ == 0) birthUnborn();
  return root;
}

GameObject* World::instantiate(std::string_view path, Vec3 position, Quat rotation, Transform* parent) {
  return instantiate(Templates::load(path), position, rotation, parent);
}

GameObject* World::instantiate(const Template* t, Transform* parent) {
  if (!t) return nullptr;
  Scope scope(*this);
  ++constructing_;
  GameObject* root = createObject(lastSegment(t->path));
  guarded(t->path.c_str(), [&] { t->build(*root); });
  --constructing_;
  if (parent) root->transform_.setParent(parent, false);
  if (constructing_ == 0) birthUnborn();
  return root;
}

GameObject* World::instantiate(std::string_view path, Transform* parent) {
  return instantiate(Templates::load(path), parent);
}

GameObject* World::instantiate(const Template* t, Transform* parent, Vec3 localPosition) {
  if (!t) return nullptr;
  Scope scope(*this);
  ++constructing_;
  GameObject* root = createObject(lastSegment(t->path));
  guarded(t->path.c_str(), [&] { t->build(*root); });
  --constructing_;
  if (parent) root->transform_.setParent(parent, false);
  // Set after the parent, since it is relative to it, and before birth, so the callbacks see it.
  root->transform_.setLocalPosition(localPosition);
  if (constructing_ == 0) birthUnborn();
  return root;
}

GameObject* World::instantiate(std::string_view path, Transform* parent, Vec3 localPosition) {
  return instantiate(Templates::load(path), parent, localPosition);
}

// ---- scenes ----

void World::loadScene(int index) {
  // Only noted here; frame loads the scene at its end. With several requests in one frame the last
  // wins.
  sceneToLoad_ = index;
}

void World::clearScene() {
  auto roots = roots_;
  for (GameObject* r : roots)
    if (!r->dontDestroyOnLoad_) destroy(r);
  processDestroys();
  // Objects kept across the load still start if they have not yet.
  pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                                      [](const Ref<Component>& r) { return !r; }),
                       pendingStarts_.end());
}

void World::loadSceneNow(int index) {
  Scope scope(*this);
  // Reset before anything else, so a loadScene called by a callback or the builder below is kept
  // for the next frame.
  sceneToLoad_ = -1;
  clearScene();
  auto& reg = sceneRegistry();
  auto it = reg.find(index);
  if (it == reg.end()) {
    writeLog(LogLevel::Error, cat("no scene with index ", index));
    return;
  }
  activeScene_ = index;
  ++constructing_;
  guarded("scene build", [&] { it->second(*this); });
  --constructing_;
  // Every onCreate of the scene runs before any onStart (starts wait for the next step).
  if (constructing_ == 0) birthUnborn();
}

// ---- clock ----

void World::frame(float dt) {
  Scope scope(*this);
  ++frameCount_;
  deltaTime_ = dt;
  time_ += dt;

  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    // Tasks run after the lock is released, so a task may post another without deadlock; that one
    // waits for the next frame.
    tasks.swap(posted_);
  }
  for (auto& t : tasks) guarded("posted task", t);
  {
    std::vector<std::function<void()>> hooks;
    // Hooks are copied so that one may add or remove hooks; a hook removed by an earlier one still
    // runs this frame.
    for (auto& [id, h] : frameHooks_) hooks.push_back(h);
    for (auto& h : hooks) guarded("frame hook", h);
  }

  runPendingStarts();
  // The cap limits the catch-up after a slow frame, while time_ takes the full dt. With a cap of
  // 0.1, a step of 0.02 and nothing left over, a frame of 0.5 runs five steps.
  fixedAccum_ += std::min(static_cast<double>(dt), static_cast<double>(cfg_.maximumDeltaTime));
  const double step = cfg_.fixedDeltaTime;
  // The small slack keeps rounding errors from putting a due step off to the next frame.
  while (fixedAccum_ + 1e-9 >= step) {
    fixedAccum_ -= step;
    fixedStep();
  }
  runPendingStarts();

  // The count is taken first, so components tracked by an onUpdate get their own from the next
  // frame on.
  size_t n = updaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i].get();
    if (c && c->started_ && !c->destroyRequested_ && c->isActiveAndEnabled())
      guarded("onUpdate", [&] { c->onUpdate(); });
  }
  resumeTimedRoutines();
  // Freeing waits until updates and routines are through, so a destroy they ask for does not pull
  // objects from under those loops.
  processDestroys();
  if (sceneToLoad_ >= 0) loadSceneNow(sceneToLoad_);
  input_->endFrame();
}

void World::runFor(float seconds, float dt) {
  // The slack avoids an extra frame when the sum of the steps ends a hair short of the target. dt
  // must be above zero, or time_ would not reach the end.
  double end = time_ + seconds - 1e-9;
  while (time_ < end) frame(dt);
}

void World::fixedStep() {
  // Raised before anything runs: routines compare their wait with this count, so what suspends
  // during this step is not due until the next.
  ++fixedStepCount_;
  fixedTime_ += cfg_.fixedDeltaTime;
  inFixedStep_ = true;
  runPendingStarts();
  guarded("physics", [&] { physics_->step(cfg_.fixedDeltaTime); });
  size_t n = fixedUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = fixedUpdaters_[i].get();
    if (c && c->started_ && !c->destroyRequested_ && c->isActiveAndEnabled())
      guarded("onFixedUpdate", [&] { c->onFixedUpdate(); });
  }
  resumeFixedRoutines();
  runDueInvokes();
  inFixedStep_ = false;
}

// ---- routines ----

RoutineId World::startRoutine(Component& owner, Routine r) {
  Routine::Handle h = r.release();
  if (!h) return {};
  unsigned long long id = nextRoutineId_++;
  // The entry is listed before the first resume, because resumeRoutine works on an index; from
  // here on the list owns the coroutine frame.
  routines_.push_back({Ref<Component>(&owner), h, id, WaitKind::FixedStep, 0, fixedStepCount_});
  resumeRoutine(routines_.size() - 1);
  return RoutineId{id};
}

void World::resumeRoutine(size_t index) {
  RoutineEntry& entry = routines_[index];
  // Copied out because the routine may start others, which can move routines_ and leave the entry
  // reference dangling.
  unsigned long long id = entry.id;
  Routine::Handle h = entry.handle;
  if (!h) return;
  if (!entry.owner) return;
  h.resume();
  // The routine may have started routines (the list grew and may have moved),
  // but entries leave the list only between frames: the entry is still at its
  // index, so finding it again costs nothing however many routines run. A scene
  // load from inside the routine is the one exception, hence the search.
  auto it = index < routines_.size() && routines_[index].id == id
                ? routines_.begin() + static_cast<std::ptrdiff_t>(index)
                : std::find_if(routines_.begin(), routines_.end(),
                               [&](const RoutineEntry& e) { return e.id == id; });
  if (it == routines_.end()) return;
  auto& p = h.promise();
  if (p.error) {
    try {
      // Rethrown only to get at the message; the promise stored the exception, and the routine is
      // ended below.
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      writeLog(LogLevel::Error, cat("routine: ", e.what()));
    } catch (...) {
      writeLog(LogLevel::Error, "routine: unknown exception");
    }
  }
  if (h.done() || p.error || !it->owner) {
    h.destroy();
    // The empty entry stays in the list until processDestroys sweeps it, so the indexes of loops
    // in progress keep their meaning.
    it->handle = {};
    it->owner.reset();
    return;
  }
  it->wait = p.wait;
  if (p.wait == WaitKind::Seconds)
    it->until = time_ + p.seconds;
  else
    it->afterStep = fixedStepCount_;
}

void World::resumeFixedRoutines() {
  // Routines started during the loop have already run their first step, so they are left out; the
  // second bound covers a list that shrank.
  size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.handle) continue;
    if (!e.owner) continue;
    // A routine that suspended during step 10 holds 10 in afterStep and resumes in step 11.
    if (e.wait == WaitKind::FixedStep && e.afterStep < fixedStepCount_) resumeRoutine(i);
  }
}

void World::resumeTimedRoutines() {
  size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.handle || !e.owner) continue;
    if (e.wait == WaitKind::Seconds && time_ + 1e-9 >= e.until) resumeRoutine(i);
  }
}

// ---- calls by name ----

void World::runDueInvokes() {
  struct Due {
    double due;
    unsigned long long seq;
  };
  // The due calls are noted first and looked up again by seq, since a called method may change
  // invokes_. They run by due time, and those with the same time by seq.
  std::vector<Due> due;
  for (const auto& e : invokes_)
    if (e.owner && e.due <= fixedTime_ + 1e-9) due.push_back({e.due, e.seq});
  std::sort(due.begin(), due.end(),
            [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (const Due& d : due) {
    auto it =
        std::find_if(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) { return e.seq == d.seq; });
    if (it == invokes_.end() || !it->owner) continue;
    Component* c = it->owner.get();
    // Copied, and the entry updated, before the call, which may invalidate the iterator.
    std::string method = it->method;
    if (it->period >= 0)
      it->due += it->period;
    else
      it->owner.reset();
    if (c->destroyRequested_) continue;
    guarded("call by name", [&] {
      if (!c->call(method))
        writeLog(LogLevel::Error, cat("no method ", method, " on ", c->gameObject().name()));
    });
  }
  invokes_.erase(
      std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return !e.owner; }),
      invokes_.end());
}

// ---- destruction ----

void World::processDestroys() {
  // onDisable and onDestroy may ask for more destroys, so the queues are emptied in rounds. The
  // limit stops callbacks that never cease asking; what is left waits for the next call.
  for (int rounds = 0; rounds < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++rounds) {
    // Handles, not pointers: an entry may have gone with an object freed before it.
    std::vector<Ref<Component>> comps;
    comps.swap(componentDestroyQueue_);
    for (const Ref<Component>& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      GameObject* o = c->owner_;
      if (o->destroyRequested_) continue;  // goes with its object
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        guarded("onDisable", [&] { c->onDisable(); });
      }
      if (c->created_) guarded("onDestroy", [&] { c->onDestroy(); });
      auto& list = o->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
      if (it != list.end()) {
        // Must come before the erase, which frees c.
        if (c->wantsTriggerStay_) --o->triggerStayListeners_;
        list.erase(it);
      }
    }
    std::vector<Ref<GameObject>> objs;
    objs.swap(destroyQueue_);
    for (const Ref<GameObject>& ref : objs) {
      GameObject* o = ref.get();  // null when it went with a destroyed parent
      if (o) destroyNow(o);
    }
  }
  // Routines and calls whose component went.
  for (auto& e : routines_) {
    if (e.handle && !e.owner) {
      e.handle.destroy();
      e.handle = {};
    }
  }
  routines_.erase(
      std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.handle; }),
      routines_.end());
  invokes_.erase(
      std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return !e.owner; }),
      invokes_.end());
  auto dead = [](const Ref<Component>& r) { return !r; };
  // Dead entries are skipped by the update loops anyway, so these two lists are swept only every
  // 32 frames.
  if (frameCount_ % 32 == 0) {
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), dead), updaters_.end());
    fixedUpdaters_.erase(std::remove_if(fixedUpdaters_.begin(), fixedUpdaters_.end(), dead),
                         fixedUpdaters_.end());
  }
}

void World::destroyNow(GameObject* obj) {
  // Callbacks for the whole hierarchy, then free it. The callbacks may move
  // objects into or out of the hierarchy, so it is read again until it holds no
  // object that has not had its callbacks.
  std::vector<GameObject*> all;
  std::unordered_set<GameObject*> dying;
  for (int round = 0; round < 16; ++round) {
    std::vector<GameObject*> fresh;
    std::vector<GameObject*> stack{obj};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      // Only objects not met in an earlier round are fresh, so callbacks are not repeated; the
      // walk still goes through the known ones to reach new children.
      if (dying.insert(o).second) fresh.push_back(o);
      for (Transform* c : o->transform_.children_) stack.push_back(c->owner_);
    }
    if (fresh.empty()) break;
    for (GameObject* o : fresh) {
      // The whole batch is marked before its first callback, so searches made by a callback no
      // longer return objects that are going.
      o->destroyRequested_ = true;
      all.push_back(o);
    }
    for (GameObject* o : fresh) {
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          guarded("onDisable", [&] { c->onDisable(); });
        }
      }
    }
    // A second pass, so that every onDisable of the batch comes before its first onDestroy; the
    // objects all still exist here.
    for (GameObject* o : fresh) {
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->created_) guarded("onDestroy", [&] { c->onDestroy(); });
      }
    }
  }
  // Unhook everything that goes from what stays: parents that stay lose them,
  // children that stay (given to a dying object by a callback) become roots.
  for (GameObject* o : all) {
    Transform& t = o->transform_;
    if (t.parent_ && !dying.count(t.parent_->owner_)) {
      auto& list = t.parent_->children_;
      list.erase(std::find(list.begin(), list.end(), &t));
      t.parent_ = nullptr;
    } else if (!t.parent_) {
      auto it = std::find(roots_.begin(), roots_.end(), o);
      if (it != roots_.end()) roots_.erase(it);
    }
    for (Transform* ch : t.children_) {
      if (dying.count(ch->owner_)) continue;
      ch->parent_ = nullptr;
      roots_.push_back(ch->owner_);
      ch->touch();
    }
  }
  // The walk lists a parent before the children it finds under it, so going backwards frees those
  // children first.
  for (auto it = all.rbegin(); it != all.rend(); ++it) removeObject(*it);
}

void World::removeObject(GameObject* obj) {
  size_t i = obj->storeIndex_;
  if (i >= objects_.size() || objects_[i].get() != obj) return;
  // The physics must drop the transform while it still exists.
  physics_->forget(obj->transform_);
  std::unique_ptr<GameObject> victim = std::move(objects_[i]);
  if (i + 1 != objects_.size()) {
    // The last object fills the gap, so nothing else moves: removing index 1 of five puts the
    // object from index 4 there, with storeIndex_ 1.
    objects_[i] = std::move(objects_.back());
    objects_[i]->storeIndex_ = i;
  }
  objects_.pop_back();
  // Components go first, while the object that owns them is still whole.
  victim->components_.clear();
  victim.reset();
}

}  // namespace eng
