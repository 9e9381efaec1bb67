// Label texts carry other players' names and lines: colour markup, placeholders
// and character counts must hold up on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto runs = ui::parseMarkup(text);
  std::string joined;
  for (const auto& r : runs) {
    if (r.text.empty()) std::abort();  // empty runs are left out
    joined += r.text;
  }
  if (joined != ui::stripMarkup(text) || joined.size() > text.size()) std::abort();

  size_t n = ui::charCount(text);
  if (n > text.size() || (size > 0 && n == 0)) std::abort();
  for (size_t k : {size_t{0}, size_t{1}, n / 2, n, n + 3}) {
    auto head = ui::firstChars(text, k);
    if (ui::charCount(head) != std::min(k, n) || text.substr(0, head.size()) != head) std::abort();
  }
  if (n > 0 && ui::charCount(ui::dropLastChar(text)) != n - 1) std::abort();

  // The first half is a pattern, the rest its arguments split at '|'.
  std::string_view pattern = text.substr(0, size / 2);
  std::vector<std::string> args;
  std::string_view rest = text.substr(size / 2);
  for (size_t at; (at = rest.find('|')) != std::string_view::npos; rest.remove_prefix(at + 1))
    args.emplace_back(rest.substr(0, at));
  args.emplace_back(rest);
  size_t total = pattern.size();
  for (const auto& a : args) total += a.size();
  // Each placeholder is at least three bytes and is replaced by one argument.
  if (ui::format(pattern, args).size() > pattern.size() + (pattern.size() / 3 + 1) * total) std::abort();
  return 0;
}
