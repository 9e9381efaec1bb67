/*
 * Keeps the scene tree and turns changes to it into component callbacks. Transforms store only
 * local values; world values are worked out through the parents on each request, and each change
 * of those values or of the parent goes through touch, which renews a stamp and tells physics.
 * Changes of activity, whether by flag or by a new parent, are handed to the World, which also
 * holds the lists of delayed calls and routines that components add to. Callbacks made from here
 * run through the World's guarded.
 */
#include "platform/engine/object.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "platform/engine/physics.h"
#include "platform/engine/world.h"

namespace eng {

namespace {
// Shared by all transforms, so a later touch gets a higher stamp than any earlier one, whichever
// transform it was on.
std::atomic<unsigned long long> g_transformEpoch{1};

// Takes an entry out of a child or root list. The search starts at the back:
// what is re-parented is most often what was added last (a pool gives out its
// last block, which then leaves the root list it just joined), and that costs
// the same however long the list is.
template <class T>
void eraseFromBack(std::vector<T*>& list, T* entry) {
  auto it = std::find(list.rbegin(), list.rend(), entry);
  // A reverse iterator's base points one element further on, hence the next before converting.
  if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

// ---------------- Transform ----------------

void Transform::touch() {
  stamp_ = g_transformEpoch.fetch_add(1, std::memory_order_relaxed);
  // A queue place below zero means not queued, so a transform that already waits there is not
  // reported again.
  if (physicsQueue_ < 0 && owner_) owner_->world().physics().moved(*this);
}

// The highest stamp on the way to the root. With 5 here and 9 on the parent the result is 9; the
// next change to either is stamped above 9, so the result changes too.
unsigned long long Transform::worldStamp() const {
  unsigned long long s = stamp_;
  for (const Transform* p = parent_; p; p = p->parent_) s = std::max(s, p->stamp_);
  return s;
}

void Transform::setLocalPosition(Vec3 p) {
  localPos_ = p;
  touch();
}
void Transform::setLocalRotation(Quat q) {
  localRot_ = q.normalized();
  touch();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  touch();
}

Vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPos_) : localPos_;
}

void Transform::setPosition(Vec3 p) {
  localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  touch();
}

Quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRot_ : localRot_;
}

void Transform::setRotation(Quat q) {
  // The conjugate undoes the parent's rotation; normalising stops rounding errors from building up
  // over repeated turns.
  localRot_ = (parent_ ? parent_->rotation().conjugate() * q : q).normalized();
  touch();
}

Vec3 Transform::lossyScale() const {
  return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return position() + rotation() * scale(lossyScale(), local);
}

// Undoes transformPoint in reverse order: position, then rotation, then scale. An axis with zero
// scale cannot be undone and gives 0.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 s = lossyScale();
  Vec3 d = rotation().conjugate() * (world - position());
  auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::translate(Vec3 delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(Vec3 eulerDeg, Space space) {
  Quat r = Quat::euler(eulerDeg);
  // Multiplying on the right turns about the own axes, on the left about the world axes.
  if (space == Space::Self)
    setLocalRotation(localRot_ * r);
  else
    setRotation(r * rotation());
}

void Transform::lookAt(Vec3 point) {
  Vec3 d = point - position();
  if (d.sqrLength() < 1e-12f) return;
  setRotation(lookRotation(d));
}

Transform* Transform::child(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return children_[static_cast<size_t>(i)];
}

int Transform::siblingIndex() const {
  if (!parent_) {
    const auto& roots = owner_->world().roots();
    auto it = std::find(roots.begin(), roots.end(), owner_);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int i) {
  // Root objects keep their place; only children can be reordered.
  if (!parent_) return;
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  // Clamped after the removal, so the list size is the last valid place: among three siblings, 1
  // << 30 becomes 2.
  i = std::clamp(i, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + i, this);
}

// Takes the first matching child at each level and does not go back: if two children are named "a"
// and only the second holds "b", "a/b" gives null. Children already due for destruction are
// skipped, and an empty path gives null.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_->name() == part && !c->owner_->destroyRequested()) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

Transform* Transform::findDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->owner_->name() == name && !c->owner_->destroyRequested()) return c;
    if (Transform* t = c->findDeep(name)) return t;
  }
  return nullptr;
}

bool Transform::isChildOf(const Transform* ancestor) const {
  for (const Transform* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent == this || (newParent && newParent->isChildOf(this))) return;  // no cycles
  World& w = owner_->world();
  // Activity and world values both depend on the parent links, so they must be read before the
  // links change.
  bool wasActive = owner_->activeInHierarchy();
  Vec3 wp{}, ws{};
  Quat wr{};
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_)
    eraseFromBack(parent_->children_, this);
  else
    eraseFromBack(w.roots_, owner_);
  parent_ = newParent;
  if (parent_)
    parent_->children_.push_back(this);
  else
    w.roots_.push_back(owner_);
  if (worldPositionStays) {
    localPos_ = parent_ ? parent_->inverseTransformPoint(wp) : wp;
    localRot_ = (parent_ ? parent_->rotation().conjugate() * wr : wr).normalized();
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    // A world scale of 2 under a parent scale of 4 becomes a local 0.5. Under a zero parent scale
    // the wanted value is stored as it is.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  touch();
  bool nowActive = owner_->activeInHierarchy();
  // Callbacks are due only if the move changed the activity, as when an active object goes under
  // an inactive parent. Objects not yet born are left out.
  if (owner_->born_ && wasActive != nowActive) {
    if (nowActive)
      w.activate(*owner_);
    else
      w.deactivate(*owner_);
  }
}

void Transform::detachChildren() {
  // setParent removes each child from children_, so the loop needs a copy.
  auto copy = children_;
  for (Transform* c : copy) c->setParent(nullptr, true);
}

void Transform::destroyChildren() {
  auto copy = children_;
  World& w = owner_->world();
  for (Transform* c : copy) {
    // Asked for first, so that a child of an inactive parent does not wake up
    // (created, enabled, started) when it is detached on its way out.
    w.destroy(&c->gameObject());
    c->setParent(nullptr, true);
  }
}

// ---------------- GameObject ----------------

GameObject::GameObject(World& w, std::string name) : world_(&w), name_(std::move(name)) {
  // The owner must be set before touch, which reaches physics through it.
  transform_.owner_ = this;
  transform_.touch();
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent_)
    if (!t->owner_->activeSelf_) return false;
  return true;
}

void GameObject::setActive(bool active) {
  if (active == activeSelf_) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  // Under an inactive parent the flag changes but the object stays inactive, so no callback runs.
  if (!born_ || was == now) return;
  if (now)
    world_->activate(*this);
  else
    world_->deactivate(*this);
}

// On an object that is not yet born or is inactive, the component is only stored and tracked; no
// callback runs here. Otherwise onCreate and onEnable run before addComponent returns, while
// onStart is queued.
void GameObject::attach(std::unique_ptr<Component> c, bool trackUpdate, bool trackFixed) {
  Component* raw = c.get();
  raw->owner_ = this;
  if (raw->wantsTriggerStay_) ++triggerStayListeners_;
  components_.push_back(std::move(c));
  world_->track(*raw, trackUpdate, trackFixed);
  if (born_ && activeInHierarchy()) {
    raw->created_ = true;
    world_->guarded("onCreate", [&] { raw->onCreate(); });
    // onCreate may have disabled the component or asked for its destruction, so both are checked
    // again.
    if (raw->enabled_ && !raw->destroyRequested_) {
      raw->enabledCalled_ = true;
      world_->guarded("onEnable", [&] { raw->onEnable(); });
      world_->queueStart(*raw);
    }
  }
}

// ---------------- Component ----------------

void Component::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  // The flag is kept even while the object is inactive; only the callbacks are left out.
  if (!owner_->born_ || !owner_->activeInHierarchy()) return;
  World& w = world();
  if (e) {
    if (!enabledCalled_) {
      // Set before the callback, so that onEnable may disable the component and still get its
      // onDisable.
      enabledCalled_ = true;
      w.guarded("onEnable", [&] { onEnable(); });
    }
    if (!started_) w.queueStart(*this);
  } else if (enabledCalled_) {
    enabledCalled_ = false;
    w.guarded("onDisable", [&] { onDisable(); });
  }
}

void Component::invoke(std::string_view method, float delay) {
  // Due times count from the fixed-step clock: at 10 s a delay of 0.5 is due at 10.5, and a
  // negative delay counts as 0. The period of -1 marks a single call.
  World& w = world();
  w.invokes_.push_back({Ref<Component>(this), std::string(method), w.fixedTime_ + std::max(0.0f, delay),
                        -1.0f, w.nextInvokeSeq_++});
}

void Component::invokeRepeating(std::string_view method, float delay, float period) {
  World& w = world();
  // The lower bound keeps the period positive, apart from the -1 of single calls.
  w.invokes_.push_back({Ref<Component>(this), std::string(method), w.fixedTime_ + std::max(0.0f, delay),
                        std::max(period, 1e-4f), w.nextInvokeSeq_++});
}

void Component::cancelInvoke() {
  auto& list = world().invokes_;
  // Entries lose their owner but stay in the list, so cancelling from inside a called method does
  // not shift the others.
  for (auto& e : list)
    if (e.owner.get() == this) e.owner.reset();
}

void Component::cancelInvoke(std::string_view method) {
  auto& list = world().invokes_;
  for (auto& e : list)
    if (e.owner.get() == this && e.method == method) e.owner.reset();
}

bool Component::isInvoking(std::string_view method) const {
  for (const auto& e : world().invokes_)
    if (e.owner.get() == this && e.method == method) return true;
  return false;
}

// The argument type must match exactly: an int passed to a method taking a float is refused, not
// converted. Routines accept no argument, and true means that one was started, not that it
// finished.
bool Component::call(std::string_view method, const Value& arg) {
  const MethodTable* table = methods();
  const Method* m = table ? table->find(method) : nullptr;
  if (!m) return false;
  if (m->isRoutine) {
    if (typeOf(arg) != ValueType::None) return false;
    startRoutine(m->start(*this));
    return true;
  }
  if (typeOf(arg) != m->arg) return false;
  m->call(*this, arg);
  return true;
}

RoutineId Component::startRoutine(Routine r) {
  return world().startRoutine(*this, std::move(r));
}

RoutineId Component::startRoutine(std::string_view method) {
  const MethodTable* table = methods();
  const Method* m = table ? table->find(method) : nullptr;
  // A plain method's name is refused here too. Unlike call, this logs the failure and returns an
  // empty id.
  if (!m || !m->isRoutine) {
    world().writeLog(LogLevel::Error, cat("no routine named ", method, " on ", gameObject().name()));
    return {};
  }
  return startRoutine(m->start(*this));
}

void Component::stopRoutine(RoutineId id) {
  // The search covers the whole world by id alone, so a component can also stop a routine that
  // another one started.
  for (auto& e : world().routines_)
    if (e.id == id.value) e.owner.reset();
}

void Component::stopAllRoutines() {
  for (auto& e : world().routines_)
    if (e.owner.get() == this) e.owner.reset();
}

}  // namespace eng
