// Texts of the widget layer: colour markup, placeholders, UTF-8 character counts.
#include <cstdint>

#include "platform/ui/ui.h"

namespace ui {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A colour tag "[rrggbb]" starting at text[i]; the colour goes to rgb.
bool tagAt(std::string_view text, size_t i, uint32_t& rgb) {
  if (i + 8 > text.size() || text[i] != '[' || text[i + 7] != ']') return false;
  uint32_t v = 0;
  for (size_t k = 1; k <= 6; ++k) {
    int d = hexDigit(text[i + k]);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  rgb = v;
  return true;
}

// Length in bytes of the character starting at s[i]: the lead byte's length when
// the continuation bytes are all there, else 1 (a malformed byte is one character).
size_t charLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

std::vector<TextRun> parseMarkup(std::string_view text, eng::Color base) {
  std::vector<TextRun> runs;
  eng::Color colour = base;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) runs.push_back({std::move(current), colour});
    current.clear();
  };
  for (size_t i = 0; i < text.size();) {
    uint32_t rgb = 0;
    if (tagAt(text, i, rgb)) {
      flush();
      colour = eng::Color::hex(rgb, base.a);
      i += 8;
    } else {
      current += text[i++];
    }
  }
  flush();
  return runs;
}

std::string stripMarkup(std::string_view text) {
  std::string out;
  for (const auto& r : parseMarkup(text)) out += r.text;
  return out;
}

std::string escapeMarkup(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '[')
      c = '(';
    else if (c == ']')
      c = ')';
  }
  return out;
}

std::string format(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '{') {
      size_t j = i + 1;
      size_t index = 0;
      bool digits = false;
      // Indices beyond the argument count never match, so stop counting early
      // rather than overflow on a long run of digits.
      while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && j - i <= 6) {
        index = index * 10 + static_cast<size_t>(pattern[j] - '0');
        digits = true;
        ++j;
      }
      if (digits && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
        out += args[index];
        i = j + 1;
        continue;
      }
    }
    out += pattern[i++];
  }
  return out;
}

size_t charCount(std::string_view utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size(); i += charLength(utf8, i)) ++n;
  return n;
}

std::string_view firstChars(std::string_view utf8, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < utf8.size(); ++k) i += charLength(utf8, i);
  return utf8.substr(0, i);
}

std::string_view dropLastChar(std::string_view utf8) {
  size_t i = 0, last = 0;
  while (i < utf8.size()) {
    last = i;
    i += charLength(utf8, i);
  }
  return utf8.substr(0, last);
}

std::vector<TextRun> Label::runs() const {
  auto out = parseMarkup(text_, color);
  if (singleLine) {
    for (auto& r : out) {
      std::string flat;
      for (size_t i = 0; i < r.text.size(); ++i) {
        char c = r.text[i];
        if (c == '\r' && i + 1 < r.text.size() && r.text[i + 1] == '\n') continue;
        flat += (c == '\n' || c == '\r') ? ' ' : c;
      }
      r.text = std::move(flat);
    }
  }
  return out;
}

}  // namespace ui
