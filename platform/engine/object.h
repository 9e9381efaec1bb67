// Scene objects, their transforms and the components attached to them.
//
// A GameObject has a name, a tag, an active flag, one Transform (position,
// rotation, scale and an ordered list of children) and components. Components
// carry the behaviour and receive the world's callbacks:
//
//   onCreate   when the object is first active (inside instantiate or a scene load)
//   onStart    before the component's first step, after the creating code returned;
//              at a scene load every onCreate runs before any onStart
//   onEnable / onDisable   when it starts or stops taking part (enabled and active)
//   onUpdate   each frame; onFixedUpdate each fixed step
//   onTriggerEnter / Stay / Exit   trigger contacts (see physics.h)
//   onPause    the program went to or came back from the background
//   onDestroy  just before it goes
//
// Objects are owned by their World. Destroy is deferred to the end of the frame;
// from then on every Ref to the object or its components reads as null.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/engine/methods.h"
#include "platform/engine/routine.h"
#include "platform/engine/value.h"

namespace eng {

class World;
class GameObject;
class Component;
class Collider;
class Animator;

enum class Space { Self, World };

class Transform {
 public:
  GameObject& gameObject() const { return *owner_; }

  // Local values are relative to the parent.
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRot_; }
  void setLocalRotation(Quat q);
  Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);

  // World values.
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
  // Accumulated scale of this object and its parents (rotation skew ignored).
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

  // Moves by delta along the own axes (Space::Self) or the world axes.
  void translate(Vec3 delta, Space space = Space::Self);
  // Turns by Euler angles in degrees about the own axes (Space::Self) or the world axes.
  void rotate(Vec3 eulerDeg, Space space = Space::Self);
  // Faces a point; does nothing when the point is where the object stands.
  void lookAt(Vec3 point);

  // Hierarchy. Re-parenting is immediate.
  Transform* parent() const { return parent_; }
  // Keeps the world position, rotation and scale when worldPositionStays is true,
  // else keeps the local values under the new parent.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int i) const;
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int i);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(1 << 30); }
  // A direct child by name, or a path of names separated by "/"; null if none.
  Transform* find(std::string_view nameOrPath) const;
  // Any descendant with this name (depth first); null if none.
  Transform* findDeep(std::string_view name) const;
  bool isChildOf(const Transform* ancestor) const;
  // Detaches every child at once (the child count is 0 afterwards) and destroys
  // them at the end of the frame.
  void destroyChildren();
  // Detaches every child, keeping its world position.
  void detachChildren();

  // Changes whenever this transform or one of its parents changes (for caches).
  unsigned long long worldStamp() const;

 private:
  friend class GameObject;
  friend class World;
  friend class Physics;
  void touch();

  GameObject* owner_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_{};
  Quat localRot_{};
  Vec3 localScale_{1, 1, 1};
  unsigned long long stamp_ = 0;
  int physicsQueue_ = -1;     // place in the physics' queue of moved transforms
  int physicsColliders_ = 0;  // enabled colliders on this object
};

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  bool tagStartsWith(std::string_view prefix) const { return tag_.rfind(prefix, 0) == 0; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  // Static objects do not move; the renderer may batch them.
  bool isStatic() const { return static_; }
  void setStatic(bool s) { static_ = s; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  // Destroy was asked for; the object goes at the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

  template <class T, class... Args>
  T* addComponent(Args&&... args);
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  // On this object or a descendant (active ones unless includeInactive).
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  // On this object or one of its parents.
  template <class T>
  T* getComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class Physics;
  GameObject(World& w, std::string name);
  void attach(std::unique_ptr<Component> c, bool trackUpdate, bool trackFixed);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool static_ = false;
  bool born_ = false;
  bool destroyRequested_ = false;
  bool dontDestroyOnLoad_ = false;
  size_t storeIndex_ = 0;         // place in the world's object list
  int triggerStayListeners_ = 0;  // components with an onTriggerStay of their own
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  World& world() const { return owner_->world(); }

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }
  bool started() const { return started_; }
  // Destroy was asked for this component (its object's request is on the object).
  bool destroyRequested() const { return destroyRequested_; }

  // Shortcuts to the own object.
  template <class T>
  T* getComponent() const {
    return owner_->getComponent<T>();
  }
  bool compareTag(std::string_view t) const { return owner_->compareTag(t); }

  // Calls by method name, in fixed-step time; dropped when the component goes.
  void invoke(std::string_view method, float delay);
  void invokeRepeating(std::string_view method, float delay, float period);
  void cancelInvoke();
  void cancelInvoke(std::string_view method);
  bool isInvoking(std::string_view method) const;
  // Runs a method of this component by name now. False when there is no such
  // method or the argument does not have the method's type.
  bool call(std::string_view method, const Value& arg = {});

  // Routines: the first step runs at once.
  RoutineId startRoutine(Routine r);
  RoutineId startRoutine(std::string_view method);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Methods this class offers to calls by name (see methods.h).
  virtual const MethodTable* methods() const { return nullptr; }

  // Callbacks, see the top of this file.
  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onUpdate() {}
  virtual void onFixedUpdate() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onPause(bool) {}
  virtual void onDestroy() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
  bool destroyRequested_ = false;
  bool wantsTrigger_ = false;
  bool wantsTriggerStay_ = false;
};

// ---- templates ----

template <class T>
T* GameObject::getComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (Transform* ch : transform_.children()) {
    if (auto* t = ch->gameObject().getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto* t : getComponents<T>()) out.push_back(t);
  for (Transform* ch : transform_.children()) {
    auto sub = ch->gameObject().getComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (auto* c = t->gameObject().getComponent<T>()) return c;
  }
  return nullptr;
}

template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from eng::Component");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  constexpr bool update = !std::is_same_v<decltype(&T::onUpdate), decltype(&Component::onUpdate)>;
  constexpr bool fixed = !std::is_same_v<decltype(&T::onFixedUpdate), decltype(&Component::onFixedUpdate)>;
  constexpr bool trigger =
      !std::is_same_v<decltype(&T::onTriggerEnter), decltype(&Component::onTriggerEnter)> ||
      !std::is_same_v<decltype(&T::onTriggerStay), decltype(&Component::onTriggerStay)> ||
      !std::is_same_v<decltype(&T::onTriggerExit), decltype(&Component::onTriggerExit)>;
  static_cast<Component*>(raw)->wantsTrigger_ = trigger;
  static_cast<Component*>(raw)->wantsTriggerStay_ =
      !std::is_same_v<decltype(&T::onTriggerStay), decltype(&Component::onTriggerStay)>;
  attach(std::move(c), update, fixed);
  return raw;
}

}  // namespace eng
