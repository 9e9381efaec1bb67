/*
 * Converts between packets and Message values when the message type is known only at run time.
 * Decoding takes the leading type byte, finds the alternative of Message that carries it and lets
 * that message's serialize routine read the rest. Encoding visits the variant and passes the held
 * message to the header's template.
 */
#include "platform/net/protocol/wire.h"

#include <bit>

namespace netproto {

// Reader and Writer copy numbers without swapping bytes: a big-endian host would send the u16 2 as
// 00 02 instead of 02 00.
static_assert(std::endian::native == std::endian::little,
              "the wire format is written as the host's little-endian bytes");

namespace {

// Tries the alternatives in turn by their own type constant, so a type missing from Message is
// refused even if the enum has it.
template <size_t I = 0>
bool decodeAs(uint8_t type, Reader& r, Message& out) {
  if constexpr (I == std::variant_size_v<Message>) {
    return false;
  } else {
    using M = std::variant_alternative_t<I, Message>;
    if (static_cast<uint8_t>(M::type) != type) return decodeAs<I + 1>(type, r, out);
    // Filled apart from out, which therefore keeps its old value when a read fails.
    M m{};
    if (!serialize(r, m) || !r.atEnd()) return false;
    out = std::move(m);
    return true;
  }
}

}  // namespace

bool encode(const Message& msg, std::vector<uint8_t>& out) {
  // The lambda receives a concrete message type, so overload resolution picks the template and
  // this function does not call itself.
  return std::visit([&](const auto& m) { return encode(m, out); }, msg);
}

bool decode(const uint8_t* data, size_t size, Message& out) {
  if (!data || size == 0 || size > kMaxPacketBytes) return false;
  Reader r(data, size);
  uint8_t type = 0;
  if (!r.u8(type)) return false;
  return decodeAs(type, r, out);
}

const char* messageName(MessageType t) {
  switch (t) {
    case MessageType::Ping:
      return "Ping";
    case MessageType::Pong:
      return "Pong";
    case MessageType::Hello:
      return "Hello";
    case MessageType::Welcome:
      return "Welcome";
    case MessageType::Reject:
      return "Reject";
    case MessageType::SetTimeout:
      return "SetTimeout";
    case MessageType::JoinRandom:
      return "JoinRandom";
    case MessageType::CreateRoom:
      return "CreateRoom";
    case MessageType::JoinOrCreate:
      return "JoinOrCreate";
    case MessageType::LeaveRoom:
      return "LeaveRoom";
    case MessageType::SetMaster:
      return "SetMaster";
    case MessageType::Instantiate:
      return "Instantiate";
    case MessageType::Destroy:
      return "Destroy";
    case MessageType::Rpc:
      return "Rpc";
    case MessageType::Stream:
      return "Stream";
    case MessageType::JoinedRoom:
      return "JoinedRoom";
    case MessageType::JoinFailed:
      return "JoinFailed";
    case MessageType::LeftRoom:
      return "LeftRoom";
    case MessageType::PlayerJoined:
      return "PlayerJoined";
    case MessageType::PlayerLeft:
      return "PlayerLeft";
    case MessageType::MasterChanged:
      return "MasterChanged";
    case MessageType::Instantiated:
      return "Instantiated";
    case MessageType::Destroyed:
      return "Destroyed";
    case MessageType::RpcFrom:
      return "RpcFrom";
    case MessageType::StreamFrom:
      return "StreamFrom";
    case MessageType::Redirect:
      return "Redirect";
    case MessageType::JoinRedirected:
      return "JoinRedirected";
  }
  // Reached by a value cast from a byte outside the enum, such as 0 or 28.
  return "unknown";
}

}  // namespace netproto
