/*
 * Turns values and their type tags into text. toString hands the variant to a visitor that has an
 * overload for each alternative, so a type added to Value needs one here and a case in typeName.
 */
#include "platform/engine/value.h"

#include "platform/engine/world.h"

namespace eng {

const char* typeName(ValueType t) {
  switch (t) {
    case ValueType::None:
      return "none";
    case ValueType::Bool:
      return "bool";
    case ValueType::Int:
      return "int";
    case ValueType::Float:
      return "float";
    case ValueType::Double:
      return "double";
    case ValueType::String:
      return "string";
    case ValueType::Vec2:
      return "vector2";
    case ValueType::Vec3:
      return "vector3";
  }
  // Reached only by a number cast to ValueType that matches no enumerator.
  return "?";
}

std::string toString(const Value& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "none"; }
    // Lower case, unlike detail::appendText, which writes True and False.
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return cat(f); }
    std::string operator()(double d) const { return cat(d); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(Vec2 p) const { return cat("(", p.x, ", ", p.y, ")"); }
    std::string operator()(Vec3 p) const { return cat(p); }
  };
  return std::visit(Visitor{}, v);
}

}  // namespace eng
