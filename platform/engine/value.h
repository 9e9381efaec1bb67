// The one value type of calls by name, remote-call arguments and network spawn data.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/engine/math.h"

namespace eng {

enum class ValueType { None, Bool, Int, Float, Double, String, Vec2, Vec3 };

using Value = std::variant<std::monostate, bool, int, float, double, std::string, Vec2, Vec3>;
using ValueList = std::vector<Value>;

inline ValueType typeOf(const Value& v) {
  return static_cast<ValueType>(v.index());
}
const char* typeName(ValueType t);

// Typed access that never throws: null when the value holds another type.
template <class T>
const T* as(const Value& v) {
  return std::get_if<T>(&v);
}
// Item i of a list, typed; null when missing or of another type.
template <class T>
const T* item(const ValueList& list, size_t i) {
  return i < list.size() ? std::get_if<T>(&list[i]) : nullptr;
}

// Text form for logs and tests.
std::string toString(const Value& v);

}  // namespace eng
