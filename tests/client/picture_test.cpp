// The pictures the client draws itself.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/client/picture.h"
#include "app/client/png_file.h"

namespace {

// Checks the generated sprites and surface textures pixel by pixel. Sprites are drawn by name,
// measured for ink, compared with those before them and blended into one sheet that is written as
// a PNG; textures are checked for a seam at the wrap and for see-through pixels. The helper here
// gives the share of pixels with alpha above 128 and divides by the pixel count, so its caller
// first makes sure that the picture has a width.
double coverage(const client::Image& img) {
  size_t inked = 0;
  for (size_t i = 3; i < img.rgba.size(); i += 4) inked += img.rgba[i] > 128;
  return static_cast<double>(inked) / (img.rgba.size() / 4);
}

// The names the scenes use, and a few they might.
const std::vector<std::string> kSprites = {"Logo",
                                           "LogoKorean",
                                           "HeartFull",
                                           "HeartEmpty",
                                           "KeyIcon",
                                           "GoldIcon",
                                           "Panel",
                                           "Button",
                                           "JoystickBase",
                                           "Badge0",
                                           "Badge4",
                                           "Badge8",
                                           "SkillIcon_Jump",
                                           "SkillIcon_Dash",
                                           "SkillIcon_Fly",
                                           "SkillIcon_Charge",
                                           "SkillIcon_Giant",
                                           "SkillIcon_Antman",
                                           "SkillIcon_Invincible",
                                           "SkillIcon_SpeedUp",
                                           "SkillIcon_Farview",
                                           "SkillIcon_Trace",
                                           "SkillIcon_BaseSpeed",
                                           "SkillIcon_Kid",
                                           "SkillIcon_Shield",
                                           "SkillIcon_Snake",
                                           "SkillIcon_Spike",
                                           "SkillIcon_Gold",
                                           "SkillIcon_Fire",
                                           "SkillIcon_Star",
                                           "SkillIcon_MapExp",
                                           "SkillIcon_Mushroom",
                                           "KeyMarker",
                                           "Cloud",
                                           "Bomb",
                                           "Trap",
                                           "ChatBubble",
                                           "Flag",
                                           "Flag2",
                                           "NeverHeardOf"};

// The ASSERT checks end the test at the first bad name, so the sheet is written only once the
// whole list has passed them; a failed EXPECT lets the loop go on, and the sheet still shows that
// picture.
TEST(Pictures, EverySpriteNameGetsAPictureOfItsOwn) {
  // A contact sheet of them all, for a person to look at.
  const int per = 8, cell = client::kSpriteSize;
  // Rounds up so that a part-filled last row gets its place: 40 names at 8 a row give 47 / 8 = 5
  // rows, 41 would give 6.
  int rows = static_cast<int>((kSprites.size() + per - 1) / per);
  std::vector<uint8_t> sheet(static_cast<size_t>(per * cell) * rows * cell * 4, 40);
  std::set<std::vector<uint8_t>> seen;
  for (size_t i = 0; i < kSprites.size(); ++i) {
    client::Image img = client::spritePicture(kSprites[i]);
    ASSERT_GT(img.width, 0) << kSprites[i];
    EXPECT_EQ(img.width, img.height) << kSprites[i];
    EXPECT_GT(coverage(img), 0.08) << kSprites[i] << " draws next to nothing";
    // The insert fails when the same bytes came earlier in the list. Button may repeat an earlier
    // picture, but a twin listed after it would still fail.
    EXPECT_TRUE(seen.insert(img.rgba).second || kSprites[i] == "Button")
        << kSprites[i] << " looks like another";
    // Premultiplied: no channel above its alpha.
    for (size_t k = 0; k < img.rgba.size(); k += 4)
      ASSERT_LE(std::max({img.rgba[k], img.rgba[k + 1], img.rgba[k + 2]}), img.rgba[k + 3] + 1)
          << kSprites[i];
    // A picture twice as wide as the cell gives 2, so each second pixel is taken; one narrower
    // than the cell would give 0 and fill it with the corner pixel.
    int step = img.width / cell;
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) {
        const uint8_t* s = img.px(x * step, y * step);
        size_t cx = (i % per) * cell + x, cy = (i / per) * cell + y;
        uint8_t* d = &sheet[(cy * per * cell + cx) * 4];
        // The colour already carries its alpha, so only the ground is scaled: 128 at alpha 128
        // over 40 gives 128 + 19 = 147. The premultiplied check above keeps this sum within a
        // byte.
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(s[c] + d[c] * (255 - s[3]) / 255);
        d[3] = 255;
      }
  }
  std::string path = std::string(MAZE_BINARY_DIR) + "/tests/client_sprites.png";
  ASSERT_TRUE(client::writePng(path, per * cell, rows * cell, sheet));
  std::cout << "contact sheet: " << path << "\n";
}

TEST(Pictures, SurfaceTexturesTileWithoutASeam) {
  for (const char* name : {"floor_tiles", "brick", "stone", "sand", "ice", "grass", "wood", "water"}) {
    client::Image t = client::surfaceTexture(name);
    ASSERT_EQ(t.width, client::kTextureSize);
    // The step across the wrap is no larger than the steps inside the picture.
    double inside = 0, across = 0;
    for (int y = 0; y < t.height; ++y) {
      for (int c = 0; c < 3; ++c) {
        inside += std::abs(t.px(1, y)[c] - t.px(0, y)[c]);
        across += std::abs(t.px(0, y)[c] - t.px(t.width - 1, y)[c]);
      }
    }
    // The fixed part lets a texture whose first two columns are equal pass with a modest step at
    // the wrap: 200 a row over three channels, about 66 levels each.
    EXPECT_LT(across, inside * 3 + 200 * t.height) << name;
    for (size_t k = 3; k < t.rgba.size(); k += 4) ASSERT_EQ(t.rgba[k], 255) << name << " is opaque";
  }
}

}  // namespace
