// Text for the client: fonts from the system's Debian font packages, split by
// script, shaped and drawn by SDL2_ttf (with HarfBuzz, so Thai marks sit on
// their consonants), and laid out into lines of pieces with colour runs.
//
// Faces: Latin (DejaVu Sans), CJK (Noto Sans CJK: Hangul, kana and ideographs)
// and Thai (a Thai font of fonts-thai-tlwg). A text is cut into runs that one
// face can draw; characters common to all scripts (spaces, digits,
// punctuation) stay in the run they stand in.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"

typedef struct _TTF_Font TTF_Font;

namespace client {

enum class Face { Latin = 0, Cjk = 1, Thai = 2 };
constexpr int kFaceCount = 3;

// The face a code point needs, or nullopt-like -1 for characters every face has.
int faceOfCodePoint(char32_t cp);
// Decodes one UTF-8 code point at i (advancing i); malformed bytes give U+FFFD.
char32_t nextCodePoint(std::string_view s, size_t& i);

struct FaceRun {
  Face face;
  std::string text;
};
// Cuts a text (one line, no markup) into runs by the face each part needs.
std::vector<FaceRun> splitByFace(std::string_view utf8);

// Where the font files are; empty entries are looked up in the usual Debian places.
struct FontPaths {
  std::string latin, cjk, thai;
};

struct TextBitmap {
  int width = 0, height = 0;
  int ascent = 0;
  std::vector<uint8_t> alpha;  // width * height coverage values
};

class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Starts SDL_ttf and reads the font files; false when no face could be read.
  bool open(const FontPaths& paths = {});
  bool isOpen() const { return open_; }
  // The file each face was read from ("" when missing; the Latin face stands in).
  const std::string& path(Face f) const { return paths_[static_cast<int>(f)]; }

  // Width in pixels of a run drawn in a face at a pixel size.
  int measure(Face face, std::string_view text, int px);
  // How many bytes of the text fit into maxWidth pixels (whole code points).
  size_t fit(Face face, std::string_view text, int px, int maxWidth);
  // The run drawn in white as coverage.
  TextBitmap render(Face face, std::string_view text, int px);
  // Line metrics shared by all faces at a pixel size.
  static int lineHeight(int px) { return px * 5 / 4 + 1; }
  static int baseline(int px) { return px; }

 private:
  TTF_Font* font(Face face, int px);

  bool open_ = false;
  bool ttfStarted_ = false;
  std::string paths_[kFaceCount];
  std::vector<uint8_t> data_[kFaceCount];
  bool hasFace_[kFaceCount] = {false, false, false};
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
};

// One drawn piece of a laid-out text: a run in one face and one colour.
struct TextPiece {
  Face face;
  std::string text;
  bool baseColor = true;  // drawn in the widget's own colour (no tag before it)
  eng::Color color;       // the tag's colour otherwise
  int x = 0;              // left edge, pixels from the line start
  int line = 0;           // line index
  int width = 0;          // pixels
};

struct TextLayout {
  std::vector<TextPiece> pieces;
  std::vector<int> lineWidths;
  int px = 0;
  int width = 0, height = 0;  // of the whole block
};

// Pieces are at most this wide (the text atlas's pages are 1024 pixels).
constexpr int kMaxPiecePixels = 1000;

// The smallest text that reads well on screen, in pixels: labels are shrunk
// to fit their boxes down to this size and no further.
constexpr int kLegiblePx = 11;
// A label whose box lets its text wrap first shrinks to this share of its size
// on the text's own lines; only then are its lines wrapped.
constexpr float kShrinkBeforeWrap = 0.8f;
// The width of the outline around outlined text of a pixel size.
inline int outlinePixels(int px) {
  return px < 18 ? 1 : px < 40 ? 2 : 3;
}

// Lays out a text with "[rrggbb]" colour markup and line breaks at a pixel
// size; wraps at wrapWidth pixels when it is above 0, only where the Unicode
// line-breaking rules allow a break (no break inside a word; Thai words by
// dictionary; Japanese between characters but never before small kana or the
// prolonged sound mark; Korean at spaces). A word longer than a whole line is
// cut where it overflows.
TextLayout layoutText(Fonts& fonts, std::string_view markup, int px, int wrapWidth);

// Layouts by text, size and wrap width, kept between frames (texts rarely
// change from one frame to the next).
class LayoutCache {
 public:
  explicit LayoutCache(Fonts& fonts, size_t capacity = 4096) : fonts_(fonts), capacity_(capacity) {}
  const TextLayout& get(std::string_view markup, int px, int wrapWidth);
  // The layout of a text that fits a box of pixels: at px when it fits, else
  // smaller on its own lines (down to kShrinkBeforeWrap of px when it may
  // wrap, down to minPx when not), else wrapped at the box's width at the
  // largest size from px down to minPx that fits; when nothing fits, minPx
  // (wrapped when it may wrap). The choice is kept per text and box.
  const TextLayout& fit(std::string_view markup, int px, int minPx, int boxWidth, int boxHeight, bool wrap);
  size_t size() const { return map_.size(); }
  void clear() {
    map_.clear();
    order_.clear();
    fits_.clear();
  }

 private:
  struct Entry {
    TextLayout layout;
    std::list<std::string>::iterator pos;
  };
  Fonts& fonts_;
  size_t capacity_;
  std::unordered_map<std::string, Entry> map_;
  std::list<std::string> order_;                               // most recently used first
  std::unordered_map<std::string, std::pair<int, int>> fits_;  // text and box -> px, wrap width
};

}  // namespace client
