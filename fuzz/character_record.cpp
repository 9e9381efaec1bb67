// Character records and roster slots arrive from other clients (spawn data)
// and from the store: the reader must never crash or throw, and what it
// accepts must write and read back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lobby/character.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  character c;
  if (character::fromJson(text, c)) {
    std::string once = c.toJson();
    character again;
    if (!character::fromJson(once, again) || again.toJson() != once) std::abort();
  }
  CharSlots slots;
  if (CharSlots::fromJson(text, slots)) {
    std::string once = slots.toJson();
    CharSlots again;
    if (!CharSlots::fromJson(once, again) || again.toJson() != once) std::abort();
    for (int i = 1; i <= CharSlots::kSlots; ++i) {
      character inner;
      character::fromJson(*slots.slot(i), inner);
    }
  }
  return 0;
}
