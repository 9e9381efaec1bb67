// The preferences file is read back from disk, where anything may have
// happened to it: the reader and the encrypted-entry decoder must never crash
// or throw, and an accepted file must write and read back to the same entries.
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
  store::Entries entries;
  if (store::parsePrefsFile(text, entries)) {
    std::string once = store::writePrefsFile(entries);
    store::Entries again;
    if (!store::parsePrefsFile(once, again) || store::writePrefsFile(again) != once) std::abort();
    for (const auto& [key, value] : entries) {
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
