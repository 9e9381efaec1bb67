// The sprite drawings of picture.h: each sprite is drawn from signed distance
// shapes on a 128 x 128 canvas with premultiplied alpha.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "app/client/picture.h"

namespace client {

namespace {

// Angles are in radians and y grows downwards, so a growing angle turns clockwise on the canvas
// and -kTau / 4 points straight up.
constexpr float kTau = 6.28318530718f;

// Matches anywhere inside the name, not whole words, and is case-sensitive. The public functions
// below therefore lower-case the name before they test it.
bool has(const std::string& s, std::string_view w) {
  return s.find(w) != std::string::npos;
}
// The roster's rating pictures: "s0s" .. "s8s" (lower case).
bool isRatingName(const std::string& s) {
  // The length test comes first so that the index reads stay in range. The digit range keeps
  // name[1] - '0' within 0 .. 8: "s3s" gives 3, while "s9s" is not a rating name.
  return s.size() == 3 && s[0] == 's' && s[2] == 's' && s[1] >= '0' && s[1] <= '8';
}
// The canvas edge in drawing units, which is also the default lower end of vgrad.
constexpr float S = kSpriteSize;

// Colour with straight (not premultiplied) alpha, each channel in 0 .. 1. Canvas::paint does the
// multiplying, so shades must not do it themselves.
struct Col {
  float r, g, b, a = 1;
};
// Takes 0xRRGGBB with the alpha given apart: 0xd99a14 has red 0xd9 = 217, which becomes 217 / 255
// = 0.85.
Col hexc(uint32_t v, float a = 1) {
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}
// Blends alpha along with the colour. t is not clamped here, so a caller that computes t has to
// keep it within 0 .. 1.
Col mixc(Col x, Col y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Hue is counted in turns and wraps, so 1.25 is the same as 0.25. A hue of 0.5 gives i = 3 and f =
// 0, hence q = v and the colour {p, v, v}, a cyan.
Col hsvc(float h, float s, float v) {
  h -= std::floor(h);
  float i = std::floor(h * 6), f = h * 6 - i;
  float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  // A tiny negative hue can round up to exactly 1 after the wrap, which makes i = 6; the remainder
  // brings it back to sector 0.
  switch (static_cast<int>(i) % 6) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

using Sdf = std::function<float(float, float)>;
using Shade = std::function<Col(float, float)>;

// Canvas with premultiplied colour in floats.
struct Canvas {
  // Drawings are made in a 128-unit square; a larger canvas draws them finer.
  explicit Canvas(int n = kSpriteSize) : size(n), c(static_cast<size_t>(n) * n * 4, 0.0f) {}
  // Edge length in pixels, which may differ from the 128 units that the drawings use as
  // coordinates.
  int size;
  // Rows from the top, four floats (r, g, b, a) per pixel, starting fully transparent.
  std::vector<float> c;
  // Paints a shape (negative distance inside) with a colour per pixel.
  void paint(const Sdf& d, const Shade& shade) {
    // Drawing units per pixel: 1 on a 128-pixel canvas, 0.5 on a 256-pixel one. It scales
    // coordinates up to units and distances back to pixels.
    float unit = static_cast<float>(kSpriteSize) / size;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Shapes are sampled at pixel centres, so a shape centred on 64 comes out symmetric
        // between pixels 63 and 64.
        float px = (x + 0.5f) * unit, py = (y + 0.5f) * unit;
        // Softens the edge over one pixel: a centre right on the outline is half covered, one half
        // a pixel inside is fully covered, and one half a pixel outside is not covered. This
        // relies on d being a real distance near the outline; a scaled one would blur or harden
        // the edge.
        float cover = std::clamp(0.5f - d(px, py) / unit, 0.0f, 1.0f);
        // Leaves the pixel as it is and spares the shade call, so a shade runs only where its
        // shape has some cover.
        if (cover <= 0) continue;
        Col col = shade(px, py);
        float a = col.a * cover;
        float* p = &c[(static_cast<size_t>(y) * size + x) * 4];
        // Source-over blending: the new colour is multiplied by its alpha here, while the stored
        // one already is. White at alpha 0.5 over opaque black gives 0.5 in each colour channel
        // and alpha 1. Later paints therefore lie on top of earlier ones.
        p[0] = col.r * a + p[0] * (1 - a);
        p[1] = col.g * a + p[1] * (1 - a);
        p[2] = col.b * a + p[2] * (1 - a);
        p[3] = a + p[3] * (1 - a);
      }
  }
  void paint(const Sdf& d, Col col) {
    // The colour is captured by value, so the shade holds no reference to the parameter.
    paint(d, [col](float, float) { return col; });
  }
  Image image() const {
    Image img;
    img.width = img.height = size;
    // The bytes stay premultiplied, which skillIcon depends on when it lays one picture over
    // another. Adding 0.5 rounds to the nearest byte: 0.5 becomes 128.
    img.rgba.resize(c.size());
    for (size_t i = 0; i < c.size(); ++i)
      img.rgba[i] = static_cast<uint8_t>(std::clamp(c[i], 0.0f, 1.0f) * 255 + 0.5f);
    return img;
  }
};

// ---- distance shapes ----
Sdf circle(float cx, float cy, float r) {
  // The numbers are captured by value, as in the other shape makers, so the returned function
  // outlives this call.
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// r is the radius of the band's middle line and w its full width: r = 38 with w = 5 covers radii
// 35.5 to 40.5.
Sdf ring(float cx, float cy, float r, float w) {
  return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - w * 0.5f; };
}
// hw and hh are half sizes that include the rounding, so a larger radius trims the corners without
// growing the box.
Sdf box(float cx, float cy, float hw, float hh, float radius) {
  return [=](float x, float y) {
    float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // The first term measures outside the inner, unrounded box, where only positive parts count.
    // The second is the negative depth within it. At any point one of the two is zero, and taking
    // off radius moves the outline out to the rounded edge.
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}
// A line of full width w with round ends that reach w / 2 past both end points.
Sdf segment(float ax, float ay, float bx, float by, float w) {
  return [=](float x, float y) {
    float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
    float len2 = bax * bax + bay * bay;
    // h is the nearest point along the line, 0 at a and 1 at b. When both ends coincide the
    // division is skipped and the shape becomes a disc of diameter w, which snake uses as its
    // starting piece.
    float h = len2 > 1e-6f ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(pax - bax * h, pay - bay * h) - w * 0.5f;
  };
}
// A polygon given by its corners (either winding); distance is exact outside and inside.
Sdf polygon(std::vector<std::array<float, 2>> pts) {
  return [pts](float x, float y) {
    float d = 1e9f;
    bool inside = false;
    // j trails i by one and starts at the last corner, so the closing edge is included. With no
    // corners the loop does not run and the distance stays 1e9, which paints nothing.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      auto [xi, yi] = pts[i];
      auto [xj, yj] = pts[j];
      float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
      // Neighbouring corners must differ, since this divides by the squared edge length.
      float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
      // Even-odd test: a ray towards larger x flips inside at each edge it crosses. Using the same
      // strict comparison for both ends counts a shared corner once, and it also rules out
      // horizontal edges before the division by yj - yi.
      if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
    }
    return inside ? -d : d;
  };
}
// The nearer shape wins. Where the shapes overlap the value is only a bound on the depth, but the
// sign, and so the filled area, is right.
Sdf unite(Sdf a, Sdf b) {
  return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf intersect(Sdf a, Sdf b) {
  return [a, b](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Sdf cut(Sdf a, Sdf b) {
  // Negating b swaps its inside and outside, so what remains is the part of a that lies outside b.
  return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
// Gives 2 * n corners that alternate between radius ro and ri, starting with an outer tip straight
// up when turn is 0. With n = 5 the corners are 36 degrees apart.
std::vector<std::array<float, 2>> starPoints(float cx, float cy, float ro, float ri, int n, float turn = 0) {
  std::vector<std::array<float, 2>> p;
  for (int i = 0; i < n * 2; ++i) {
    float a = -kTau / 4 + turn + kTau * i / (n * 2);
    float r = i % 2 ? ri : ro;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}
// Vertical gradient light at the top.
Shade vgrad(Col top, Col bottom, float y0 = 0, float y1 = S) {
  // Above y0 and below y1 the end colours simply continue. The two must differ, as their
  // difference is the divisor.
  return [=](float, float y) { return mixc(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}
// A sphere-like radial shade with the light from the top-left.
Shade orbShade(float cx, float cy, float r, Col base, Col light) {
  return [=](float x, float y) {
    // The brightest point sits 0.35 r up and left of the centre, and the base colour is reached
    // 1.4 r from there. With r = 50 that is 70 units, while the far lower-right edge is about 74.7
    // away, so that rim is pure base colour.
    float d = std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.35f)) / (r * 1.4f);
    return mixc(light, base, std::clamp(d, 0.0f, 1.0f));
  };
}
// Call it before painting the shape itself, or the shadow would cover it.
void shadow(Canvas& cv, const Sdf& d, float dy = 4) {
  // Sampling at y - dy moves the shape down by dy, and subtracting 1.5 from the distance grows it
  // by 1.5 units on every side.
  cv.paint([d, dy](float x, float y) { return d(x, y - dy) - 1.5f; }, Col{0, 0, 0, 0.28f});
}

// ---- drawings ----
Image coin() {
  Canvas cv;
  shadow(cv, circle(64, 64, 50));
  cv.paint(circle(64, 64, 50), orbShade(64, 64, 50, hexc(0xd99a14), hexc(0xffe680)));
  cv.paint(ring(64, 64, 38, 5), hexc(0xb07810));
  cv.paint(polygon(starPoints(64, 64, 26, 11, 5)), hexc(0xfff3b0));
  return cv.image();
}
Image heart(bool empty) {
  Canvas cv;
  auto h = unite(unite(circle(46, 50, 24), circle(82, 50, 24)), polygon({{{24, 58}, {104, 58}, {64, 106}}}));
  if (empty) {
    // A lost heart: its outline and a faint fill.
    cv.paint(h, Col{1, 1, 1, 0.25f});
    // Taking the absolute distance turns the filled shape into a band around its outline, 3.5
    // units to either side.
    cv.paint([h](float x, float y) { return std::fabs(h(x, y)) - 3.5f; }, hexc(0xffffff));
    return cv.image();
  }
  shadow(cv, h);
  cv.paint(h, vgrad(hexc(0xff7080), hexc(0xd0203a), 26, 106));
  cv.paint(circle(44, 44, 8), Col{1, 1, 1, 0.5f});
  return cv.image();
}
Image keyPic() {
  Canvas cv;
  // The shaft starts within the ring's own band (x 54 to 66 on that side), so handle and shaft
  // join without a gap.
  auto k = unite(
      ring(40, 64, 20, 12),
      unite(segment(58, 64, 112, 64, 12), unite(segment(96, 64, 96, 84, 10), segment(108, 64, 108, 80, 10))));
  shadow(cv, k);
  cv.paint(k, vgrad(hexc(0xffe680), hexc(0xd99a14), 40, 90));
  return cv.image();
}
Image starPic(Col c) {
  Canvas cv;
  auto s = polygon(starPoints(64, 66, 56, 24, 5));
  shadow(cv, s);
  cv.paint(s, vgrad(c, mixc(c, hexc(0x000000), 0.35f), 10, 120));
  return cv.image();
}
Image orb(Col base, Col light) {
  Canvas cv;
  // The halo fades from alpha 0.35 at the middle to 0 at radius 58. The body painted next hides
  // the inner 40 units, so what shows begins at about 0.35 * (1 - 40 / 58) = 0.11.
  cv.paint(circle(64, 64, 58), [](float x, float y) {
    float d = std::hypot(x - 64, y - 64) / 58;
    return Col{1, 1, 1, std::clamp(0.35f * (1 - d), 0.0f, 1.0f)};
  });
  cv.paint(circle(64, 64, 40), orbShade(64, 64, 40, base, light));
  cv.paint(circle(50, 50, 9), Col{1, 1, 1, 0.7f});
  return cv.image();
}
Image flag(Col c) {
  Canvas cv;
  cv.paint(segment(34, 14, 34, 118, 7), hexc(0x8a6a4a));
  cv.paint(polygon({{{38, 18}, {110, 34}, {38, 62}}}), vgrad(c, mixc(c, hexc(0x000000), 0.3f), 18, 62));
  return cv.image();
}
Image cloud() {
  Canvas cv;
  // The box fills the gaps between the puffs and gives a flat base: its lower edge, 84 + 14 = 98,
  // matches the bottom of the left puff, 72 + 26.
  auto c = unite(unite(circle(44, 72, 26), circle(70, 56, 32)),
                 unite(circle(94, 74, 22), box(66, 84, 44, 14, 12)));
  cv.paint(c, vgrad(hexc(0xffffff), hexc(0xdde6ee), 24, 100));
  return cv.image();
}
Image bomb() {
  Canvas cv;
  // The fuse goes first so that the body covers its lower end.
  cv.paint(segment(84, 36, 100, 18, 6), hexc(0x8a6a4a));
  cv.paint(circle(102, 16, 8), hexc(0xffb030));
  cv.paint(circle(60, 72, 42), orbShade(60, 72, 42, hexc(0x202028), hexc(0x707080)));
  return cv.image();
}
Image bubble() {
  Canvas cv;
  auto b = unite(box(64, 56, 54, 38, 20), polygon({{{40, 86}, {64, 86}, {36, 114}}}));
  shadow(cv, b, 3);
  cv.paint(b, hexc(0xffffff));
  return cv.image();
}
Image arrow() {
  Canvas cv;
  auto a = polygon({{{64, 10}, {112, 62}, {82, 62}, {82, 116}, {46, 116}, {46, 62}, {16, 62}}});
  shadow(cv, a);
  cv.paint(a, vgrad(hexc(0xffffff), hexc(0xd8d8d8)));
  return cv.image();
}
Image bolt(Col c) {
  Canvas cv;
  auto b = polygon({{{74, 8}, {28, 72}, {60, 72}, {48, 120}, {100, 52}, {68, 52}}});
  shadow(cv, b);
  cv.paint(b, vgrad(c, mixc(c, hexc(0xffffff), 0.5f)));
  return cv.image();
}
Image flame() {
  Canvas cv;
  auto outer = unite(circle(64, 84, 34), polygon({{{30, 84}, {64, 8}, {98, 84}}}));
  cv.paint(outer, vgrad(hexc(0xffd040), hexc(0xff4010), 10, 118));
  cv.paint(unite(circle(64, 92, 18), polygon({{{46, 92}, {64, 50}, {82, 92}}})), hexc(0xfff0a0));
  return cv.image();
}
Image mushroom() {
  Canvas cv;
  cv.paint(box(64, 92, 16, 24, 8), hexc(0xf0e6d0));
  // The box removes everything from y = 80 down, leaving a dome from y = 20 to 80, the same range
  // as the gradient. The stem begins at y = 68, so the cap, painted after it, overlaps its top.
  auto cap = cut(circle(64, 70, 50), box(64, 110, 60, 30, 0));
  cv.paint(cap, vgrad(hexc(0xa050d0), hexc(0x6a2090), 20, 80));
  cv.paint(unite(circle(44, 52, 8), unite(circle(74, 40, 9), circle(92, 62, 7))), hexc(0xffffff, 0.9f));
  return cv.image();
}
Image spike() {
  Canvas cv;
  auto s = unite(polygon({{{14, 112}, {38, 24}, {62, 112}}}), polygon({{{66, 112}, {90, 24}, {114, 112}}}));
  cv.paint(s, vgrad(hexc(0xf0f0f0), hexc(0x707078), 24, 112));
  return cv.image();
}
Image lockPic() {
  Canvas cv;
  // A full ring is enough for the shackle because the body, painted next from y = 48 down, hides
  // its lower half.
  cv.paint(ring(64, 50, 24, 10), hexc(0x9098a0));
  cv.paint(box(64, 80, 40, 32, 8), vgrad(hexc(0xffd860), hexc(0xc08a10), 48, 112));
  cv.paint(unite(circle(64, 76, 8), box(64, 90, 3.5f, 10, 2)), hexc(0x5a4010));
  return cv.image();
}
Image medal(Col c) {
  Canvas cv;
  // The ribbons cross, the second over the first, and both end at y = 56, under the disc whose top
  // is at y = 44.
  cv.paint(polygon({{{40, 6}, {60, 6}, {72, 56}, {52, 56}}}), hexc(0x3060c0));
  cv.paint(polygon({{{88, 6}, {68, 6}, {56, 56}, {76, 56}}}), hexc(0xc03040));
  cv.paint(circle(64, 80, 36), orbShade(64, 80, 36, c, mixc(c, hexc(0xffffff), 0.6f)));
  cv.paint(polygon(starPoints(64, 80, 20, 9, 5)), Col{1, 1, 1, 0.85f});
  return cv.image();
}
// The roster's rating picture ("s0s" .. "s8s"): a shield in the rating's
// colour (the colours of the rating badges), dark in the middle for its number.
Image ratingShield(Col c) {
  Canvas cv;
  auto shield = polygon({{{64, 122}, {112, 92}, {112, 18}, {64, 6}, {16, 18}, {16, 92}}});
  shadow(cv, shield, 3);
  cv.paint(shield, vgrad(mixc(c, hexc(0xffffff), 0.45f), mixc(c, hexc(0x000000), 0.15f)));
  // A smaller copy of the outline: its sides are 38 units from the middle against 48, so a bright
  // rim of 10 units stays visible.
  cv.paint(polygon({{{64, 112}, {102, 88}, {102, 25}, {64, 15}, {26, 25}, {26, 88}}}),
           Col{0.08f, 0.1f, 0.16f, 0.55f});
  // The number is set on it in the text face (see spriteTitle).
  return cv.image();
}

Image person(Col c) {
  Canvas cv;
  cv.paint(box(64, 64, 54, 60, 14), vgrad(mixc(c, hexc(0xffffff), 0.4f), c));
  cv.paint(circle(64, 46, 20), hexc(0xffffff, 0.95f));
  // The shoulders are the top of a large disc, from y = 78 down to the cut at y = 118. What the
  // box leaves of the disc below y = 138 is off the canvas.
  cv.paint(cut(circle(64, 118, 40), box(64, 128, 60, 10, 0)), hexc(0xffffff, 0.95f));
  return cv.image();
}
Image pin(Col c) {
  Canvas cv;
  auto p = unite(circle(64, 48, 36), polygon({{{34, 62}, {94, 62}, {64, 122}}}));
  shadow(cv, p);
  cv.paint(p, vgrad(c, mixc(c, hexc(0x000000), 0.3f)));
  cv.paint(circle(64, 48, 14), hexc(0xffffff));
  return cv.image();
}
Image trap() {
  Canvas cv;
  cv.paint(ring(64, 64, 44, 10), hexc(0x707880));
  for (int i = 0; i < 10; ++i) {
    float a = kTau * i / 10;
    float cx = 64 + 44 * std::cos(a), cy = 64 + 44 * std::sin(a);
    float ix = 64 + 26 * std::cos(a), iy = 64 + 26 * std::sin(a);
    // The vector (sin a, -cos a) is at right angles to the spoke, so each tooth has a base 16
    // units wide on the ring and its tip at radius 26, pointing inwards.
    cv.paint(polygon({{{cx + 8 * std::sin(a), cy - 8 * std::cos(a)},
                       {cx - 8 * std::sin(a), cy + 8 * std::cos(a)},
                       {ix, iy}}}),
             hexc(0xc8d0d8));
  }
  return cv.image();
}
Image snake() {
  Canvas cv;
  Sdf body = segment(24, 96, 24, 96, 1);
  // Start of the tail, set apart from the curve: the first piece runs from here to the curve's
  // point for i = 1.
  float px = 20, py = 100;
  for (int i = 1; i <= 24; ++i) {
    float t = i / 24.0f;
    float x = 20 + 88 * t, y = 64 + 30 * std::sin(t * kTau * 1.2f);
    // Every piece starts where the last one ended, and the round ends hide the joints. The width
    // tapers from about 18 to 12. Each unite wraps the body so far, so one distance lookup runs
    // through all the pieces and more steps make the drawing slower.
    body = unite(body, segment(px, py, x, y, 18 - 6 * t));
    px = x;
    py = y;
  }
  cv.paint(body, vgrad(hexc(0x80d050), hexc(0x308020)));
  // After the loop px and py hold the end of the curve, about (108, 92.5), so the eye follows the
  // head if the curve changes.
  cv.paint(circle(px - 2, py - 4, 4), hexc(0x000000));
  return cv.image();
}

// The joystick and plain shapes that widgets are drawn from (white, for tinting).
Image uiShape(std::string_view name) {
  Canvas cv;
  if (name == "ui:white") {
    // A constant negative distance gives full cover everywhere, border pixels included, so the
    // square has no soft edge.
    cv.paint([](float, float) { return -1.0f; }, hexc(0xffffff));
  } else if (name == "ui:rounded") {
    // A half size of 63 rather than 64 leaves one unit free at the border, so the soft edge is not
    // clipped.
    cv.paint(box(64, 64, 63, 63, 28), hexc(0xffffff));
  } else if (name == "ui:circle") {
    cv.paint(circle(64, 64, 63), hexc(0xffffff));
  } else if (name == "ui:ring") {
    cv.paint(ring(64, 64, 58, 8), hexc(0xffffff));
  } else if (name == "ui:knob") {
    cv.paint(circle(64, 64, 62), orbShade(64, 64, 62, hexc(0xc8ccd2), hexc(0xffffff)));
  } else if (name == "ui:glow") {
    cv.paint(circle(64, 64, 63), [](float x, float y) {
      float d = std::hypot(x - 64, y - 64) / 63;
      float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      // Squaring makes the glow fall off faster near the middle: halfway out the alpha is 0.25
      // instead of 0.5.
      return Col{1, 1, 1, a * a};
    });
  } else if (name == "ui:shadow") {
    cv.paint(box(64, 64, 60, 60, 28), [](float x, float y) {
      // The larger of the two axis distances gives square contours. Alpha has dropped to 1 - 60 /
      // 64 = 0.06 at the sides, so the shape ends almost unseen.
      float d = std::max(std::fabs(x - 64), std::fabs(y - 64)) / 64;
      return Col{0, 0, 0, std::clamp(1.0f - d, 0.0f, 1.0f)};
    });
  } else {
    // Takes "ui:box", which spritePicture asks for when a name is a panel, and also every "ui:"
    // name that is not listed above.
    cv.paint(box(64, 64, 63, 63, 20), hexc(0xffffff));
  }
  return cv.image();
}

// A maze emblem for the logos; the variant changes the colours.
Image logo(bool second) {
  // Only the pixel count grows; the coordinates below are still those of the 128-unit square.
  Canvas cv(kLogoSize);
  Col bg = second ? hexc(0x2a4d8f) : hexc(0x8f2a4d);
  Col fg = second ? hexc(0xfff0b0) : hexc(0xd0f0ff);
  cv.paint(box(64, 64, 62, 62, 18), vgrad(mixc(bg, hexc(0xffffff), 0.2f), bg));
  const char* rows[] = {"#########", "#...#...#", "#.#.#.#.#", "#.#...#.#",
                        "#.#####.#", "#.......#", "####.####"};
  // The bounds must match the rows table, 7 strings of 9 cells. Cells are 11.25 units apart and
  // blocks 10.8 wide, which leaves thin lines between them.
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 9; ++c)
      if (rows[r][c] == '#') cv.paint(box(19 + c * 11.25f, 16 + r * 11.25f, 5.4f, 5.4f, 1.5f), fg);
  // x = 64 is the centre of column 4 (19 + 4 * 11.25), and y = 72 is close to the centre of row 5
  // (72.25), the open corridor above the exit.
  cv.paint(circle(64, 72, 5), hexc(0xffd040));  // the runner; the title goes below (see the atlas)
  return cv.image();
}

// A skill's icon: a light round button (the scene tints it in the skill's
// colour) with a dark mark that tells the skill.
Image skillIcon(const std::string& name) {
  Canvas cv;
  shadow(cv, circle(64, 64, 58), 3);
  cv.paint(circle(64, 64, 58), vgrad(hexc(0xffffff), hexc(0xc8ccd4)));
  cv.paint(ring(64, 64, 52, 4), Col{1, 1, 1, 0.9f});
  Col ink = hexc(0x1b2433, 0.9f);
  // Points right; s scales it around (x, y), so copies can be placed side by side at any size.
  auto chevron = [&](float x, float y, float s) {
    return polygon({{{x - 12 * s, y - 22 * s},
                     {x + 14 * s, y},
                     {x - 12 * s, y + 22 * s},
                     {x - 22 * s, y + 14 * s},
                     {x - 6 * s, y},
                     {x - 22 * s, y - 14 * s}}});
  };
  auto arrowUp = [&](float x, float y, float s) {
    return polygon({{{x, y - 28 * s},
                     {x + 22 * s, y - 4 * s},
                     {x + 9 * s, y - 4 * s},
                     {x + 9 * s, y + 26 * s},
                     {x - 9 * s, y + 26 * s},
                     {x - 9 * s, y - 4 * s},
                     {x - 22 * s, y - 4 * s}}});
  };
  // The first matching word decides, so the order of the branches matters where one word contains
  // another.
  if (has(name, "jump")) {
    cv.paint(arrowUp(64, 56, 1), ink);
    cv.paint(box(64, 96, 28, 4, 2), ink);
  } else if (has(name, "dash")) {
    cv.paint(unite(chevron(54, 64, 1), chevron(82, 64, 1)), ink);
  } else if (has(name, "charge")) {
    // A ram's run: a block arrow with speed lines behind it.
    cv.paint(polygon({{{58, 40}, {96, 64}, {58, 88}, {58, 74}, {40, 74}, {40, 54}, {58, 54}}}), ink);
    for (int i = 0; i < 3; ++i) cv.paint(box(26, 50 + i * 14, 8, 2.5f, 1), ink);
  } else if (has(name, "basespeed") || has(name, "boot") || has(name, "shoe")) {
    // This branch has to stay ahead of the "speed" one: "basespeed" contains "speed" and would get
    // the chevrons instead of the boot.
    cv.paint(polygon({{{46, 30}, {66, 30}, {66, 70}, {94, 80}, {96, 96}, {40, 96}}}), ink);
    cv.paint(box(68, 100, 30, 3, 1.5f), ink);
  } else if (has(name, "speed") || has(name, "sprint")) {
    cv.paint(unite(unite(chevron(44, 64, 0.8f), chevron(66, 64, 0.8f)), chevron(88, 64, 0.8f)), ink);
  } else if (has(name, "fly") || has(name, "wing")) {
    cv.paint(unite(polygon({{{64, 70}, {22, 40}, {30, 62}, {20, 70}, {34, 80}}}),
                   polygon({{{64, 70}, {106, 40}, {98, 62}, {108, 70}, {94, 80}}})),
             ink);
    cv.paint(circle(64, 72, 8), ink);
  } else if (has(name, "giant") || has(name, "grow")) {
    cv.paint(unite(arrowUp(44, 60, 0.7f), arrowUp(84, 60, 0.7f)), ink);
    cv.paint(box(64, 98, 34, 5, 2), ink);
  } else if (has(name, "antman") || has(name, "shrink") || has(name, "small")) {
    // Arrows closing in on a dot.
    cv.paint(circle(64, 64, 7), ink);
    for (int i = 0; i < 4; ++i) {
      // The half step puts the four arrows on the diagonals, at 45, 135, 225 and 315 degrees.
      // Their tips stop 14 units from the centre, clear of the dot of radius 7.
      float a = kTau * (i + 0.5f) / 4, c = std::cos(a), s = std::sin(a);
      cv.paint(segment(64 + 40 * c, 64 + 40 * s, 64 + 20 * c, 64 + 20 * s, 6), ink);
      cv.paint(polygon({{{64 + 14 * c, 64 + 14 * s},
                         {64 + 26 * c - 8 * s, 64 + 26 * s + 8 * c},
                         {64 + 26 * c + 8 * s, 64 + 26 * s - 8 * c}}}),
               ink);
    }
  } else if (has(name, "kid") || has(name, "child")) {
    cv.paint(circle(64, 46, 13), ink);
    cv.paint(box(64, 80, 16, 20, 8), ink);
  } else if (has(name, "invincible") || has(name, "immortal")) {
    cv.paint(polygon(starPoints(64, 66, 36, 15, 5)), ink);
    cv.paint(polygon(starPoints(64, 66, 14, 6, 5)), Col{1, 1, 1, 0.9f});
  } else if (has(name, "shield") || has(name, "guard")) {
    cv.paint(polygon({{{64, 28}, {94, 38}, {90, 72}, {64, 100}, {38, 72}, {34, 38}}}), ink);
    cv.paint(polygon({{{64, 40}, {82, 46}, {80, 70}, {64, 86}}}), Col{1, 1, 1, 0.35f});
  } else if (has(name, "farview") || has(name, "view") || has(name, "eye") || has(name, "hawk")) {
    // Two discs of radius 50 with centres 72 apart overlap in a lens 28 units high, y 50 to 78,
    // into which the white disc of diameter 26 just fits.
    cv.paint(intersect(circle(64, 100, 50), circle(64, 28, 50)), ink);
    cv.paint(circle(64, 64, 13), Col{1, 1, 1, 0.95f});
    cv.paint(circle(64, 64, 7), ink);
  } else if (has(name, "trace") || has(name, "track") || has(name, "foot")) {
    cv.paint(unite(box(50, 78, 9, 14, 8), box(78, 50, 9, 14, 8)), ink);
    cv.paint(unite(circle(50, 58, 4), circle(78, 30, 4)), ink);
  } else if (has(name, "warp") || has(name, "teleport")) {
    cv.paint(ring(64, 64, 26, 7), ink);
    cv.paint(ring(64, 64, 12, 5), ink);
  } else if (has(name, "bomb")) {
    cv.paint(circle(60, 70, 24), ink);
    cv.paint(segment(74, 50, 86, 36, 5), ink);
  } else if (has(name, "wall")) {
    // Odd rows shift 8 units to the left so that the upright joints do not line up.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) cv.paint(box(40 + c * 24 - (r % 2) * 8, 42 + r * 22, 10, 9, 2), ink);
  } else if (has(name, "key")) {
    cv.paint(unite(ring(46, 64, 12, 7), segment(58, 64, 92, 64, 7)), ink);
    cv.paint(segment(86, 64, 86, 76, 6), ink);
  } else if (has(name, "trap")) {
    cv.paint(ring(64, 64, 24, 6), ink);
    for (int i = 0; i < 8; ++i) {
      float a = kTau * i / 8;
      cv.paint(segment(64 + 24 * std::cos(a), 64 + 24 * std::sin(a), 64 + 36 * std::cos(a),
                       64 + 36 * std::sin(a), 5),
               ink);
    }
  } else {
    // Skills with pictures of their own (gold, fire, snake, star, ...): that
    // picture, smaller, on the button.
    std::string thing = name;
    // Longer words come first so that no scraps remain: "skillicon_gold" becomes "gold", whereas
    // removing "skill" and then "icon" would leave "_gold". Each word is erased at most once.
    for (const char* word : {"skillicon_", "skillicon", "skill_", "skill", "icon"}) {
      size_t at = thing.find(word);
      if (at != std::string::npos) thing.erase(at, std::string_view(word).size());
    }
    // spritePicture sends a name here only if it contains "skill", and at least one such word has
    // just been erased. The name is thus shorter on every round, and the recursion ends even if
    // "skill" is still in it.
    Image inner = thing.empty() ? Image{} : spritePicture(thing);
    Image out = cv.image();
    // The loop uses the same coordinates for both images, so a picture of any other size is left
    // out and the button stays plain.
    if (inner.width == kSpriteSize) {
      for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
          // Sampled at 70 % of its size around the middle.
          int sx = static_cast<int>((x - 64) / 0.7f + 64), sy = static_cast<int>((y - 64) / 0.7f + 64);
          // Positions that fall outside the small picture keep the button's own pixel. Across, x =
          // 18 maps to -1 and is skipped, while 19 to 108 are drawn.
          if (sx < 0 || sy < 0 || sx >= kSpriteSize || sy >= kSpriteSize) continue;
          const uint8_t* s = inner.px(sx, sy);
          uint8_t* d = out.px(x, y);
          // Source-over in bytes for premultiplied pixels. As no colour byte of the picture
          // exceeds its alpha, the sum stays within 255.
          for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(s[c] + d[c] * (255 - s[3]) / 255);
        }
    }
    return out;
  }
  return cv.image();
}

// A sprite for a name that matches no drawing: a badge in the name's colour
// with a mark chosen by the name.
Image badge(std::string_view name) {
  uint32_t h = nameHash(name);
  // Hue and mark come from different parts of the hash, so badges can share a colour and still
  // differ in their mark. A hash of 1000 gives hue 280 / 360 and, as 1000 >> 9 is 1, the lightning
  // mark.
  Col c = hsvc((h % 360) / 360.0f, 0.55f, 0.85f);
  Canvas cv;
  cv.paint(box(64, 64, 58, 58, 20), vgrad(mixc(c, hexc(0xffffff), 0.35f), c));
  cv.paint(ring(64, 64, 52, 3), Col{1, 1, 1, 0.5f});
  Col mark{1, 1, 1, 0.92f};
  switch ((h >> 9) % 6) {
    case 0:
      cv.paint(polygon(starPoints(64, 66, 34, 15, 5)), mark);
      break;
    case 1:
      cv.paint(polygon({{{72, 24}, {40, 70}, {62, 70}, {54, 106}, {90, 56}, {68, 56}}}), mark);
      break;
    case 2:
      cv.paint(ring(64, 64, 26, 10), mark);
      break;
    case 3:
      cv.paint(polygon({{{64, 26}, {100, 64}, {64, 102}, {28, 64}}}), mark);
      break;
    case 4:
      cv.paint(unite(box(64, 64, 30, 8, 3), box(64, 64, 8, 30, 3)), mark);
      break;
    default:
      cv.paint(polygon({{{40, 30}, {100, 64}, {40, 98}}}), mark);
      break;
  }
  return cv.image();
}

}  // namespace

// Tests run from top to bottom and the first word found decides, so moving a line changes the
// picture of names that hold several words: "GoldKey" is a coin because "gold" is tested before
// "key".
Image spritePicture(std::string_view rawName) {
  std::string name(rawName);
  // The cast is needed because tolower is undefined for negative values other than EOF, which the
  // bytes of non-ASCII names can be where char is signed.
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (name.rfind("ui:", 0) == 0) return uiShape(name);
  // Goes ahead of the plain pictures so that a name such as "Skill_Bomb" gets a button with a bomb
  // mark instead of the full-size bomb.
  if (has(name, "skill")) return skillIcon(name);
  // Unlike the other drawings this one is kLogoSize pixels wide, so callers must read the size
  // from the image.
  if (has(name, "logo")) return logo(has(name, "korean") || has(name, "kr") || has(name, "2"));
  if (has(name, "coin") || has(name, "gold") || has(name, "money")) return coin();
  if (has(name, "heart") || has(name, "hp") || has(name, "life")) return heart(has(name, "empty"));
  if (has(name, "lock")) return lockPic();
  if (has(name, "marker") || has(name, "pin")) return pin(hexc(0xffd040));
  if (has(name, "key")) return keyPic();
  if (has(name, "exp") || has(name, "orb")) return orb(hexc(0x2a70e0), hexc(0xb0e0ff));
  if (has(name, "star")) return starPic(hexc(0xffd040));
  if (has(name, "flag")) return flag(has(name, "2") ? hexc(0x40a0ff) : hexc(0xff4040));
  if (has(name, "cloud") || has(name, "smoke")) return cloud();
  if (has(name, "bomb")) return bomb();
  if (has(name, "bubble") || has(name, "chat")) return bubble();
  if (has(name, "arrow")) return arrow();
  if (has(name, "spark") || has(name, "electric") || has(name, "bolt") || has(name, "dash"))
    return bolt(hexc(0xffe040));
  if (has(name, "fire") || has(name, "flame")) return flame();
  if (has(name, "mushroom")) return mushroom();
  if (has(name, "spike")) return spike();
  if (has(name, "trap")) return trap();
  if (has(name, "snake")) return snake();
  // Rating badges 0..8: from bronze through silver and gold to jewel colours.
  static const uint32_t grades[] = {0xa0a0a8, 0xb87333, 0xc0c8d0, 0xe0b030, 0x40c0a0,
                                    0x4080e0, 0xa050e0, 0xe04060, 0xff9020};
  if (has(name, "badge")) {
    int g = 0;
    for (char ch : name)
      if (ch >= '0' && ch <= '9') g = ch - '0';
    return medal(hexc(grades[g]));
  }
  // The roster's rating pictures "s0s" .. "s8s".
  if (isRatingName(name)) return ratingShield(hexc(grades[name[1] - '0']));
  if (has(name, "grade") || has(name, "rank") || has(name, "medal")) return medal(hexc(0xe0b030));
  // The colour comes from the hash of the lower-cased name, so spelling the name with other
  // capitals does not change it.
  if (has(name, "char") || has(name, "card") || has(name, "player") || has(name, "profile"))
    return person(hsvc((nameHash(name) % 360) / 360.0f, 0.45f, 0.8f));
  if (has(name, "marker") || has(name, "pin") || has(name, "point")) return pin(hexc(0xff5050));
  if (has(name, "joystick") || has(name, "stick")) return uiShape("ui:ring");
  if (has(name, "circle") || has(name, "round") || has(name, "dot")) return uiShape("ui:circle");
  if (spriteIsPanel(name)) return uiShape("ui:box");
  return badge(name);
}

SpriteTitle spriteTitle(std::string_view rawName) {
  std::string name(rawName);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The title of a rating picture is its digit alone: "s3s" gives "3", to be set on the dark
  // middle of ratingShield.
  if (isRatingName(name)) return {std::string(1, name[1]), 0.62f, 0.78f};
  if (!has(name, "logo")) return {};
  // A "2" in the name is not tested here, although spritePicture does so for the colours: "logo2"
  // has the second colour set with the Latin title.
  bool korean = has(name, "korean") || has(name, "kr");
  return {korean ? "메이즈 레이스" : "MAZE RACE", 1.0f / 9, 0.89f};
}

// Lower-cases the name itself, so it can be called with a raw name as well as from spritePicture,
// where it is the last test before the badge.
bool spriteIsPanel(std::string_view rawName) {
  std::string name(rawName);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (name == "ui:box" || name == "ui:rounded") return true;
  // Must precede the word lists: "ui:white" would otherwise count as a panel through the word
  // "white".
  if (name.rfind("ui:", 0) == 0) return false;
  // Pictures of things come first (a "KeyBox" is a key, not a box).
  for (const char* thing :
       {"logo",    "coin",   "gold",     "money", "heart",    "hp",    "life",   "lock",     "key",
        "exp",     "orb",    "star",     "flag",  "cloud",    "smoke", "bomb",   "bubble",   "chat",
        "arrow",   "spark",  "electric", "bolt",  "dash",     "fire",  "flame",  "mushroom", "spike",
        "trap",    "snake",  "grade",    "rank",  "medal",    "badge", "char",   "card",     "player",
        "profile", "marker", "pin",      "point", "joystick", "stick", "circle", "round",    "dot"})
    if (has(name, thing)) return false;
  // Reached only when no thing was found, so "InfoPanel" is a panel, but "HpBar" is not: "hp" has
  // already returned false, in line with the heart that spritePicture draws for it.
  for (const char* panel : {"button", "btn", "panel", "back", "bg", "window", "box", "frame", "bar", "slot",
                            "white", "fill", "popup", "field", "input"})
    if (has(name, panel)) return true;
  return false;
}

}  // namespace client
