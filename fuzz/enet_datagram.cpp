// The room server's look at a raw datagram before ENet reads it: any bytes
// from anybody.
#include <cstddef>
#include <cstdint>

#include "platform/net/protocol/enet_transport.h"
#include "platform/net/protocol/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool checksum : {false, true}) {
    auto look = netproto::lookAtDatagram(data, size, checksum, netproto::kMaxPacketBytes);
    if (look.kind != netproto::DatagramLook::Kind::ForPeer && look.oversizedPacket != 0) __builtin_trap();
  }
  return 0;
}
