// Conversions between the engine's values and the wire protocol's (same
// alternatives, same order).
#pragma once

#include "platform/engine/engine.h"
#include "platform/net/protocol/wire.h"

namespace net::detail {

inline netproto::Vec3f toWire(eng::Vec3 v) {
  return {v.x, v.y, v.z};
}
inline netproto::Quatf toWire(eng::Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline eng::Vec3 fromWire(netproto::Vec3f v) {
  return {v.x, v.y, v.z};
}
// Does not give back the exact components sent when they were not of unit length, since the result
// is rescaled.
inline eng::Quat fromWire(netproto::Quatf q) {
  // Four received floats need not form a unit quaternion, and rounding alone can shift the length,
  // so the rotation is normalized before the engine uses it: (0, 0, 0, 2) becomes (0, 0, 0, 1).
  return eng::Quat(q.x, q.y, q.z, q.w).normalized();
}

// The held type must survive the trip, because Stream::read matches types exactly: an int 3 sent
// as a float would fail read<int>() and end the record.
inline netproto::Value toWire(const eng::Value& v) {
  struct Visitor {
    netproto::Value operator()(std::monostate) const { return std::monostate{}; }
    netproto::Value operator()(bool b) const { return b; }
    netproto::Value operator()(int i) const { return static_cast<int32_t>(i); }
    netproto::Value operator()(float f) const { return f; }
    netproto::Value operator()(double d) const { return d; }
    netproto::Value operator()(const std::string& s) const { return s; }
    netproto::Value operator()(eng::Vec2 p) const { return netproto::Vec2f{p.x, p.y}; }
    netproto::Value operator()(eng::Vec3 p) const { return netproto::Vec3f{p.x, p.y, p.z}; }
  };
  // std::visit needs a result for every alternative, so a type added to eng::Value needs an
  // overload here and its counterpart in fromWire.
  return std::visit(Visitor{}, v);
}

inline eng::Value fromWire(const netproto::Value& v) {
  struct Visitor {
    eng::Value operator()(std::monostate) const { return std::monostate{}; }
    eng::Value operator()(bool b) const { return b; }
    eng::Value operator()(int32_t i) const { return static_cast<int>(i); }
    eng::Value operator()(float f) const { return f; }
    eng::Value operator()(double d) const { return d; }
    eng::Value operator()(const std::string& s) const { return s; }
    eng::Value operator()(netproto::Vec2f p) const { return eng::Vec2(p.x, p.y); }
    eng::Value operator()(netproto::Vec3f p) const { return eng::Vec3(p.x, p.y, p.z); }
  };
  return std::visit(Visitor{}, v);
}

}  // namespace net::detail
