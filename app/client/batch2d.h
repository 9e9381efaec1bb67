// Vertices of 2D pictures: quads and fans cut from the 2D atlas, in screen
// pixels (the UI) or in world space (billboards). GL-free; the renderer
// uploads and draws them. Colours are premultiplied by their alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "app/client/atlas.h"
#include "platform/engine/math.h"

namespace client {

struct Vertex2D {
  float x, y, z;
  float u, v, layer;
  uint8_t r, g, b, a;
};

// A stretch of vertices drawn with one scissor rectangle (none when w < 0), or,
// when meshCount > 0, a place in the drawing order where meshes of the UI
// (SceneFrame::uiMeshes, listed in Batch2D::meshes) are drawn.
struct Segment2D {
  size_t first = 0, count = 0;
  int sx = 0, sy = 0, sw = -1, sh = -1;  // pixels, origin top-left
  size_t meshFirst = 0, meshCount = 0;
};

class Batch2D {
 public:
  void clear() {
    vertices.clear();
    segments.clear();
    meshes.clear();
    clipX_ = clipY_ = 0;
    clipW_ = clipH_ = -1;
  }
  // Starts drawing clipped to a pixel rectangle (w < 0: no clip).
  void setClip(int x, int y, int w, int h);

  // A rectangle by its top-left corner and size, with a piece of the atlas.
  void rect(float x, float y, float w, float h, const AtlasRect& r, eng::Color c);
  // A part of a rectangle: fractions fx0..fx1 and fy0..fy1 of it (and of the picture).
  void rectPart(float x, float y, float w, float h, const AtlasRect& r, eng::Color c, float fx0, float fx1,
                float fy0, float fy1);
  // A nine-slice box: the picture's corners (border pixels of the picture) keep
  // their size, edges stretch along, the centre fills.
  void nineSlice(float x, float y, float w, float h, const AtlasRect& r, float border, float drawBorder,
                 eng::Color c);
  // The part of a rectangle's picture swept clockwise from 12 o'clock by
  // fill (0..1): a cool-down dial.
  void radial(float x, float y, float w, float h, const AtlasRect& r, eng::Color c, float fill);
  // A quad by four corners (world or screen space), corners in order
  // top-left, top-right, bottom-right, bottom-left.
  void quad(const eng::Vec3 p[4], const AtlasRect& r, eng::Color c);

  // Meshes of the UI drawn at this point of the order, inside the current clip.
  void addMeshes(const std::vector<uint32_t>& uiMeshIndices);

  std::vector<Vertex2D> vertices;
  std::vector<Segment2D> segments;
  std::vector<uint32_t> meshes;  // indices into SceneFrame::uiMeshes

 private:
  void vertex(float x, float y, float z, float u, float v, float layer, const uint8_t col[4]);
  void ensureSegment();
  int clipX_ = 0, clipY_ = 0, clipW_ = -1, clipH_ = -1;
};

// Premultiplied 8-bit colour.
void premultiply(eng::Color c, uint8_t out[4]);

}  // namespace client
