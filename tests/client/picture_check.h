// Reading a screenshot for the client's smoke tests: how much of the picture
// falls into broad colour classes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace clienttest {

struct ColourShare {
  double background = 0;  // within a few steps of the clear colour
  double red = 0;         // r well above g and b (bricks, flags, hearts)
  double green = 0;       // g above r and b (grass floors)
  double blue = 0;        // b well above r (buttons, ice)
  double yellow = 0;      // r and g high, b low (gold, keys, captions)
  double white = 0;       // all high (text, snow)
  double grey = 0;        // unsaturated mid tones (stone walls)
  double pale = 0;        // pale yellow-green (the first stages' floor tiles)
  int distinct = 0;       // distinct colours (quantised to 5 bits)
};

inline ColourShare shareOf(const std::vector<uint8_t>& rgba, int width, int height, uint32_t background) {
  ColourShare s;
  std::vector<bool> seen(1 << 15, false);
  double n = static_cast<double>(width) * height;
  int br = (background >> 16) & 255, bg = (background >> 8) & 255, bb = background & 255;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
    int q = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    if (!seen[q]) {
      seen[q] = true;
      ++s.distinct;
    }
    if (std::abs(r - br) < 6 && std::abs(g - bg) < 6 && std::abs(b - bb) < 6)
      s.background += 1;
    else if (r > 200 && g > 200 && b > 200)
      s.white += 1;
    else if (r > 150 && g > 120 && b < 90)
      s.yellow += 1;
    else if (r > g + 30 && r > b + 30)
      s.red += 1;
    else if (g > r + 20 && g > b + 20)
      s.green += 1;
    else if (b > r + 40)
      s.blue += 1;
    else if (std::max({r, g, b}) - std::min({r, g, b}) < 24 && r > 70 && r < 215)
      s.grey += 1;
    else if (g >= r && g > b + 25)
      s.pale += 1;
  }
  s.background /= n;
  s.red /= n;
  s.green /= n;
  s.blue /= n;
  s.yellow /= n;
  s.white /= n;
  s.grey /= n;
  s.pale /= n;
  return s;
}

}  // namespace clienttest
