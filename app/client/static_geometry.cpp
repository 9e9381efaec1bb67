#include "app/client/static_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "app/client/mesh.h"

namespace client {

namespace {

// A face of a cube in world space: where it is and which way it looks, rounded
// so that two blocks' touching faces give the same key with opposite normals.
struct FaceKey {
  int64_t cx, cy, cz;
  int axis, sign;
  int64_t ea, eb;  // the face's extents, sorted
  bool operator<(const FaceKey& o) const {
    return std::tie(cx, cy, cz, axis, sign, ea, eb) < std::tie(o.cx, o.cy, o.cz, o.axis, o.sign, o.ea, o.eb);
  }
};
int64_t q(float v) {
  return static_cast<int64_t>(std::llround(v * 64.0));
}

struct Piece {
  const eng::MeshRenderer* r;
  Mat4 m;
  float nm[9];
  int chunkX, chunkZ;
  // For cubes: which of the six faces to keep.
  bool keepFace[6] = {true, true, true, true, true, true};
  bool cube = false;
};

// The cube mesh has its faces in this order: +x, -x, +y, -y, +z, -z (mesh.cpp).
constexpr eng::Vec3 kCubeNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

}  // namespace

uint8_t unit8(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
}

void normalMatrix(const Mat4& m, float n[9]) {
  float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
  float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
  float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  n[0] = e * i - f * h;
  n[1] = -(d * i - f * g);
  n[2] = d * h - e * g;
  n[3] = -(b * i - c * h);
  n[4] = a * i - c * g;
  n[5] = -(a * h - b * g);
  n[6] = b * f - c * e;
  n[7] = -(a * f - c * d);
  n[8] = a * e - b * d;
}

StaticGeometry buildStaticGeometry(const BatchHolder& holder,
                                   const std::function<float(const eng::MeshRenderer&)>& layerOf) {
  StaticGeometry out;
  std::vector<uint32_t> remap_;
  std::vector<Piece> pieces;
  pieces.reserve(holder.renderers.size());
  for (const eng::MeshRenderer* r : holder.renderers) {
    const eng::Transform& t = r->transform();
    Piece p;
    p.r = r;
    p.m = shapeMatrix(Mat4::trs(t.position(), t.rotation(), t.lossyScale()), *r);
    normalMatrix(p.m, p.nm);
    eng::Vec3 c = p.m.transformPoint({0, 0, 0});
    p.chunkX = static_cast<int>(std::floor(c.x / kChunkCells));
    p.chunkZ = static_cast<int>(std::floor(c.z / kChunkCells));
    p.cube = r->shape == eng::MeshShape::Cube && meshColor(*r).a >= 0.999f;
    pieces.push_back(p);
  }

  // Faces of opaque cubes that touch another's face, and their bottoms, are never seen.
  std::map<FaceKey, std::pair<size_t, int>> faces;
  auto keyOf = [](const Piece& p, int f, bool flip) {
    eng::Vec3 n = kCubeNormals[f];
    eng::Vec3 centre = p.m.transformPoint(n * 0.5f);
    eng::Vec3 wn = p.m.transformDirection(n);
    int axis = std::fabs(wn.x) > 0.99f * wn.length()   ? 0
               : std::fabs(wn.y) > 0.99f * wn.length() ? 1
               : std::fabs(wn.z) > 0.99f * wn.length() ? 2
                                                       : -1;
    float comp = axis == 0 ? wn.x : axis == 1 ? wn.y : wn.z;
    int sign = comp > 0 ? 1 : -1;
    // The face's extents along the two other axes of the world.
    eng::Vec3 ex = p.m.transformDirection(kCubeNormals[(f / 2 * 2 + 2) % 6]);
    eng::Vec3 ey = p.m.transformDirection(kCubeNormals[(f / 2 * 2 + 4) % 6]);
    int64_t a = q(ex.length()), b = q(ey.length());
    if (a > b) std::swap(a, b);
    return std::pair{FaceKey{q(centre.x), q(centre.y), q(centre.z), axis, flip ? -sign : sign, a, b}, axis};
  };
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].cube) continue;
    for (int f = 0; f < 6; ++f) {
      auto [key, axis] = keyOf(pieces[i], f, false);
      if (axis < 0) continue;  // a turned block: keep all its faces
      if (axis == 1 && key.sign < 0) {
        pieces[i].keepFace[f] = false;  // a bottom
        ++out.facesDropped;
        continue;
      }
      FaceKey opposite = key;
      opposite.sign = -key.sign;
      auto it = faces.find(opposite);
      if (it != faces.end() && pieces[it->second.first].keepFace[it->second.second]) {
        pieces[i].keepFace[f] = false;
        pieces[it->second.first].keepFace[it->second.second] = false;
        out.facesDropped += 2;
        faces.erase(it);
      } else {
        faces[key] = {i, f};
      }
    }
  }

  // Chunks in row order (z, then x), so that a view's neighbouring chunks are
  // mostly neighbours in the index list too.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return std::tie(a.chunkZ, a.chunkX) < std::tie(b.chunkZ, b.chunkX);
  });
  int curX = 0, curZ = 0;
  bool open = false;
  for (const Piece& p : pieces) {
    if (!open || p.chunkX != curX || p.chunkZ != curZ) {
      StaticChunk c;
      c.firstIndex = static_cast<uint32_t>(out.indices.size());
      c.min = {1e30f, 1e30f, 1e30f};
      c.max = {-1e30f, -1e30f, -1e30f};
      out.chunks.push_back(c);
      curX = p.chunkX;
      curZ = p.chunkZ;
      open = true;
    }
    StaticChunk& chunk = out.chunks.back();
    const eng::MeshRenderer& r = *p.r;
    eng::Color col = meshColor(r);
    if (col.a < 0.999f) out.opaque = false;
    float layer = layerOf(r);
    const MeshData& mesh = shapeMesh(r.shape);
    // A cube's faces are four vertices and six indices each, in face order
    // (mesh.cpp): only the kept faces' vertices go in.
    std::vector<uint32_t>& remap = remap_;
    remap.assign(mesh.vertices.size(), UINT32_MAX);
    for (size_t k = 0; k < mesh.indices.size(); ++k) {
      if (p.cube && !p.keepFace[k / 6]) continue;
      uint16_t vi = mesh.indices[k];
      if (remap[vi] == UINT32_MAX) {
        remap[vi] = static_cast<uint32_t>(out.vertices.size());
        const MeshVertex& v = mesh.vertices[vi];
        eng::Vec3 pos = p.m.transformPoint({v.px, v.py, v.pz});
        const float* nm = p.nm;
        eng::Vec3 n =
            eng::Vec3{nm[0] * v.nx + nm[1] * v.ny + nm[2] * v.nz, nm[3] * v.nx + nm[4] * v.ny + nm[5] * v.nz,
                      nm[6] * v.nx + nm[7] * v.ny + nm[8] * v.nz}
                .normalized();
        out.vertices.push_back({pos.x, pos.y, pos.z, n.x, n.y, n.z, v.u * r.textureScale.x,
                                v.v * r.textureScale.y, unit8(col.r), unit8(col.g), unit8(col.b),
                                unit8(col.a), layer});
        chunk.min = {std::min(chunk.min.x, pos.x), std::min(chunk.min.y, pos.y),
                     std::min(chunk.min.z, pos.z)};
        chunk.max = {std::max(chunk.max.x, pos.x), std::max(chunk.max.y, pos.y),
                     std::max(chunk.max.z, pos.z)};
      }
      out.indices.push_back(remap[vi]);
    }
    chunk.indexCount = static_cast<uint32_t>(out.indices.size()) - chunk.firstIndex;
  }
  return out;
}

}  // namespace client
