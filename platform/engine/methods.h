// Methods addressed by name: delayed and repeating calls, routines started by
// name, remote calls and UI handlers all find their target through a component's
// method table. Tables are per class, so two classes may share a method name.
//
//   class Object_Fence : public eng::Component {
//    public:
//     void CountdownTick();
//     void AlertStart();
//     ENG_METHODS(Object_Fence, ENG_METHOD(CountdownTick), ENG_METHOD(AlertStart))
//   };
//
// Supported signatures: void(), void(T) with T one of bool, int, float, double,
// std::string (by value or const&), Vec2, Vec3; and Routine() for routines.
//
// A class that adds methods to those of a base class that has its own table:
//     ENG_METHODS_EXTENDING(Object_Fire, WorldObject, ENG_METHOD(HittingPlayer2))
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/routine.h"
#include "platform/engine/value.h"

namespace eng {

class Component;

struct Method {
  ValueType arg = ValueType::None;  // the one argument's type, None for none
  bool isRoutine = false;
  std::function<void(Component&, const Value&)> call;  // plain methods
  std::function<Routine(Component&)> start;            // routines
};

class MethodTable {
 public:
  struct Entry {
    std::string name;
    Method method;
  };
  MethodTable(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) methods_.emplace(e.name, e.method);
  }
  // A table whose names not found here are looked up in base (may be null).
  MethodTable(const MethodTable* base, std::initializer_list<Entry> entries) : base_(base) {
    for (const auto& e : entries) methods_.emplace(e.name, e.method);
  }
  const Method* find(std::string_view name) const {
    auto it = methods_.find(std::string(name));
    if (it != methods_.end()) return &it->second;
    return base_ ? base_->find(name) : nullptr;
  }
  size_t size() const { return methods_.size(); }

  template <class Self, class C>
  static Entry bind(const char* name, void (C::*f)()) {
    return {name,
            {ValueType::None, false, [f](Component& c, const Value&) { (static_cast<Self&>(c).*f)(); }, {}}};
  }
  template <class Self, class C>
  static Entry bind(const char* name, Routine (C::*f)()) {
    return {name, {ValueType::None, true, {}, [f](Component& c) { return (static_cast<Self&>(c).*f)(); }}};
  }
  template <class Self, class C, class A>
  static Entry bind(const char* name, void (C::*f)(A)) {
    using T = std::remove_cvref_t<A>;
    return {name,
            {typeFor<T>(),
             false,
             [f](Component& c, const Value& v) { (static_cast<Self&>(c).*f)(std::get<T>(v)); },
             {}}};
  }

 private:
  template <class T>
  static constexpr ValueType typeFor() {
    if constexpr (std::is_same_v<T, bool>)
      return ValueType::Bool;
    else if constexpr (std::is_same_v<T, int>)
      return ValueType::Int;
    else if constexpr (std::is_same_v<T, float>)
      return ValueType::Float;
    else if constexpr (std::is_same_v<T, double>)
      return ValueType::Double;
    else if constexpr (std::is_same_v<T, std::string>)
      return ValueType::String;
    else if constexpr (std::is_same_v<T, Vec2>)
      return ValueType::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>)
      return ValueType::Vec3;
    else
      static_assert(sizeof(T) == 0, "unsupported argument type for a method called by name");
  }

  std::unordered_map<std::string, Method> methods_;
  const MethodTable* base_ = nullptr;
};

}  // namespace eng

#define ENG_METHOD(name) ::eng::MethodTable::bind<Self>(#name, &Self::name)
#define ENG_METHODS(Class, ...)                         \
  const ::eng::MethodTable* methods() const override {  \
    using Self = Class;                                 \
    static const ::eng::MethodTable table{__VA_ARGS__}; \
    return &table;                                      \
  }
#define ENG_METHODS_EXTENDING(Class, Base, ...)                                  \
  const ::eng::MethodTable* methods() const override {                           \
    using Self = Class;                                                          \
    static const ::eng::MethodTable table{this->Base::methods(), {__VA_ARGS__}}; \
    return &table;                                                               \
  }
