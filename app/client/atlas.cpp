/*
 * Makes pictures and letters on first request, copies them into OpenGL texture arrays and
 * remembers where each one went, so that a later request is a map lookup. SurfaceTextures keeps
 * its source images in memory, because growing its array means filling a new texture. Atlas2D
 * hands out space in fixed pages: small sprites take cells, while large ones and text are packed
 * in shelves by place. Only text is thrown out again, a page at a time. Both classes need init,
 * with an OpenGL context current, before anything else.
 */
#include "app/client/atlas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.h"

namespace client {

// ---- surface textures ----

SurfaceTextures::~SurfaceTextures() {
  if (texture_ && gl::DeleteTextures) gl::DeleteTextures(1, &texture_);
}

bool SurfaceTextures::init() {
  // The first image goes in before allocate runs, because allocate uploads whatever images_ holds.
  images_.push_back(surfaceTexture(""));
  byName_[""] = 0;
  allocate(16);
  return texture_ != 0;
}

// Replaces the texture with a larger one and sends all images again, since the old storage goes
// with the old texture. The texture's id can change here, so read texture() afresh after a call to
// layer.
void SurfaceTextures::allocate(int layers) {
  if (texture_) gl::DeleteTextures(1, &texture_);
  gl::GenTextures(1, &texture_);
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  gl::TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kTextureSize, kTextureSize, layers, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  capacity_ = layers;
  for (size_t i = 0; i < images_.size(); ++i) upload(static_cast<int>(i), images_[i]);
}

void SurfaceTextures::upload(int layer, const Image& img) {
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  gl::TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, img.width, img.height, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    img.rgba.data());
  // Distant surfaces are sampled from the smaller mip levels, which must be derived again once
  // level 0 has changed.
  gl::GenerateMipmap(GL_TEXTURE_2D_ARRAY);
}

float SurfaceTextures::layer(std::string_view name) {
  auto it = byName_.find(std::string(name));
  if (it != byName_.end()) return static_cast<float>(it->second);
  int index = static_cast<int>(images_.size());
  images_.push_back(surfaceTexture(name));
  byName_.emplace(std::string(name), index);
  // With capacity 16, the 17th image has index 16: allocate(32) then sends all 17, the new one
  // included, so it needs no upload of its own.
  if (index >= capacity_)
    allocate(capacity_ * 2);
  else
    upload(index, images_.back());
  return static_cast<float>(index);
}

// ---- 2D atlas ----

Atlas2D::~Atlas2D() {
  if (texture_ && gl::DeleteTextures) gl::DeleteTextures(1, &texture_);
}

bool Atlas2D::init(Fonts* fonts) {
  fonts_ = fonts;
  gl::GenTextures(1, &texture_);
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  gl::TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kPage, kPage, kPages, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Clear every page once so that recycled space never shows old pixels.
  std::vector<uint8_t> zero(static_cast<size_t>(kPage) * kPage * 4, 0);
  for (int p = 0; p < kPages; ++p)
    gl::TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, p, kPage, kPage, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      zero.data());
  return texture_ != 0;
}

void Atlas2D::upload(int page, int x, int y, int w, int h, const uint8_t* rgba) {
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, x, y, page, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// The reference stays good as long as the atlas lives: an unordered_map does not move its elements
// when it grows, and sprites are not erased.
const AtlasRect& Atlas2D::sprite(std::string_view name) {
  auto it = sprites_.find(std::string(name));
  if (it != sprites_.end()) return it->second;
  Image img = spritePicture(name);
  SpriteTitle title = spriteTitle(name);
  if (!title.text.empty() && fonts_ && fonts_->isOpen()) {
    // The title, in the text faces (Hangul for the Korean logo).
    int px = static_cast<int>(img.width * title.size);
    // Size and baseline are fractions of the picture: with a height of 200 and a baseline of 0.5
    // the letters stand on row 100.
    int y0 = static_cast<int>(img.height * title.baseline);
    int x = 0;
    std::vector<std::pair<TextBitmap, int>> parts;
    // Runs are laid end to end, each in its own face; x ends as the width of the whole title,
    // which the centring needs.
    for (const FaceRun& run : splitByFace(title.text)) {
      parts.push_back({fonts_->render(run.face, run.text, px), x});
      x += parts.back().first.width;
    }
    // Negative when the title is wider than the picture: 120 on 100 starts at -10, and the bounds
    // test below cuts both ends.
    int left = (img.width - x) / 2;
    for (auto& [b, bx] : parts)
      for (int yy = 0; yy < b.height; ++yy)
        for (int xx = 0; xx < b.width; ++xx) {
          int tx = left + bx + xx, ty = y0 - b.ascent + yy;
          if (tx < 0 || ty < 0 || tx >= img.width || ty >= img.height) continue;
          float a = b.alpha[static_cast<size_t>(yy) * b.width + xx] / 255.0f;
          uint8_t* p = img.px(tx, ty);
          // White laid over the picture in premultiplied form, so alpha blends by the same formula
          // as the colours: coverage 0 leaves the pixel alone, 255 makes it solid white.
          for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(255 * a + p[k] * (1 - a));
        }
  }
  AtlasRect r;
  int page = 0, cx = 0, cy = 0;
  if (img.width > kSpriteSize) {
    // Large pictures share a page of their own, packed in shelves, padded by two pixels.
    if (!place(kCellPages, img.width + 4, img.height + 4, cx, cy)) return sprite("ui:box");
    page = kCellPages;
  } else {
    const int perRow = kPage / kCell, perPage = perRow * perRow;
    int index = cellSprites_++;
    // The test for the panel's own name ends the recursion when the panel itself finds no cell.
    // The map has entries by then, since the cells in use were filled by stored sprites.
    if (index >= perPage * kCellPages) {
      // Out of room: the name shares the plain panel's picture.
      return name == "ui:box" ? sprites_.begin()->second : sprite("ui:box");
    }
    // Cells fill row by row, page by page: index perPage + perRow + 2 lands on page 1, column 2,
    // row 1.
    page = index / perPage;
    int slot = index % perPage;
    cx = (slot % perRow) * kCell;
    cy = (slot / perRow) * kCell;
  }
  // Pad by two pixels of the picture's own edge so filtering never reads a neighbour.
  int cw = img.width + 4, ch = img.height + 4;
  scratch_.assign(static_cast<size_t>(cw) * ch * 4, 0);
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      // For a picture 4 pixels wide, the 8 columns read source columns 0, 0, 0, 1, 2, 3, 3, 3.
      int sx = std::clamp(x - 2, 0, img.width - 1), sy = std::clamp(y - 2, 0, img.height - 1);
      std::copy_n(img.px(sx, sy), 4, &scratch_[(static_cast<size_t>(y) * cw + x) * 4]);
    }
  upload(page, cx, cy, cw, ch, scratch_.data());
  // The coordinates leave the padding out, so they span just the picture.
  r.u0 = (cx + 2.0f) / kPage;
  r.v0 = (cy + 2.0f) / kPage;
  r.u1 = (cx + 2.0f + img.width) / kPage;
  r.v1 = (cy + 2.0f + img.height) / kPage;
  r.layer = static_cast<float>(page);
  r.width = img.width;
  r.height = img.height;
  return sprites_.emplace(std::string(name), r).first->second;
}

// Finds room for w x h on a page and returns its top-left corner in x and y, first on an open
// shelf, then on a new one below. On false, x and y are untouched and the caller must go
// elsewhere.
bool Atlas2D::place(int page, int w, int h, int& x, int& y) {
  TextPage& p = pages_[page];
  for (Shelf& s : p.shelves) {
    // A shelf takes only pieces that fill at least three quarters of its height, so that small
    // text does not waste tall shelves: a height of 22 accepts 17 to 22.
    if (h <= s.height && h * 4 >= s.height * 3 && s.x + w <= kPage) {
      x = s.x;
      y = s.y;
      // One free column keeps linear filtering from reading the next piece.
      s.x += w + 1;
      return true;
    }
  }
  // The two extra rows separate shelves and let slightly taller pieces share one.
  int shelfH = h + 2;
  if (p.nextY + shelfH > kPage || w > kPage) return false;
  p.shelves.push_back({p.nextY, shelfH, w + 1});
  x = 0;
  y = p.nextY;
  p.nextY += shelfH;
  return true;
}

// Forgets the page's texts along with its pixels, so that the next request renders them again.
// Pointers that text gave out for this page dangle afterwards, so do not keep them across later
// calls to text.
void Atlas2D::recyclePage(int page) {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.page == page)
      it = texts_.erase(it);
    else
      ++it;
  }
  pages_[page] = TextPage{};
  std::vector<uint8_t> zero(static_cast<size_t>(kPage) * kPage * 4, 0);
  upload(page, 0, 0, kPage, kPage, zero.data());
}

namespace {

// The coverage of letters grown by r pixels all round (a round pen), on a
// bitmap r pixels larger on every side.
TextBitmap grown(const TextBitmap& in, int r) {
  TextBitmap out;
  out.width = in.width + 2 * r;
  out.height = in.height + 2 * r;
  // The bitmap gained r rows on top, so the baseline lies r lower; outline and letters then line
  // up on the same baseline.
  out.ascent = in.ascent + r;
  out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
  // The pen: full inside the radius, a soft rim half a pixel either side.
  std::vector<std::pair<std::pair<int, int>, float>> pen;
  for (int dy = -r - 1; dy <= r + 1; ++dy)
    for (int dx = -r - 1; dx <= r + 1; ++dx) {
      // With r = 2, a distance of 1 gives 1, a distance of 2 gives 0.5 and a distance of 3 gives
      // 0.
      float w = std::clamp(r + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
      if (w > 0) pen.push_back({{dx, dy}, w});
    }
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      uint8_t a = in.alpha[static_cast<size_t>(y) * in.width + x];
      if (!a) continue;
      for (const auto& [d, w] : pen) {
        int ox = x + r + d.first, oy = y + r + d.second;
        if (ox < 0 || oy < 0 || ox >= out.width || oy >= out.height) continue;
        uint8_t& o = out.alpha[static_cast<size_t>(oy) * out.width + ox];
        // The strongest touch of the pen wins; a sum would overflow where neighbouring letter
        // pixels overlap.
        o = std::max(o, static_cast<uint8_t>(a * w));
      }
    }
  return out;
}

}  // namespace

const AtlasRect* Atlas2D::text(Face face, std::string_view s, int px, int outline) {
  if (s.empty() || !fonts_ || !fonts_->isOpen()) return nullptr;
  // The limit also keeps the outline to one letter of the key, 'b' to 'i'.
  outline = std::clamp(outline, 0, 8);
  std::string key;
  key.reserve(s.size() + 10);
  // Face 0 at 24 pixels with outline 2 and text Go gives "024c|Go". The bar keeps digits at the
  // start of the text apart from the size.
  key.append(1, static_cast<char>('0' + static_cast<int>(face)))
      .append(std::to_string(px))
      .append(outline ? std::string(1, static_cast<char>('a' + outline)) : std::string())
      .append(1, '|')
      .append(s);
  auto it = texts_.find(key);
  if (it != texts_.end()) return &it->second.rect;
  TextBitmap bmp = fonts_->render(face, s, px);
  if (outline > 0 && bmp.width > 0) bmp = grown(bmp, outline);
  if (bmp.width <= 0 || bmp.height <= 0) return nullptr;
  // Oversized pieces are cropped to 1022, the tallest that fits a page once place adds its two
  // rows.
  int w = std::min(bmp.width, kPage - 2), h = std::min(bmp.height, kPage - 2);
  int x = 0, y = 0;
  bool placed = place(currentTextPage_, w, h, x, y);
  // Moves on through the text pages, trying each at most once. nextRecycle_ starts at the first
  // text page, so the opening round uses empty pages and wipes nothing; after that the page filled
  // longest ago is recycled.
  for (int tries = 0; !placed && tries < kPages - kSpritePages; ++tries) {
    currentTextPage_ = currentTextPage_ + 1 < kPages ? currentTextPage_ + 1 : kSpritePages;
    if (currentTextPage_ == nextRecycle_) {
      recyclePage(currentTextPage_);
      nextRecycle_ = nextRecycle_ + 1 < kPages ? nextRecycle_ + 1 : kSpritePages;
    }
    placed = place(currentTextPage_, w, h, x, y);
  }
  if (!placed) return nullptr;
  scratch_.resize(static_cast<size_t>(w) * h * 4);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      uint8_t a = bmp.alpha[static_cast<size_t>(yy) * bmp.width + xx];
      uint8_t* p = &scratch_[(static_cast<size_t>(yy) * w + xx) * 4];
      p[0] = p[1] = p[2] = p[3] = a;  // white, premultiplied
    }
  upload(currentTextPage_, x, y, w, h, scratch_.data());
  TextEntry e;
  e.page = currentTextPage_;
  e.rect.u0 = static_cast<float>(x) / kPage;
  e.rect.v0 = static_cast<float>(y) / kPage;
  e.rect.u1 = static_cast<float>(x + w) / kPage;
  e.rect.v1 = static_cast<float>(y + h) / kPage;
  e.rect.layer = static_cast<float>(currentTextPage_);
  e.rect.width = w;
  e.rect.height = h;
  e.rect.ascent = bmp.ascent;
  return &texts_.emplace(std::move(key), e).first->second.rect;
}

}  // namespace client
