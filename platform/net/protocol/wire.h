// The wire protocol between the game client and the room server.
//
// Shared by construction: the client layer (platform/net) and the room server
// (server/) both link this library, and it depends on nothing of the engine.
//
// ---------------------------------------------------------------------------
// Wire format, version 2 (kProtocolVersion)
// ---------------------------------------------------------------------------
// Transport: ENet over UDP (or the in-process network of the tests). Channel 0
// is reliable and ordered; channel 1 is unreliable and sequenced (a record older
// than the last one received on the channel is dropped). One transport packet
// carries exactly one message; a packet larger than kMaxPacketBytes is refused.
//
// Every message starts with its type (u8, MessageType). All integers are
// little-endian; floats are IEEE-754 binary32, doubles binary64, and a float or
// double that is not finite is bad input. Field notation:
//   u8 u16 u32 i32   fixed-width integers (i32: two's complement)
//   f32 f64          floating point, finite only
//   str<N>           u16 byte length (at most N), then that many bytes
//   bool             u8, 0 or 1 only
//   value            u8 tag, then the payload:
//                      0 none; 1 bool; 2 i32; 3 f32; 4 f64; 5 str<kMaxStringBytes>;
//                      6 vec2 (f32 x2); 7 vec3 (f32 x3)
//   values<N>        u8 count (at most N), then that many values
//   vec3 quat        f32 x3, f32 x4
//
// Before admission (client -> server; the server's answer is never larger than
// the packet that asked for it, so the server cannot be used to amplify):
//   Ping       f64 clientTime, f64 padding (0)         -> Pong
//   Hello      u16 protocol, str<16> region, str<64> appId, str<32> version
//                                                       -> Welcome or Reject
// Server -> client, before admission:
//   Pong       f64 clientTime, f64 serverTime
//   Welcome    f64 serverTime
//   Reject     i32 cause (32755 app id, 32756 version, 32757 user limit,
//              32754 region, 32752 protocol)
//
// After admission (client -> server):
//   Ping, as above (also keeps the connection alive and syncs network time)
//   SetTimeout     f32 seconds (the silence after which the server drops the client)
//   JoinRandom     (nothing)
//   CreateRoom     str<64> name ("" = the server generates one), options
//   JoinOrCreate   str<64> name (not empty), options
//   JoinRedirected u8 operation (0 random, 1 create, 2 join), str<64> name (not
//                  empty), options: the request a redirect sent here, answered
//                  by this process without another redirect: 0 joins that room
//                  only (open, visible and not full), 1 creates it, 2 joins or
//                  creates it
//   LeaveRoom      (nothing)
//   SetMaster      i32 actor
//   Instantiate    i32 viewId, str<128> path, vec3 position, quat rotation,
//                  u8 group, bool roomObject, values<kMaxDataItems> data
//   Destroy        i32 viewId
//   Rpc            i32 viewId, str<64> method, u8 target (0 all, 1 others),
//                  f64 sentAt, value arg
//   Stream         i32 viewId, f64 sentAt, values<kMaxStreamValues>   (channel 1)
// options: u8 maxPlayers (1..16), bool visible, bool open, bool cleanup
//
// Server -> client, after admission:
//   Pong, as above
//   JoinedRoom     str<64> name, options, i32 localActor, i32 masterActor,
//                  u8 count, i32 actors[count]   (the cached objects follow as
//                  Instantiate messages, in the order they were made)
//   JoinFailed     u8 operation (0 random, 1 create, 2 join), i32 cause
//                  (32758 no such room, 32760 no open room, 32761 not now,
//                  32762 room limit, 32764 closed, 32765 full, 32766 the name
//                  is taken)
//   Redirect       u8 operation, str<64> address ("host:port" of the region's
//                  process that holds or is to hold the room), str<64> name,
//                  options: the client connects there and sends JoinRedirected
//   LeftRoom       (nothing)
//   PlayerJoined   i32 actor
//   PlayerLeft     i32 actor
//   MasterChanged  i32 actor
//   Instantiated   i32 owner (0: the room), i32 sender, then the Instantiate fields
//   Destroyed      i32 viewId, i32 sender (0: the server, cleaning up after a leaver)
//   RpcFrom        i32 sender, then the Rpc fields
//   StreamFrom     i32 sender, then the Stream fields                 (channel 1)
//
// A region may be served by several processes sharing a room directory; a
// room lives in one of them. A process answers a room request for a room that
// another holds (or, for a create, that the least loaded one should hold) with
// Redirect. The client follows at most one redirect per request.
//
// View ids: a client numbers the objects it makes in its own range, actor *
// kViewIdsPerActor + n (1 <= n < kViewIdsPerActor); the server refuses an id
// outside the sender's range or already in use.
// ---------------------------------------------------------------------------
//
// One serialize routine per message serves reading, writing and measuring
// (Reader, Writer, Measurer). Every read checks its range and returns false on
// bad input; nothing here throws on data from the network.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace netproto {

constexpr uint16_t kProtocolVersion = 2;

// ---- limits ----
constexpr size_t kMaxPacketBytes = 256 * 1024;  // also ENet's packet-size limit
constexpr size_t kMaxStringBytes = 64 * 1024;   // a map code is about 25 KB
constexpr size_t kMaxNameBytes = 64;            // room names, method names, app ids
constexpr size_t kMaxPathBytes = 128;           // template paths
constexpr size_t kMaxRegionBytes = 16;
constexpr size_t kMaxVersionBytes = 32;
constexpr size_t kMaxAddressBytes = 64;  // "host:port"
constexpr size_t kMaxDataItems = 16;     // instantiation data values
constexpr size_t kMaxStreamValues = 16;  // values in one stream record
constexpr int kMaxPlayers = 16;
constexpr int kViewIdsPerActor = 100000;
constexpr int kMaxActor = 20000;  // actor * kViewIdsPerActor stays within i32

// ---- cause codes ----
constexpr int kCauseInvalidRegion = 32754;
constexpr int kCauseInvalidAppId = 32755;
constexpr int kCauseInvalidVersion = 32756;
constexpr int kCauseServerFull = 32757;
constexpr int kCauseProtocol = 32752;
constexpr int kCauseGameFull = 32765;
constexpr int kCauseGameClosed = 32764;
constexpr int kCauseGameExists = 32766;
constexpr int kCauseNoMatch = 32760;
constexpr int kCauseNotAllowed = 32761;
constexpr int kCauseGameDoesNotExist = 32758;
constexpr int kCauseRoomLimit = 32762;  // no new room: the region's or the source's rooms are at their limit

enum class Delivery : uint8_t { Reliable = 0, Unreliable = 1 };

struct Vec2f {
  float x = 0, y = 0;
  bool operator==(const Vec2f&) const = default;
};
struct Vec3f {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3f&) const = default;
};
struct Quatf {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const Quatf&) const = default;
};

// The alternatives are in the order of the tags above (and of eng::Value).
using Value = std::variant<std::monostate, bool, int32_t, float, double, std::string, Vec2f, Vec3f>;
using Values = std::vector<Value>;

// ---- streams ----

class Writer {
 public:
  static constexpr bool reading = false;
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  bool u8(uint8_t& v) {
    out_.push_back(v);
    return true;
  }
  bool u16(uint16_t& v) { return raw(&v, 2); }
  bool u32(uint32_t& v) { return raw(&v, 4); }
  bool i32(int32_t& v, int32_t lo, int32_t hi) { return v >= lo && v <= hi && raw(&v, 4); }
  bool f32(float& v) { return std::isfinite(v) && raw(&v, 4); }
  bool f64(double& v) { return std::isfinite(v) && raw(&v, 8); }
  bool str(std::string& s, size_t max) {
    if (s.size() > max || s.size() > 0xFFFF) return false;
    uint16_t n = static_cast<uint16_t>(s.size());
    u16(n);
    out_.insert(out_.end(), s.begin(), s.end());
    return true;
  }

 private:
  bool raw(const void* p, size_t n) {
    // The machines we build for are little-endian; the static_assert in wire.cpp holds us to it.
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
    return true;
  }
  std::vector<uint8_t>& out_;
};

class Reader {
 public:
  static constexpr bool reading = true;
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool u8(uint8_t& v) { return raw(&v, 1); }
  bool u16(uint16_t& v) { return raw(&v, 2); }
  bool u32(uint32_t& v) { return raw(&v, 4); }
  bool i32(int32_t& v, int32_t lo, int32_t hi) { return raw(&v, 4) && v >= lo && v <= hi; }
  bool f32(float& v) { return raw(&v, 4) && std::isfinite(v); }
  bool f64(double& v) { return raw(&v, 8) && std::isfinite(v); }
  bool str(std::string& s, size_t max) {
    uint16_t n = 0;
    if (!u16(n) || n > max || static_cast<size_t>(end_ - p_) < n) return false;
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }
  bool atEnd() const { return p_ == end_; }

 private:
  bool raw(void* v, size_t n) {
    if (static_cast<size_t>(end_ - p_) < n) return false;
    std::memcpy(v, p_, n);
    p_ += n;
    return true;
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

class Measurer {
 public:
  static constexpr bool reading = false;
  bool u8(uint8_t&) { return add(1); }
  bool u16(uint16_t&) { return add(2); }
  bool u32(uint32_t&) { return add(4); }
  bool i32(int32_t& v, int32_t lo, int32_t hi) { return v >= lo && v <= hi && add(4); }
  bool f32(float& v) { return std::isfinite(v) && add(4); }
  bool f64(double& v) { return std::isfinite(v) && add(8); }
  bool str(std::string& s, size_t max) { return s.size() <= max && s.size() <= 0xFFFF && add(2 + s.size()); }
  size_t bytes() const { return bytes_; }

 private:
  bool add(size_t n) {
    bytes_ += n;
    return true;
  }
  size_t bytes_ = 0;
};

// ---- field helpers ----

template <class S>
bool serializeBool(S& s, bool& b) {
  uint8_t v = b ? 1 : 0;
  if (!s.u8(v) || v > 1) return false;
  if constexpr (S::reading) b = v == 1;
  return true;
}

template <class S>
bool serializeVec3(S& s, Vec3f& v) {
  return s.f32(v.x) && s.f32(v.y) && s.f32(v.z);
}

template <class S>
bool serializeQuat(S& s, Quatf& q) {
  return s.f32(q.x) && s.f32(q.y) && s.f32(q.z) && s.f32(q.w);
}

// One alternative of a Value: read into a fresh T that then becomes the
// value, or written from the value as it stands.
template <class T, class S, class F>
bool serializeAlternative(S&, Value& v, F&& field) {
  if constexpr (S::reading) {
    T x{};
    if (!field(x)) return false;
    v = std::move(x);
    return true;
  } else {
    return field(std::get<T>(v));
  }
}

template <class S>
bool serializeValue(S& s, Value& v) {
  uint8_t tag = static_cast<uint8_t>(v.index());
  if (!s.u8(tag) || tag >= std::variant_size_v<Value>) return false;
  switch (tag) {
    case 0:
      if constexpr (S::reading) v = std::monostate{};
      return true;
    case 1:
      return serializeAlternative<bool>(s, v, [&](bool& b) { return serializeBool(s, b); });
    case 2:
      return serializeAlternative<int32_t>(s, v, [&](int32_t& i) { return s.i32(i, INT32_MIN, INT32_MAX); });
    case 3:
      return serializeAlternative<float>(s, v, [&](float& f) { return s.f32(f); });
    case 4:
      return serializeAlternative<double>(s, v, [&](double& d) { return s.f64(d); });
    case 5:
      return serializeAlternative<std::string>(s, v,
                                               [&](std::string& str) { return s.str(str, kMaxStringBytes); });
    case 6:
      return serializeAlternative<Vec2f>(s, v, [&](Vec2f& p) { return s.f32(p.x) && s.f32(p.y); });
    case 7:
      return serializeAlternative<Vec3f>(s, v, [&](Vec3f& p) { return serializeVec3(s, p); });
  }
  return false;
}

// A list of at most `max` entries (below 256): a one-byte count, then the entries.
template <class S, class T, class F>
bool serializeList(S& s, std::vector<T>& list, size_t max, F&& entry) {
  if (list.size() > max) return false;
  uint8_t n = static_cast<uint8_t>(list.size());
  if (!s.u8(n) || n > max) return false;
  if constexpr (S::reading) list.resize(n);
  for (auto& e : list)
    if (!entry(e)) return false;
  return true;
}

template <class S>
bool serializeValues(S& s, Values& list, size_t max) {
  return serializeList(s, list, max, [&](Value& v) { return serializeValue(s, v); });
}

// ---- messages ----

enum class MessageType : uint8_t {
  Ping = 1,
  Pong,
  Hello,
  Welcome,
  Reject,
  SetTimeout,
  JoinRandom,
  CreateRoom,
  JoinOrCreate,
  LeaveRoom,
  SetMaster,
  Instantiate,
  Destroy,
  Rpc,
  Stream,
  JoinedRoom,
  JoinFailed,
  LeftRoom,
  PlayerJoined,
  PlayerLeft,
  MasterChanged,
  Instantiated,
  Destroyed,
  RpcFrom,
  StreamFrom,
  Redirect,
  JoinRedirected,
};

struct RoomOptionsMsg {
  uint8_t maxPlayers = kMaxPlayers;
  bool visible = true;
  bool open = true;
  bool cleanup = true;
};
template <class S>
bool serialize(S& s, RoomOptionsMsg& o) {
  return s.u8(o.maxPlayers) && o.maxPlayers >= 1 && o.maxPlayers <= kMaxPlayers &&
         serializeBool(s, o.visible) && serializeBool(s, o.open) && serializeBool(s, o.cleanup);
}

struct Ping {
  static constexpr MessageType type = MessageType::Ping;
  double clientTime = 0;
  double padding = 0;  // makes the request as large as its answer
};
template <class S>
bool serialize(S& s, Ping& m) {
  return s.f64(m.clientTime) && s.f64(m.padding) && m.padding == 0;
}

struct Pong {
  static constexpr MessageType type = MessageType::Pong;
  double clientTime = 0;
  double serverTime = 0;
};
template <class S>
bool serialize(S& s, Pong& m) {
  return s.f64(m.clientTime) && s.f64(m.serverTime);
}

struct Hello {
  static constexpr MessageType type = MessageType::Hello;
  uint16_t protocol = kProtocolVersion;
  std::string region, appId, version;
};
template <class S>
bool serialize(S& s, Hello& m) {
  return s.u16(m.protocol) && s.str(m.region, kMaxRegionBytes) && s.str(m.appId, kMaxNameBytes) &&
         s.str(m.version, kMaxVersionBytes);
}

struct Welcome {
  static constexpr MessageType type = MessageType::Welcome;
  double serverTime = 0;
};
template <class S>
bool serialize(S& s, Welcome& m) {
  return s.f64(m.serverTime);
}

struct Reject {
  static constexpr MessageType type = MessageType::Reject;
  int32_t cause = 0;
};
template <class S>
bool serialize(S& s, Reject& m) {
  return s.i32(m.cause, INT32_MIN, INT32_MAX);
}

struct SetTimeout {
  static constexpr MessageType type = MessageType::SetTimeout;
  float seconds = 60;
};
template <class S>
bool serialize(S& s, SetTimeout& m) {
  return s.f32(m.seconds) && m.seconds >= 0 && m.seconds <= 86400;
}

struct JoinRandom {
  static constexpr MessageType type = MessageType::JoinRandom;
};
template <class S>
bool serialize(S&, JoinRandom&) {
  return true;
}

struct CreateRoom {
  static constexpr MessageType type = MessageType::CreateRoom;
  std::string name;
  RoomOptionsMsg options;
};
template <class S>
bool serialize(S& s, CreateRoom& m) {
  return s.str(m.name, kMaxNameBytes) && serialize(s, m.options);
}

struct JoinOrCreate {
  static constexpr MessageType type = MessageType::JoinOrCreate;
  std::string name;
  RoomOptionsMsg options;
};
template <class S>
bool serialize(S& s, JoinOrCreate& m) {
  return s.str(m.name, kMaxNameBytes) && !m.name.empty() && serialize(s, m.options);
}

// The operations of JoinFailed, Redirect and JoinRedirected.
enum class RoomOp : uint8_t { Random = 0, Create = 1, Join = 2 };

struct JoinRedirected {
  static constexpr MessageType type = MessageType::JoinRedirected;
  uint8_t operation = 0;
  std::string name;
  RoomOptionsMsg options;
};
template <class S>
bool serialize(S& s, JoinRedirected& m) {
  return s.u8(m.operation) && m.operation <= 2 && s.str(m.name, kMaxNameBytes) && !m.name.empty() &&
         serialize(s, m.options);
}

struct Redirect {
  static constexpr MessageType type = MessageType::Redirect;
  uint8_t operation = 0;
  std::string address;
  std::string name;
  RoomOptionsMsg options;
};
template <class S>
bool serialize(S& s, Redirect& m) {
  return s.u8(m.operation) && m.operation <= 2 && s.str(m.address, kMaxAddressBytes) && !m.address.empty() &&
         s.str(m.name, kMaxNameBytes) && !m.name.empty() && serialize(s, m.options);
}

struct LeaveRoom {
  static constexpr MessageType type = MessageType::LeaveRoom;
};
template <class S>
bool serialize(S&, LeaveRoom&) {
  return true;
}

struct SetMaster {
  static constexpr MessageType type = MessageType::SetMaster;
  int32_t actor = 0;
};
template <class S>
bool serialize(S& s, SetMaster& m) {
  return s.i32(m.actor, 1, kMaxActor);
}

struct InstantiateFields {
  int32_t viewId = 0;
  std::string path;
  Vec3f position;
  Quatf rotation;
  uint8_t group = 0;
  bool roomObject = false;
  Values data;
};
template <class S>
bool serialize(S& s, InstantiateFields& m) {
  return s.i32(m.viewId, 1, INT32_MAX) && s.str(m.path, kMaxPathBytes) && !m.path.empty() &&
         serializeVec3(s, m.position) && serializeQuat(s, m.rotation) && s.u8(m.group) &&
         serializeBool(s, m.roomObject) && serializeValues(s, m.data, kMaxDataItems);
}

struct Instantiate {
  static constexpr MessageType type = MessageType::Instantiate;
  InstantiateFields f;
};
template <class S>
bool serialize(S& s, Instantiate& m) {
  return serialize(s, m.f);
}

struct Instantiated {
  static constexpr MessageType type = MessageType::Instantiated;
  int32_t owner = 0;
  int32_t sender = 0;
  InstantiateFields f;
};
template <class S>
bool serialize(S& s, Instantiated& m) {
  return s.i32(m.owner, 0, kMaxActor) && s.i32(m.sender, 1, kMaxActor) && serialize(s, m.f);
}

struct Destroy {
  static constexpr MessageType type = MessageType::Destroy;
  int32_t viewId = 0;
};
template <class S>
bool serialize(S& s, Destroy& m) {
  return s.i32(m.viewId, 1, INT32_MAX);
}

struct Destroyed {
  static constexpr MessageType type = MessageType::Destroyed;
  int32_t viewId = 0;
  int32_t sender = 0;  // 0: the server (a leaving player's clean-up)
};
template <class S>
bool serialize(S& s, Destroyed& m) {
  return s.i32(m.viewId, 1, INT32_MAX) && s.i32(m.sender, 0, kMaxActor);
}

struct RpcFields {
  int32_t viewId = 0;
  std::string method;
  uint8_t target = 0;  // 0 all, 1 others
  double sentAt = 0;
  Value arg;
};
template <class S>
bool serialize(S& s, RpcFields& m) {
  return s.i32(m.viewId, 1, INT32_MAX) && s.str(m.method, kMaxNameBytes) && !m.method.empty() &&
         s.u8(m.target) && m.target <= 1 && s.f64(m.sentAt) && serializeValue(s, m.arg);
}

struct Rpc {
  static constexpr MessageType type = MessageType::Rpc;
  RpcFields f;
};
template <class S>
bool serialize(S& s, Rpc& m) {
  return serialize(s, m.f);
}

struct RpcFrom {
  static constexpr MessageType type = MessageType::RpcFrom;
  int32_t sender = 0;
  RpcFields f;
};
template <class S>
bool serialize(S& s, RpcFrom& m) {
  return s.i32(m.sender, 1, kMaxActor) && serialize(s, m.f);
}

struct StreamFields {
  int32_t viewId = 0;
  double sentAt = 0;
  Values values;
};
template <class S>
bool serialize(S& s, StreamFields& m) {
  return s.i32(m.viewId, 1, INT32_MAX) && s.f64(m.sentAt) && serializeValues(s, m.values, kMaxStreamValues);
}

struct Stream {
  static constexpr MessageType type = MessageType::Stream;
  StreamFields f;
};
template <class S>
bool serialize(S& s, Stream& m) {
  return serialize(s, m.f);
}

struct StreamFrom {
  static constexpr MessageType type = MessageType::StreamFrom;
  int32_t sender = 0;
  StreamFields f;
};
template <class S>
bool serialize(S& s, StreamFrom& m) {
  return s.i32(m.sender, 1, kMaxActor) && serialize(s, m.f);
}

struct JoinedRoom {
  static constexpr MessageType type = MessageType::JoinedRoom;
  std::string name;
  RoomOptionsMsg options;
  int32_t localActor = 0;
  int32_t masterActor = 0;
  std::vector<int32_t> actors;
};
template <class S>
bool serialize(S& s, JoinedRoom& m) {
  if (!s.str(m.name, kMaxNameBytes) || !serialize(s, m.options) || !s.i32(m.localActor, 1, kMaxActor) ||
      !s.i32(m.masterActor, 0, kMaxActor))
    return false;
  return serializeList(s, m.actors, kMaxPlayers, [&](int32_t& a) { return s.i32(a, 1, kMaxActor); });
}

struct JoinFailed {
  static constexpr MessageType type = MessageType::JoinFailed;
  uint8_t operation = 0;  // 0 random, 1 create, 2 join
  int32_t cause = 0;
};
template <class S>
bool serialize(S& s, JoinFailed& m) {
  return s.u8(m.operation) && m.operation <= 2 && s.i32(m.cause, INT32_MIN, INT32_MAX);
}

struct LeftRoom {
  static constexpr MessageType type = MessageType::LeftRoom;
};
template <class S>
bool serialize(S&, LeftRoom&) {
  return true;
}

struct PlayerJoined {
  static constexpr MessageType type = MessageType::PlayerJoined;
  int32_t actor = 0;
};
template <class S>
bool serialize(S& s, PlayerJoined& m) {
  return s.i32(m.actor, 1, kMaxActor);
}

struct PlayerLeft {
  static constexpr MessageType type = MessageType::PlayerLeft;
  int32_t actor = 0;
};
template <class S>
bool serialize(S& s, PlayerLeft& m) {
  return s.i32(m.actor, 1, kMaxActor);
}

struct MasterChanged {
  static constexpr MessageType type = MessageType::MasterChanged;
  int32_t actor = 0;
};
template <class S>
bool serialize(S& s, MasterChanged& m) {
  return s.i32(m.actor, 1, kMaxActor);
}

using Message = std::variant<Ping, Pong, Hello, Welcome, Reject, SetTimeout, JoinRandom, CreateRoom,
                             JoinOrCreate, LeaveRoom, SetMaster, Instantiate, Destroy, Rpc, Stream,
                             JoinedRoom, JoinFailed, LeftRoom, PlayerJoined, PlayerLeft, MasterChanged,
                             Instantiated, Destroyed, RpcFrom, StreamFrom, Redirect, JoinRedirected>;

// Writes one message as a packet; false (and out unchanged) when a field is out of range.
// (The serialize routines take their message by reference for reading; a
// Writer or a Measurer only reads it, so a const message is safe to pass.)
template <class M>
bool encode(const M& msg, std::vector<uint8_t>& out) {
  std::vector<uint8_t> buf;
  Writer w(buf);
  uint8_t t = static_cast<uint8_t>(M::type);
  if (!w.u8(t) || !serialize(w, const_cast<M&>(msg)) || buf.size() > kMaxPacketBytes) return false;
  out = std::move(buf);
  return true;
}
bool encode(const Message& msg, std::vector<uint8_t>& out);

// The packet size of a message, or nullopt when it cannot be written.
template <class M>
std::optional<size_t> measure(const M& msg) {
  Measurer m;
  uint8_t t = static_cast<uint8_t>(M::type);
  if (!m.u8(t) || !serialize(m, const_cast<M&>(msg))) return std::nullopt;
  return m.bytes();
}

// Reads one packet. False on any bad input: unknown type, a field out of range,
// a short packet or bytes left over.
bool decode(const uint8_t* data, size_t size, Message& out);

const char* messageName(MessageType t);

}  // namespace netproto
