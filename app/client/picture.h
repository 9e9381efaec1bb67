// Pictures the client makes itself: surface textures for materials and the
// sprites that widgets and sprite renderers name. Nothing is loaded from image
// files; a name picks a drawing by the words it contains, and a name that
// matches nothing still gets a picture of its own (its colour follows from the
// name), so a sprite is never missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace client {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // row-major from the top row
  uint8_t* px(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* px(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

constexpr int kTextureSize = 128;
constexpr int kSpriteSize = 128;
constexpr int kLogoSize = 512;  // logos are shown large: they are drawn larger

// An opaque, tileable surface texture (straight alpha) for a material's texture
// name: "brick", "stone", "sand", "ice", "grass", "wood", "metal", "tile",
// "water", "lava", "dirt", "snow", "checker" and their variants; "" is plain white.
Image surfaceTexture(std::string_view name);

// A sprite (premultiplied alpha) by sprite name, kSpriteSize square (logos
// kLogoSize, with room for a title below the emblem). Built-in names of the client's
// own drawing start with "ui:" ("ui:rounded", "ui:box", "ui:circle", "ui:ring",
// "ui:knob", "ui:glow", "ui:shadow", "ui:white").
Image spritePicture(std::string_view name);

// The sprite is a plain rounded panel (buttons, panels, frames): drawn
// nine-sliced, so that its corners keep their shape at any size.
bool spriteIsPanel(std::string_view name);
// Text that a sprite carries, set in the text faces: a logo's title under its
// emblem, a rating shield's number. Sizes are shares of the picture's size.
struct SpriteTitle {
  std::string text;  // "" for sprites without one
  float size = 0;    // pixel size of the text
  float baseline = 0;
};
SpriteTitle spriteTitle(std::string_view name);
constexpr float kPanelBorder = 20;  // corner size of a panel picture, in picture pixels

// A stable hash of a name (FNV-1a), for colours and variations.
uint32_t nameHash(std::string_view name);

}  // namespace client
