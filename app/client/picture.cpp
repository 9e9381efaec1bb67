/*
 * Computes surface textures texel by texel from a material's texture name. surfaceTexture
 * lowercases the name, hashes it into a seed and looks for known words to choose a pattern
 * function, which surface then evaluates across the picture. The patterns mix a few colours by
 * value noise and by distances to scattered points, both taken from grids whose cell numbers wrap.
 * No random state is kept, so the same name gives the same picture again.
 */
#include "app/client/picture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>

namespace client {

namespace {

struct RGB {
  float r, g, b;
};
RGB operator*(RGB c, float s) {
  return {c.r * s, c.g * s, c.b * s};
}
RGB operator+(RGB a, RGB b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
RGB mix(RGB a, RGB b, float t) {
  return a * (1 - t) + b * t;
}
// Splits 0xRRGGBB into shares of 1: 0xff8000 gives about (1, 0.502, 0).
RGB hex(uint32_t v) {
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
}
constexpr float kTau = 6.28318530718f;
float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
float smooth(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// ---- tileable value noise ----
uint32_t hash2(int x, int y, uint32_t seed) {
  uint32_t h =
      static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float rnd2(int x, int y, uint32_t seed) {
  return (hash2(x, y, seed) & 0xffffff) / 16777215.0f;
}
// Noise with `period` cells across the texture, wrapping at its edges.
float noise(float u, float v, int period, uint32_t seed) {
  float x = u * period, y = v * period;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  // Grid points wrap into 0 .. period - 1; the extra + period is there because % keeps the sign of
  // a negative number. With period 8, point 8 reads point 0 and -1 reads 7, so the last cell
  // blends towards the values of the first.
  auto at = [&](int i, int j) {
    return rnd2(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}
float fbm(float u, float v, int period, uint32_t seed, int octaves = 4) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each octave doubles the period, which keeps it a whole number as the wrapping in noise
    // needs. Four octaves weigh 0.5, 0.25, 0.125 and 0.0625; dividing by their sum 0.9375 brings
    // the result back to 0 .. 1.
    sum += noise(u, v, period << o, seed + o * 17) * amp;
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}
// Distance to the nearest of a tileable grid of jittered points (and the second nearest).
void cells(float u, float v, int period, uint32_t seed, float& d1, float& d2, uint32_t& id) {
  float x = u * period, y = v * period;
  int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  d1 = d2 = 1e9f;
  id = 0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      int gx = cx + i, gy = cy + j;
      // The random offsets come from the wrapped cell but the position from the unwrapped one. A
      // point beyond the edge is thus the same as its twin on the other side, yet lies at its real
      // distance from here.
      int wx = ((gx % period) + period) % period, wy = ((gy % period) + period) % period;
      float px = gx + 0.15f + 0.7f * rnd2(wx, wy, seed), py = gy + 0.15f + 0.7f * rnd2(wx, wy, seed + 1);
      float d = std::hypot(px - x, py - y);
      if (d < d1) {
        d2 = d1;
        d1 = d;
        id = hash2(wx, wy, seed + 2);
      } else if (d < d2) {
        d2 = d;
      }
    }
}

Image makeImage(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  return img;
}

Image surface(const std::function<RGB(float, float)>& f) {
  Image img = makeImage(kTextureSize, kTextureSize);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      // Texel centres run from 0.5 / 128 to 127.5 / 128, so patterns see u and v strictly between
      // 0 and 1, and a cast such as int(v * 4) stays within 0 .. 3.
      RGB c = f((x + 0.5f) / kTextureSize, (y + 0.5f) / kTextureSize);
      uint8_t* p = img.px(x, y);
      p[0] = static_cast<uint8_t>(clamp01(c.r) * 255 + 0.5f);
      p[1] = static_cast<uint8_t>(clamp01(c.g) * 255 + 0.5f);
      p[2] = static_cast<uint8_t>(clamp01(c.b) * 255 + 0.5f);
      p[3] = 255;
    }
  return img;
}

bool has(std::string_view name, std::string_view word) {
  return name.find(word) != std::string_view::npos;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values other than EOF, hence the detour through
  // unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// ---- surface patterns ----
RGB brick(float u, float v, uint32_t seed) {
  const int rows = 4, perRow = 2;
  float y = v * rows;
  int row = static_cast<int>(y);
  // Odd rows are shifted by half a brick. At u = 0.99 in row 1, x is 2.48 and col is 2; the wrap
  // in tone makes that 0, the brick that goes on at the left edge, so both parts get the same
  // tone.
  float x = u * perRow + (row % 2) * 0.5f;
  int col = static_cast<int>(std::floor(x));
  float fx = x - col, fy = y - row;
  // A brick is half the texture wide and a quarter high, so vertical distances are halved to make
  // the joints equally thick in both directions.
  float mortar = std::min({fx, 1 - fx, fy * 0.5f, (1 - fy) * 0.5f});
  float m = smooth(0.02f, 0.045f, mortar);
  float tone = 0.85f + 0.15f * rnd2(((col % perRow) + perRow) % perRow, row, seed);
  float n = fbm(u, v, 8, seed + 5);
  RGB brickC = hex(0xc8846a) * (tone * (0.85f + 0.3f * n));
  RGB mortarC = hex(0xd8d2c8) * (0.9f + 0.1f * n);
  return mix(mortarC, brickC, m);
}
RGB stone(float u, float v, uint32_t seed) {
  float d1, d2;
  uint32_t id;
  cells(u, v, 5, seed, d1, d2, id);
  // d2 - d1 falls to 0 on the border between two cells, so values under 0.03 show the joint colour
  // and those over 0.12 the stone.
  float edge = smooth(0.03f, 0.12f, d2 - d1);
  float tone = 0.78f + 0.2f * ((id & 255) / 255.0f);
  float n = fbm(u, v, 8, seed + 3);
  RGB c = hex(0xc9c6c0) * (tone * (0.85f + 0.25f * n));
  return mix(hex(0x6f6a64), c, edge);
}
RGB sand(float u, float v, uint32_t seed) {
  float n = fbm(u, v, 16, seed, 3);
  float ripple = 0.5f + 0.5f * std::sin((v * 6 + 0.15f * std::sin(u * kTau)) * kTau);
  return hex(0xe8d3a0) * (0.86f + 0.14f * n + 0.05f * ripple);
}
RGB ice(float u, float v, uint32_t seed) {
  float d1, d2;
  uint32_t id;
  cells(u, v, 3, seed, d1, d2, id);
  float crack = 1 - smooth(0.0f, 0.05f, d2 - d1);
  float n = fbm(u, v, 4, seed + 1);
  RGB c = mix(hex(0xbfe6f7), hex(0xeaf8ff), n);
  return mix(c, hex(0xffffff), crack * 0.8f);
}
RGB grass(float u, float v, uint32_t seed) {
  float n = fbm(u, v, 8, seed);
  float blades = noise(u, v * 0.25f, 32, seed + 9);
  return mix(hex(0x6fae4c), hex(0x9ed36a), n * 0.7f + blades * 0.3f);
}
RGB wood(float u, float v, uint32_t seed) {
  const int planks = 4;
  int plank = static_cast<int>(u * planks);
  float fx = u * planks - plank;
  float grain = 0.5f + 0.5f * std::sin((v * 3 + fbm(u, v, 4, seed + plank) * 2.5f) * kTau * 2);
  float seam = smooth(0.0f, 0.05f, std::min(fx, 1 - fx));
  RGB c = mix(hex(0xa2703f), hex(0xc89a62), grain) * (0.9f + 0.1f * rnd2(plank, 0, seed));
  return c * (0.55f + 0.45f * seam);
}
RGB metal(float u, float v, uint32_t seed) {
  float brushed = noise(u * 0.05f, v, 64, seed);
  float fx = std::fmod(u * 2, 1.0f), fy = std::fmod(v * 2, 1.0f);
  float rivet = 1 - smooth(0.04f, 0.06f, std::hypot(fx - 0.12f, fy - 0.12f));
  float panel = smooth(0.0f, 0.03f, std::min({fx, 1 - fx, fy, 1 - fy}));
  RGB c = hex(0xb8bec6) * (0.88f + 0.12f * brushed);
  c = c * (0.7f + 0.3f * panel);
  return mix(c, hex(0xe8ecf0), rivet);
}
RGB tile(float u, float v, uint32_t seed) {
  float fx = std::fmod(u * 2, 1.0f), fy = std::fmod(v * 2, 1.0f);
  int ix = static_cast<int>(u * 2), iy = static_cast<int>(v * 2);
  float grout = smooth(0.02f, 0.05f, std::min({fx, 1 - fx, fy, 1 - fy}));
  float n = fbm(u, v, 8, seed);
  RGB c = ((ix + iy) % 2 ? hex(0xf2f2f2) : hex(0xdcdcdc)) * (0.92f + 0.08f * n);
  return mix(hex(0x9a9a9a), c, grout);
}
RGB checker(float u, float v, uint32_t) {
  int ix = static_cast<int>(u * 2), iy = static_cast<int>(v * 2);
  return (ix + iy) % 2 ? hex(0xffffff) : hex(0xcfcfcf);
}
RGB water(float u, float v, uint32_t seed) {
  float n = fbm(u, v, 4, seed);
  float w = 0.5f + 0.5f * std::sin((u + v + n * 0.5f) * kTau * 3);
  return mix(hex(0x3f8fd0), hex(0x8ed0f5), w * 0.6f + n * 0.4f);
}
RGB lava(float u, float v, uint32_t seed) {
  float n = fbm(u, v, 4, seed);
  float hot = smooth(0.45f, 0.7f, n);
  return mix(hex(0x5a1a0a), hex(0xffb030), hot);
}
RGB dirt(float u, float v, uint32_t seed) {
  float n = fbm(u, v, 8, seed);
  float pebble = smooth(0.7f, 0.75f, noise(u, v, 24, seed + 4));
  return mix(hex(0x8a6a4a), hex(0xb08a62), n) * (1 - 0.15f * pebble);
}
RGB snow(float u, float v, uint32_t seed) {
  float n = fbm(u, v, 8, seed);
  return mix(hex(0xe6eef5), hex(0xffffff), n);
}
RGB grain(float u, float v, uint32_t seed) {
  float n = fbm(u, v, 8, seed);
  return hex(0xffffff) * (0.85f + 0.15f * n);
}

}  // namespace

uint32_t nameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast keeps bytes above 127 from being sign-extended into the upper bits, so the hash
    // does not depend on whether char is signed.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

Image surfaceTexture(std::string_view rawName) {
  std::string name = lower(rawName);
  uint32_t seed = nameHash(name);
  if (name.empty() || name == "white" || name == "none") {
    return surface([](float, float) { return RGB{1, 1, 1}; });
  }
  using Pattern = RGB (*)(float, float, uint32_t);
  // The first word found wins, so the order decides for names that hold several: "sandstone"
  // becomes stone, because that entry stands before sand. Words also match inside longer ones, as
  // "ice" does in "slice".
  static const std::array<std::pair<const char*, Pattern>, 16> patterns = {{
      {"brick", brick},
      {"wall", brick},
      {"stone", stone},
      {"rock", stone},
      {"cobble", stone},
      {"sand", sand},
      {"ice", ice},
      {"grass", grass},
      {"wood", wood},
      {"metal", metal},
      {"iron", metal},
      {"checker", checker},
      {"tile", tile},
      {"water", water},
      {"lava", lava},
      {"dirt", dirt},
  }};
  for (const auto& [word, fn] : patterns) {
    if (has(name, word)) return surface([fn, seed](float u, float v) { return fn(u, v, seed); });
  }
  if (has(name, "snow")) return surface([seed](float u, float v) { return snow(u, v, seed); });
  if (has(name, "floor") || has(name, "land") || has(name, "ground")) {
    return surface([seed](float u, float v) { return tile(u, v, seed); });
  }
  // Unknown names still differ from one another.
  static const std::array<Pattern, 6> fallback = {stone, tile, grain, dirt, brick, metal};
  // The hash both picks the pattern and seeds it, so an unknown name keeps its look until its
  // spelling, case aside, or this table changes.
  Pattern fn = fallback[seed % fallback.size()];
  return surface([fn, seed](float u, float v) { return fn(u, v, seed); });
}

}  // namespace client
