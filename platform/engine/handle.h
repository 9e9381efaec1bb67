// Handles to scene objects and components.
//
// Every engine object carries a life token. A Ref<T> keeps a weak hold on it and
// reads as null once the object is destroyed, so game code asks "does it still
// exist" through the handle and never keeps raw pointers across frames.
// Calling through a null handle throws NullHandle; the engine catches it at the
// callback boundary, logs it and goes on with the next callback.
#pragma once

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace eng {

struct NullHandle : std::runtime_error {
  NullHandle() : std::runtime_error("use of a destroyed or unset object") {}
};

// Base of everything a Ref can point at.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  std::weak_ptr<const int> lifeToken() const { return life_; }

 protected:
  // Makes every handle to this object read as null from now on.
  void expireHandles() { life_.reset(); }

 private:
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Object*>(p)->lifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  // The object, or null once it is gone.
  T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = get();
    if (!p) throw NullHandle();
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const int> life_;
};

// True when the handle refers to an object that still exists.
template <class T>
bool alive(const Ref<T>& r) {
  return r.get() != nullptr;
}

}  // namespace eng
