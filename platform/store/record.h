// Plain records as JSON text: the form in which the game stores and sends its
// records (a character, the roster's slots).
//
// A record lists its fields once, in declaration order:
//   struct character {
//     int head = 0; float speed = 1.0f; ...
//     static constexpr auto fields = std::make_tuple(record::field("head", &character::head), ...);
//   };
// The writer gives one JSON object with the field names as keys in that order,
// no white space, and floats in their shortest round-trip form (1.0, 4.5, 0.9).
// The reader starts from a default-made record, takes the keys it knows and
// skips the others; a missing key keeps its default. Text that is not a JSON
// object, or a known key holding the wrong type (an int field takes only a JSON
// integer that fits in 32 bits, a float field any finite JSON number, a string
// field a JSON string), makes it fail: it returns false and never throws.
#pragma once

#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

namespace record {

template <class R, class M>
struct Field {
  const char* name;
  M R::*member;
};
template <class R, class M>
constexpr Field<R, M> field(const char* name, M R::*member) {
  return {name, member};
}

// The double whose shortest text is the float's shortest text (0.9f -> 0.9),
// so that a JSON writer prints what the float means, not its binary tail.
double jsonFloat(float f);

namespace detail {
using Json = nlohmann::ordered_json;

inline void put(Json& j, const char* name, int v) {
  j[name] = v;
}
inline void put(Json& j, const char* name, float v) {
  j[name] = jsonFloat(v);
}
inline void put(Json& j, const char* name, const std::string& v) {
  j[name] = v;
}

inline bool take(const Json& v, int& out) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) {
    if (v.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) return false;
  } else if (v.get<long long>() < INT_MIN || v.get<long long>() > INT_MAX) {
    return false;
  }
  out = static_cast<int>(v.get<long long>());
  return true;
}
inline bool take(const Json& v, float& out) {
  if (!v.is_number()) return false;
  float f = static_cast<float>(v.get<double>());
  if (!std::isfinite(f)) return false;
  out = f;
  return true;
}
inline bool take(const Json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}
}  // namespace detail

template <class T>
std::string toJson(const T& r) {
  detail::Json j = detail::Json::object();
  std::apply([&](const auto&... f) { (detail::put(j, f.name, r.*(f.member)), ...); }, T::fields);
  // Bytes that are not UTF-8 cannot stand in JSON text; they become U+FFFD.
  return j.dump(-1, ' ', false, detail::Json::error_handler_t::replace);
}

template <class T>
bool fromJson(std::string_view text, T& out, std::string* why = nullptr) {
  detail::Json j = detail::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    if (why) *why = "not a JSON object";
    return false;
  }
  T r{};
  bool ok = true;
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              if (!ok) return;
              auto it = j.find(f.name);
              if (it == j.end()) return;
              if (!detail::take(*it, r.*(f.member))) {
                ok = false;
                if (why) *why = std::string("field \"") + f.name + "\" has the wrong type";
              }
            }(),
            ...);
      },
      T::fields);
  if (!ok) return false;
  out = std::move(r);
  return true;
}

}  // namespace record
