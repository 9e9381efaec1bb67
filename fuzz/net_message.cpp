// Fuzzes the wire protocol's decoder: any bytes either fail to decode or decode
// to a message that writes back to exactly the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net/protocol/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  netproto::Message m;
  if (!netproto::decode(data, size, m)) return 0;
  std::vector<uint8_t> out;
  if (!netproto::encode(m, out)) __builtin_trap();
  if (out.size() != size || !std::equal(out.begin(), out.end(), data)) __builtin_trap();
  return 0;
}
