// GPU textures of the client: surface textures of materials (one texture
// array, mip-mapped and repeating) and the 2D atlas that sprites and text
// pieces share (a texture array of large pages, premultiplied alpha), so that
// a whole UI or every billboard of the scene draws in one call.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/client/gl.h"
#include "app/client/picture.h"
#include "app/client/text.h"

namespace client {

class SurfaceTextures {
 public:
  ~SurfaceTextures();
  bool init();
  // The layer of a texture name (made on first use); 0 is plain white.
  float layer(std::string_view name);
  GLuint texture() const { return texture_; }
  size_t count() const { return images_.size(); }

 private:
  void allocate(int layers);
  void upload(int layer, const Image& img);
  GLuint texture_ = 0;
  int capacity_ = 0;
  std::vector<Image> images_;
  std::unordered_map<std::string, int> byName_;
};

struct AtlasRect {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float layer = 0;
  int width = 0, height = 0;  // pixels
  int ascent = 0;             // text: the baseline's distance from the top
};

class Atlas2D {
 public:
  static constexpr int kPage = 1024;
  static constexpr int kPages = 10;
  static constexpr int kCellPages = 3;    // pages 0..2: sprites in cells
  static constexpr int kSpritePages = 4;  // page 3: large sprites (logos); the rest text
  static constexpr int kCell = kSpriteSize + 4;

  ~Atlas2D();
  bool init(Fonts* fonts);
  GLuint texture() const { return texture_; }

  // A sprite by name, drawn on first use and kept.
  const AtlasRect& sprite(std::string_view name);
  // A text piece (one face, no markup), drawn on first use; null when it is
  // empty or the fonts are missing. Pages of text are recycled when full.
  // With an outline width, the piece's outline instead: its letters grown by
  // that many pixels all round (drawn under the letters, in another colour),
  // `outline` pixels wider on each side than the piece itself.
  const AtlasRect* text(Face face, std::string_view text, int px, int outline = 0);

  size_t spriteCount() const { return sprites_.size(); }
  size_t textCount() const { return texts_.size(); }

 private:
  struct TextEntry {
    AtlasRect rect;
    int page;
  };
  struct Shelf {
    int y, height, x;
  };
  struct TextPage {
    std::vector<Shelf> shelves;
    int nextY = 0;
  };
  bool place(int page, int w, int h, int& x, int& y);
  void recyclePage(int page);
  void upload(int page, int x, int y, int w, int h, const uint8_t* rgba);

  GLuint texture_ = 0;
  Fonts* fonts_ = nullptr;
  std::unordered_map<std::string, AtlasRect> sprites_;
  std::unordered_map<std::string, TextEntry> texts_;
  TextPage pages_[kPages];
  int cellSprites_ = 0;
  int currentTextPage_ = kSpritePages;
  int nextRecycle_ = kSpritePages;
  std::vector<uint8_t> scratch_;
};

}  // namespace client
