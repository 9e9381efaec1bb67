#include "app/client/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

namespace client {

namespace {

// Debian's places for the three faces, in order of preference.
const char* const kLatinFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};
const char* const kCjkFiles[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc",
    "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc",
};
const char* const kThaiFiles[] = {
    "/usr/share/fonts/truetype/tlwg/Loma.ttf",
    "/usr/share/fonts/truetype/tlwg/Garuda.ttf",
    "/usr/share/fonts/truetype/tlwg/Waree.ttf",
    "/usr/share/fonts/opentype/tlwg/Loma.otf",
};

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

template <size_t N>
std::string firstReadable(const std::string& wanted, const char* const (&candidates)[N],
                          std::vector<uint8_t>& data) {
  if (!wanted.empty()) return readFile(wanted, data) ? wanted : std::string();
  for (const char* c : candidates)
    if (readFile(c, data)) return c;
  return {};
}

// A code point that a break may follow when no space is near.
bool breaksAnywhere(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x0E00 && cp <= 0x0E7F) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Thai marks that sit on the character before them: never break before one.
bool isThaiMark(char32_t cp) {
  return cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
}

}  // namespace

char32_t nextCodePoint(std::string_view s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra == 0) {
    ++i;
    return c;
  }
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      i += k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

int faceOfCodePoint(char32_t cp) {
  if (cp >= 0x0E00 && cp <= 0x0E7F) return static_cast<int>(Face::Thai);
  if ((cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xA960 && cp <= 0xA97F) ||
      (cp >= 0xAC00 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
      (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF))
    return static_cast<int>(Face::Cjk);
  // Spaces, digits and ASCII punctuation read the same in every face.
  if (cp < 0x80 && !((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))) return -1;
  return static_cast<int>(Face::Latin);
}

std::vector<FaceRun> splitByFace(std::string_view s) {
  std::vector<FaceRun> runs;
  int current = -1;
  std::string pending;  // common characters not yet given to a run
  size_t i = 0;
  while (i < s.size()) {
    size_t start = i;
    char32_t cp = nextCodePoint(s, i);
    int f = faceOfCodePoint(cp);
    std::string_view bytes = s.substr(start, i - start);
    if (f < 0) {
      if (current < 0)
        pending.append(bytes);
      else
        runs.back().text.append(bytes);
      continue;
    }
    if (f != current) {
      runs.push_back({static_cast<Face>(f), std::move(pending)});
      pending.clear();
      current = f;
    }
    runs.back().text.append(bytes);
  }
  if (!pending.empty()) runs.push_back({Face::Latin, std::move(pending)});
  return runs;
}

Fonts::Fonts() = default;

Fonts::~Fonts() {
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

bool Fonts::open(const FontPaths& paths) {
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      eng::logError(eng::cat("text: SDL_ttf did not start: ", TTF_GetError()));
      return false;
    }
    ttfStarted_ = true;
  }
  paths_[0] = firstReadable(paths.latin, kLatinFiles, data_[0]);
  paths_[1] = firstReadable(paths.cjk, kCjkFiles, data_[1]);
  paths_[2] = firstReadable(paths.thai, kThaiFiles, data_[2]);
  const char* names[] = {"Latin", "CJK", "Thai"};
  for (int f = 0; f < kFaceCount; ++f) {
    hasFace_[f] = !paths_[f].empty();
    if (!hasFace_[f]) eng::logWarning(eng::cat("text: no ", names[f], " font found; another face stands in"));
  }
  open_ = hasFace_[0] || hasFace_[1] || hasFace_[2];
  return open_;
}

TTF_Font* Fonts::font(Face face, int px) {
  int f = static_cast<int>(face);
  if (!hasFace_[f]) {
    // The first face that exists draws in its place.
    for (int g = 0; g < kFaceCount; ++g)
      if (hasFace_[g]) {
        f = g;
        break;
      }
    if (!hasFace_[f]) return nullptr;
  }
  px = std::clamp(px, 4, 512);
  auto key = std::make_pair(f, px);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  SDL_RWops* rw = SDL_RWFromConstMem(data_[f].data(), static_cast<int>(data_[f].size()));
  TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!font) {
    eng::logError(eng::cat("text: cannot open ", paths_[f], ": ", TTF_GetError()));
    fonts_[key] = nullptr;
    return nullptr;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  if (f == static_cast<int>(Face::Thai)) TTF_SetFontScriptName(font, "Thai");
  fonts_[key] = font;
  return font;
}

int Fonts::measure(Face face, std::string_view text, int px) {
  TTF_Font* f = font(face, px);
  if (!f || text.empty()) return 0;
  std::string s(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

size_t Fonts::fit(Face face, std::string_view text, int px, int maxWidth) {
  TTF_Font* f = font(face, px);
  if (!f || text.empty()) return 0;
  std::string s(text);
  int extent = 0, count = 0;
  if (TTF_MeasureUTF8(f, s.c_str(), maxWidth, &extent, &count) != 0) return 0;
  // count is in code points; turn it into bytes.
  size_t i = 0;
  for (int k = 0; k < count && i < s.size(); ++k) nextCodePoint(s, i);
  return i;
}

TextBitmap Fonts::render(Face face, std::string_view text, int px) {
  TextBitmap out;
  TTF_Font* f = font(face, px);
  if (!f || text.empty()) return out;
  std::string s(text);
  SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surf) return out;
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surf);
  if (!conv) return out;
  out.width = conv->w;
  out.height = conv->h;
  out.ascent = TTF_FontAscent(f);
  out.alpha.resize(static_cast<size_t>(out.width) * out.height);
  SDL_LockSurface(conv);
  for (int y = 0; y < out.height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
    for (int x = 0; x < out.width; ++x) out.alpha[static_cast<size_t>(y) * out.width + x] = row[x] >> 24;
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return out;
}

// ---- layout ----

namespace {

// Colour runs of one line, each cut into face runs.
struct Span {
  Face face;
  std::string text;
  bool baseColor;
  eng::Color color;
};

// A colour that no markup tag can give (tags hold 0..1 and keep this alpha):
// marks text before any tag.
constexpr eng::Color kBaseMark{-1, -1, -1, 1};

std::vector<std::vector<Span>> linesOf(std::string_view markup) {
  std::vector<std::vector<Span>> lines(1);
  for (const ui::TextRun& run : ui::parseMarkup(markup, kBaseMark)) {
    bool base = run.color.r < 0;
    size_t start = 0;
    while (start <= run.text.size()) {
      size_t nl = run.text.find('\n', start);
      std::string_view part =
          std::string_view(run.text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      for (FaceRun& fr : splitByFace(part))
        lines.back().push_back({fr.face, std::move(fr.text), base, run.color});
      if (nl == std::string::npos) break;
      lines.emplace_back();
      start = nl + 1;
    }
  }
  return lines;
}

// Where a span may be cut so that its head fits: the byte count, preferring the
// last space within `fits` bytes; 0 when nothing of it fits.
size_t breakPoint(std::string_view s, size_t fits, bool lineEmpty) {
  if (fits >= s.size()) return s.size();
  size_t space = s.substr(0, fits + 1).rfind(' ');
  if (space != std::string_view::npos && space > 0) return space + 1;
  // No space: break between characters of scripts that allow it.
  size_t i = 0, lastGood = 0, lastWhole = 0;
  while (i < s.size()) {
    char32_t cp = nextCodePoint(s, i);
    if (i > fits) break;
    lastWhole = i;
    size_t j = i;
    char32_t next = j < s.size() ? nextCodePoint(s, j) : 0;
    bool leadingVowel = cp >= 0x0E40 && cp <= 0x0E44;  // Thai vowels written before their consonant
    if ((breaksAnywhere(cp) || breaksAnywhere(next)) && !isThaiMark(next) && !leadingVowel) lastGood = i;
  }
  if (lastGood > 0) return lastGood;
  if (!lineEmpty) return 0;
  // A word longer than the whole line: cut it where it overflows.
  if (lastWhole > 0) return lastWhole;
  size_t one = 0;
  nextCodePoint(s, one);
  return one;
}

// Adds a piece; one wider than a page of the text atlas goes in parts (a long
// line at a large size), cut where a line could break.
void addPiece(Fonts& fonts, TextLayout& out, const Span& span, std::string_view text, int x, int line,
              int w) {
  while (w > kMaxPiecePixels && !text.empty()) {
    size_t fits = fonts.fit(span.face, text, out.px, kMaxPiecePixels);
    size_t cut = breakPoint(text, fits, true);
    if (cut == 0 || cut >= text.size()) break;
    std::string head(text.substr(0, cut));
    int hw = fonts.measure(span.face, head, out.px);
    out.pieces.push_back({span.face, head, span.baseColor, span.color, x, line, hw});
    x += hw;
    text.remove_prefix(cut);
    w = fonts.measure(span.face, text, out.px);
  }
  if (!text.empty())
    out.pieces.push_back({span.face, std::string(text), span.baseColor, span.color, x, line, w});
}

}  // namespace

TextLayout layoutText(Fonts& fonts, std::string_view markup, int px, int wrapWidth) {
  TextLayout out;
  out.px = px;
  int line = 0;
  for (auto& spans : linesOf(markup)) {
    int x = 0;
    for (size_t k = 0; k < spans.size(); ++k) {
      Span span = spans[k];
      std::string_view rest = span.text;
      while (!rest.empty()) {
        int w = fonts.measure(span.face, rest, px);
        if (wrapWidth <= 0 || x + w <= wrapWidth) {
          addPiece(fonts, out, span, rest, x, line, w);
          x += w;
          break;
        }
        size_t fits = fonts.fit(span.face, rest, px, std::max(0, wrapWidth - x));
        size_t cut = breakPoint(rest, fits, x == 0);
        if (cut > 0) {
          std::string head(rest.substr(0, cut));
          // Trailing spaces do not count towards the line's width.
          std::string shown = head;
          while (!shown.empty() && shown.back() == ' ') shown.pop_back();
          int hw = fonts.measure(span.face, shown, px);
          if (!shown.empty()) addPiece(fonts, out, span, shown, x, line, hw);
          x += hw;
          rest.remove_prefix(cut);
        }
        out.lineWidths.push_back(x);
        out.width = std::max(out.width, x);
        ++line;
        x = 0;
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      }
    }
    out.lineWidths.push_back(x);
    out.width = std::max(out.width, x);
    ++line;
  }
  out.height = line * Fonts::lineHeight(px);
  return out;
}

const TextLayout& LayoutCache::get(std::string_view markup, int px, int wrapWidth) {
  std::string key;
  key.reserve(markup.size() + 16);
  key.append(std::to_string(px))
      .append(1, '/')
      .append(std::to_string(wrapWidth))
      .append(1, '/')
      .append(markup);
  auto it = map_.find(key);
  if (it != map_.end()) {
    order_.splice(order_.begin(), order_, it->second.pos);
    return it->second.layout;
  }
  if (map_.size() >= capacity_) {
    map_.erase(order_.back());
    order_.pop_back();
  }
  order_.push_front(key);
  auto& e = map_[key];
  e.layout = layoutText(fonts_, markup, px, wrapWidth);
  e.pos = order_.begin();
  return e.layout;
}

}  // namespace client
