// The preferences file is read back from disk, where anything may have
// happened to it: the reader and the encrypted-entry decoder must never crash
// or throw, and what it takes (whole or salvaged) must write and read back to
// the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/store/prefs_file.h"
#include "platform/store/secure_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  static const store::secure::Keys keys = [] {
    store::secure::Keys k;
    store::secure::makeKeys("FuzzKeyTextAbcde", "0123456789abcdef", k);
    return k;
  }();
  // What a damaged file salvages is saved as a whole file that reads back the same.
  store::FileRead read = store::readPrefsFile(text);
  if (read.state != store::FileRead::Unusable) {
    std::string once = store::writePrefsFile(read.entries, read.aside);
    store::FileRead again = store::readPrefsFile(once);
    if (again.state != store::FileRead::Whole || store::writePrefsFile(again.entries, again.aside) != once)
      std::abort();
    store::Entries whole;
    if (store::parsePrefsFile(text, whole) != (read.state == store::FileRead::Whole)) std::abort();
    for (const auto& [key, value] : read.entries) {
      if (auto* s = std::get_if<std::string>(&value)) {
        int i = 0;
        std::string str;
        store::secure::decodeInt(keys, *s, i);
        store::secure::decodeString(keys, *s, str);
      }
    }
  }
  // The raw text as one stored value, too.
  int i = 0;
  std::string str;
  store::secure::decodeInt(keys, text, i);
  store::secure::decodeString(keys, text, str);
  return 0;
}
