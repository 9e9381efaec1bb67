/*
 * Turns rectangles, boxes, dials and free quads into plain triangles, stored in drawing order.
 * Shapes made of rectangles end in rectPart, and vertices are added through vertex, which counts
 * them into the last segment. Segments cut the vertex list wherever the clip changes or meshes
 * come between, so their order is the drawing order. Call clear before each new picture, since
 * clip and segments carry over from one call to the next.
 */
#include "app/client/batch2d.h"

#include <algorithm>
#include <cmath>

namespace client {

// Adding 0.5 rounds to the nearest step: red 1 at alpha 0.5 gives 128 for both red and alpha.
// Out-of-range input is clamped, so the cast cannot overflow.
void premultiply(eng::Color c, uint8_t out[4]) {
  float a = std::clamp(c.a, 0.0f, 1.0f);
  out[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * a * 255 + 0.5f);
  out[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * a * 255 + 0.5f);
  out[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * a * 255 + 0.5f);
  out[3] = static_cast<uint8_t>(a * 255 + 0.5f);
}

void Batch2D::setClip(int x, int y, int w, int h) {
  if (x == clipX_ && y == clipY_ && w == clipW_ && h == clipH_) return;
  clipX_ = x;
  clipY_ = y;
  clipW_ = w;
  clipH_ = h;
  // A segment that received nothing is replaced, so repeated clip changes do not pile up empty
  // ones.
  if (!segments.empty() && segments.back().count == 0 && segments.back().meshCount == 0) segments.pop_back();
  segments.push_back({vertices.size(), 0, x, y, w, h});
}

// Must run before vertex, which writes to segments.back(). A mesh segment cannot take vertices, so
// drawing after meshes opens a new one with the same clip.
void Batch2D::ensureSegment() {
  if (segments.empty() || segments.back().meshCount > 0)
    segments.push_back({vertices.size(), 0, clipX_, clipY_, clipW_, clipH_});
}

void Batch2D::addMeshes(const std::vector<uint32_t>& uiMeshIndices) {
  if (uiMeshIndices.empty()) return;
  // Starts at the current end of the vertices with a count of 0: the segment only marks the
  // meshes' place in the order.
  Segment2D s{vertices.size(), 0, clipX_, clipY_, clipW_, clipH_};
  s.meshFirst = meshes.size();
  s.meshCount = uiMeshIndices.size();
  meshes.insert(meshes.end(), uiMeshIndices.begin(), uiMeshIndices.end());
  if (!segments.empty() && segments.back().count == 0 && segments.back().meshCount == 0) segments.pop_back();
  segments.push_back(s);
}

void Batch2D::vertex(float x, float y, float z, float u, float v, float layer, const uint8_t col[4]) {
  vertices.push_back({x, y, z, u, v, layer, col[0], col[1], col[2], col[3]});
  segments.back().count++;
}

void Batch2D::rectPart(float x, float y, float w, float h, const AtlasRect& r, eng::Color c, float fx0,
                       float fx1, float fy0, float fy1) {
  if (w <= 0 || h <= 0 || fx1 <= fx0 || fy1 <= fy0) return;
  uint8_t col[4];
  premultiply(c, col);
  // Alpha below about 0.002 rounds to 0 and would draw nothing, so no vertices are spent on it.
  if (col[3] == 0) return;
  ensureSegment();
  // Position and picture are cut by the same fractions, so nothing is stretched: x 100, width 40
  // and 0.25 to 0.75 cover 110 to 130.
  float x0 = x + w * fx0, x1 = x + w * fx1, y0 = y + h * fy0, y1 = y + h * fy1;
  float u0 = r.u0 + (r.u1 - r.u0) * fx0, u1 = r.u0 + (r.u1 - r.u0) * fx1;
  float v0 = r.v0 + (r.v1 - r.v0) * fy0, v1 = r.v0 + (r.v1 - r.v0) * fy1;
  vertex(x0, y0, 0, u0, v0, r.layer, col);
  vertex(x1, y0, 0, u1, v0, r.layer, col);
  vertex(x1, y1, 0, u1, v1, r.layer, col);
  vertex(x0, y0, 0, u0, v0, r.layer, col);
  vertex(x1, y1, 0, u1, v1, r.layer, col);
  vertex(x0, y1, 0, u0, v1, r.layer, col);
}

void Batch2D::rect(float x, float y, float w, float h, const AtlasRect& r, eng::Color c) {
  rectPart(x, y, w, h, r, c, 0, 1, 0, 1);
}

void Batch2D::nineSlice(float x, float y, float w, float h, const AtlasRect& r, float border,
                        float drawBorder, eng::Color c) {
  // Borders may not cross: a box 20 wide with a border of 16 gets 10, and its middle column, now
  // of no width, is dropped by rectPart.
  drawBorder = std::min({drawBorder, w / 2, h / 2});
  if (drawBorder <= 0.5f) {
    rect(x, y, w, h, r, c);
    return;
  }
  // Picture pixels become atlas units: 16 of 64 pixels is a quarter of the picture's u range.
  float bu = border / r.width * (r.u1 - r.u0), bv = border / r.height * (r.v1 - r.v0);
  float xs[4] = {x, x + drawBorder, x + w - drawBorder, x + w};
  float ys[4] = {y, y + drawBorder, y + h - drawBorder, y + h};
  float us[4] = {r.u0, r.u0 + bu, r.u1 - bu, r.u1};
  float vs[4] = {r.v0, r.v0 + bv, r.v1 - bv, r.v1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      AtlasRect part = r;
      part.u0 = us[i];
      part.u1 = us[i + 1];
      part.v0 = vs[j];
      part.v1 = vs[j + 1];
      rect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j], part, c);
    }
}

void Batch2D::radial(float x, float y, float w, float h, const AtlasRect& r, eng::Color c, float fill) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  if (fill >= 0.999f) {
    rect(x, y, w, h, r, c);
    return;
  }
  if (fill <= 0.001f) return;
  uint8_t col[4];
  premultiply(c, col);
  if (col[3] == 0) return;
  ensureSegment();
  // A fan from the centre; each step stays on the rectangle's edge so the
  // picture is cut, not squeezed.
  float cx = x + w / 2, cy = y + h / 2;
  // Follows a ray from the centre to the nearer of the side and top or bottom edges. Angle 0
  // points up, as y grows downwards; in a 40 x 40 box, 45 degrees meets the corner. The 1e9 avoids
  // a division by zero along an axis.
  auto edgePoint = [&](float angle, float& px, float& py) {
    float dx = std::sin(angle), dy = -std::cos(angle);
    float sx = std::fabs(dx) > 1e-6f ? (w / 2) / std::fabs(dx) : 1e9f;
    float sy = std::fabs(dy) > 1e-6f ? (h / 2) / std::fabs(dy) : 1e9f;
    float s = std::min(sx, sy);
    px = cx + dx * s;
    py = cy + dy * s;
  };
  auto uvOf = [&](float px, float py, float& u, float& v) {
    u = r.u0 + (r.u1 - r.u0) * (px - x) / w;
    v = r.v0 + (r.v1 - r.v0) * (py - y) / h;
  };
  // A whole turn has 48 steps, so a fill of 0.25 takes 12 steps of 7.5 degrees.
  const int steps = std::max(2, static_cast<int>(std::ceil(fill * 48)));
  float end = fill * 2 * eng::kPi;
  float prevX, prevY;
  edgePoint(0, prevX, prevY);
  float cu, cv;
  uvOf(cx, cy, cu, cv);
  for (int i = 1; i <= steps; ++i) {
    float a = end * i / steps;
    float px, py;
    edgePoint(a, px, py);
    float u0, v0, u1, v1;
    uvOf(prevX, prevY, u0, v0);
    uvOf(px, py, u1, v1);
    vertex(cx, cy, 0, cu, cv, r.layer, col);
    vertex(prevX, prevY, 0, u0, v0, r.layer, col);
    vertex(px, py, 0, u1, v1, r.layer, col);
    prevX = px;
    prevY = py;
  }
}

void Batch2D::quad(const eng::Vec3 p[4], const AtlasRect& r, eng::Color c) {
  uint8_t col[4];
  premultiply(c, col);
  if (col[3] == 0) return;
  ensureSegment();
  vertex(p[0].x, p[0].y, p[0].z, r.u0, r.v0, r.layer, col);
  vertex(p[1].x, p[1].y, p[1].z, r.u1, r.v0, r.layer, col);
  vertex(p[2].x, p[2].y, p[2].z, r.u1, r.v1, r.layer, col);
  vertex(p[0].x, p[0].y, p[0].z, r.u0, r.v0, r.layer, col);
  vertex(p[2].x, p[2].y, p[2].z, r.u1, r.v1, r.layer, col);
  vertex(p[3].x, p[3].y, p[3].z, r.u0, r.v1, r.layer, col);
}

}  // namespace client
