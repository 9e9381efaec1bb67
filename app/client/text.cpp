#include "app/client/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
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

bool isHangul(char32_t cp) {
  return (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F);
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

// The places where a line may break (byte offsets after which a new line may
// start, the text's end included): the Unicode line-breaking rules as ICU has
// them (dictionary words for Thai, no break before small kana and the
// prolonged sound mark), with Korean kept whole between spaces, as Korean is
// set. Empty without ICU; the caller then cuts where it must.
std::vector<size_t> lineBreaks(std::string_view text) {
  std::vector<size_t> out;
  if (text.empty()) return out;
  thread_local std::unique_ptr<icu::BreakIterator> iterator;
  UErrorCode status = U_ZERO_ERROR;
  if (!iterator) {
    iterator.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
      iterator.reset();
      return out;
    }
  }
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return out;
  iterator->setText(ut, status);
  if (U_SUCCESS(status)) {
    for (int32_t p = iterator->next(); p != icu::BreakIterator::DONE; p = iterator->next()) {
      auto at = static_cast<size_t>(p);
      if (at < text.size()) {
        // Between two Hangul syllables: inside a Korean word.
        size_t before = at;
        while (before > 0 && (static_cast<unsigned char>(text[before - 1]) & 0xC0) == 0x80) --before;
        if (before > 0) --before;
        size_t i = before, j = at;
        char32_t prev = nextCodePoint(text, i), next = nextCodePoint(text, j);
        if (isHangul(prev) && isHangul(next)) continue;
      }
      out.push_back(at);
    }
  }
  utext_close(ut);  // the iterator's own shallow copy is dropped with the next text
  return out;
}

// One line's text with the spans it is made of (byte ranges into the text).
struct LineText {
  std::string text;
  struct Part {
    size_t begin, end;
    const Span* span;
  };
  std::vector<Part> parts;
};

LineText joinSpans(const std::vector<Span>& spans) {
  LineText l;
  for (const Span& s : spans) {
    size_t b = l.text.size();
    l.text += s.text;
    if (!s.text.empty()) l.parts.push_back({b, l.text.size(), &s});
  }
  return l;
}

// Width of bytes [b, e) of a line, measured in the faces of its spans.
int measureRange(Fonts& fonts, const LineText& l, size_t b, size_t e, int px) {
  int w = 0;
  for (const auto& part : l.parts) {
    size_t lo = std::max(b, part.begin), hi = std::min(e, part.end);
    if (lo < hi) w += fonts.measure(part.span->face, std::string_view(l.text).substr(lo, hi - lo), px);
  }
  return w;
}

// The end of [b, e) without its trailing spaces.
size_t trimEnd(const std::string& s, size_t b, size_t e) {
  while (e > b && s[e - 1] == ' ') --e;
  return e;
}

// Adds the pieces of bytes [b, e) of a line as one laid-out line; a piece wider
// than a page of the text atlas (a long line at a large size) goes in parts.
void addLine(Fonts& fonts, TextLayout& out, const LineText& l, const std::vector<size_t>& breaks, size_t b,
             size_t e, int line) {
  int x = 0;
  for (const auto& part : l.parts) {
    size_t lo = std::max(b, part.begin), hi = std::min(e, part.end);
    while (lo < hi) {
      std::string_view text = std::string_view(l.text).substr(lo, hi - lo);
      int w = fonts.measure(part.span->face, text, out.px);
      size_t take = hi - lo;
      if (w > kMaxPiecePixels) {
        // The last break (or, without one, the last character) that fits a page.
        size_t fits = std::max<size_t>(1, fonts.fit(part.span->face, text, out.px, kMaxPiecePixels));
        take = fits;
        for (size_t k : breaks)
          if (k > lo && k < lo + fits) take = k - lo;
        text = text.substr(0, take);
        w = fonts.measure(part.span->face, text, out.px);
      }
      out.pieces.push_back(
          {part.span->face, std::string(text), part.span->baseColor, part.span->color, x, line, w});
      x += w;
      lo += take;
    }
  }
  out.lineWidths.push_back(x);
  out.width = std::max(out.width, x);
}

// Where a line that starts at b and is too wide must end when no break fits:
// after the last whole character that fits (at least one).
size_t cutInsideWord(Fonts& fonts, const LineText& l, size_t b, size_t limit, int px, int wrapWidth) {
  size_t i = b, best = 0;
  while (i < limit) {
    nextCodePoint(l.text, i);
    // Thai marks and combining marks stay with the character before them.
    size_t j = i;
    while (j < limit) {
      size_t k = j;
      char32_t cp = nextCodePoint(l.text, k);
      bool mark = (cp >= 0x0300 && cp <= 0x036F) || cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) ||
                  (cp >= 0x0E47 && cp <= 0x0E4E);
      if (!mark) break;
      j = k;
    }
    i = j;
    if (best > 0 && measureRange(fonts, l, b, i, px) > wrapWidth) break;
    best = i;
  }
  return best > b ? best : limit;
}

}  // namespace

TextLayout layoutText(Fonts& fonts, std::string_view markup, int px, int wrapWidth) {
  TextLayout out;
  out.px = px;
  int line = 0;
  for (auto& spans : linesOf(markup)) {
    LineText l = joinSpans(spans);
    const size_t n = l.text.size();
    if (wrapWidth <= 0 || measureRange(fonts, l, 0, n, px) <= wrapWidth) {
      addLine(fonts, out, l, {}, 0, n, line++);
      continue;
    }
    std::vector<size_t> breaks = lineBreaks(l.text);
    if (breaks.empty() || breaks.back() != n) breaks.push_back(n);
    size_t b = 0;
    while (b < n) {
      // The furthest break whose line (without its trailing spaces) fits.
      size_t end = 0;
      size_t lo = 0, hi = breaks.size();
      while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        size_t e = breaks[mid];
        if (e <= b) {
          lo = mid + 1;
          continue;
        }
        if (measureRange(fonts, l, b, trimEnd(l.text, b, e), px) <= wrapWidth) {
          end = e;
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      if (end == 0) {
        // A word longer than the whole line: cut it where it overflows.
        auto next = std::upper_bound(breaks.begin(), breaks.end(), b);
        end = cutInsideWord(fonts, l, b, next == breaks.end() ? n : *next, px, wrapWidth);
      }
      addLine(fonts, out, l, breaks, b, trimEnd(l.text, b, end), line++);
      b = end;
      while (b < n && l.text[b] == ' ') ++b;
    }
  }
  out.height = line * Fonts::lineHeight(px);
  return out;
}

namespace {

// A cache key: the numbers, each followed by '/', then the text.
std::string cacheKey(std::initializer_list<int> numbers, std::string_view text) {
  std::string key;
  key.reserve(text.size() + 8 * numbers.size());
  for (int n : numbers) key.append(std::to_string(n)).append(1, '/');
  return key.append(text);
}

}  // namespace

const TextLayout& LayoutCache::fit(std::string_view markup, int px, int minPx, int boxWidth, int boxHeight,
                                   bool wrap) {
  minPx = std::min(minPx, px);
  std::string key = cacheKey({px, minPx, boxWidth, boxHeight, wrap ? 1 : 0}, markup);
  auto it = fits_.find(key);
  if (it != fits_.end()) return get(markup, it->second.first, it->second.second);
  auto fitsBox = [&](const TextLayout& lay) { return lay.width <= boxWidth && lay.height <= boxHeight; };
  // First smaller, on one line per line of the text, down to a share of the
  // size; then wrapped at the places a line may break, down to the smallest
  // legible size.
  std::pair<int, int> chosen{minPx, wrap ? boxWidth : 0};
  bool found = false;
  const int floorPx = wrap ? std::max(minPx, static_cast<int>(std::ceil(px * kShrinkBeforeWrap))) : minPx;
  for (int p = px; p >= floorPx && !found; --p)
    if (fitsBox(get(markup, p, 0))) {
      chosen = {p, 0};
      found = true;
    }
  for (int p = px; wrap && p >= minPx && !found; --p)
    if (fitsBox(get(markup, p, boxWidth))) {
      chosen = {p, boxWidth};
      found = true;
    }
  if (fits_.size() >= capacity_) fits_.clear();
  fits_.emplace(std::move(key), chosen);
  return get(markup, chosen.first, chosen.second);
}

const TextLayout& LayoutCache::get(std::string_view markup, int px, int wrapWidth) {
  std::string key = cacheKey({px, wrapWidth}, markup);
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
