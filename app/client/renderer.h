// The GL renderer: the 3D view of a scene frame and the 2D batches on top.
//
// Static holders (MeshRenderer::batchRoot) are merged into one vertex buffer
// each and redrawn from it until their signature changes (only their chunks in
// view are drawn); the other mesh renderers are merged into one vertex list per
// frame, opaque ones first and then the transparent ones from far to near, with
// a coarser mesh for what is small on screen; sprites, 3D texts and particles
// are camera-facing quads from the 2D atlas, sorted back to front and drawn in
// one call. Everything is culled against the camera's view volume first. All
// 3D geometry reaches GL in world space, so one simple shader draws it.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "app/client/atlas.h"
#include "app/client/batch2d.h"
#include "app/client/gl.h"
#include "app/client/glmath.h"
#include "app/client/mesh.h"
#include "app/client/scene_walk.h"
#include "app/client/static_geometry.h"
#include "app/client/text.h"

namespace client {

struct RenderStats {
  int drawCalls = 0;
  int batchesDrawn = 0;
  int batchesRebuilt = 0;
  int batchesCached = 0;
  int chunksDrawn = 0;
  int instances = 0;  // moving meshes drawn
  int dynamicVertices = 0;
  int objectsVisited = 0;  // by the scene walk
  int billboards = 0;
  int vertices2d = 0;
  double glMs = 0;  // main-thread CPU inside GL calls this frame
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // After the GL context exists. gles: the context is OpenGL ES 3.
  bool init(Fonts* fonts, bool gles);
  // Starts a frame of the given pixel size (clears to the background colour).
  void beginFrame(int width, int height, eng::Color background);
  // The 3D view; `time` drives particles.
  void drawScene(const SceneFrame& frame, double time);
  // 2D batches in screen pixels, drawn over everything, with the UI's meshes
  // where the batch places them.
  void drawScreen(const Batch2D& batch, const std::vector<UiMeshItem>& uiMeshes = {});

  Atlas2D& atlas() { return atlas_; }
  LayoutCache& layouts() { return *layouts_; }
  SurfaceTextures& surfaces() { return surfaces_; }
  const RenderStats& stats() const { return stats_; }
  // Reads the frame's pixels (RGBA, top row first).
  void readPixels(int width, int height, std::vector<uint8_t>& rgba);

 private:
  struct StaticBatch {
    uint64_t signature = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<StaticChunk> chunks;
    bool opaque = true;
    bool seen = false;
  };
  struct BillboardRef {
    float depth;
    uint32_t first;  // first vertex in billboardScratch_
  };
  // A 3D text of this frame as it will be drawn.
  struct Label3D {
    const TextItem* item;
    const TextLayout* layout;
    eng::Vec3 centre;
    float depth, k;  // k: world units per text pixel
    float alpha;
    float sx, sy, halfW, halfH;  // its box on screen, pixels from the centre
  };

  void buildStatic(const BatchHolder& holder, StaticBatch& out);
  void freeStatic(StaticBatch& b);
  void drawStaticBatches(const SceneFrame& frame);
  void drawInstances(const SceneFrame& frame);
  void drawBillboards(const SceneFrame& frame, double time);
  void upload2D(const std::vector<Vertex2D>& vertices);
  void begin2D();
  void scissor(const Segment2D& s);
  void drawUiMeshes(const Batch2D& batch, const Segment2D& s, const std::vector<UiMeshItem>& uiMeshes);
  bool visible(eng::Vec3 center, float radius) const;
  bool visibleBox(eng::Vec3 mn, eng::Vec3 mx) const;
  void setMeshUniforms();
  // Attribute pointers of world-space vertices (StaticVertex) in the bound buffer.
  void setWorldVertexLayout();
  void appendDynamic(const MeshItem& item, int detail);
  // Binds the dynamic batch's vertex array and gives its buffers the batch.
  void uploadDynamic();
  // The surface texture layer of a renderer; -1 for a plain cube (drawn bevelled).
  float surfaceLayer(const eng::MeshRenderer& r);

  bool gles_ = false;
  Fonts* fonts_ = nullptr;
  std::unique_ptr<LayoutCache> layouts_;
  Atlas2D atlas_;
  SurfaceTextures surfaces_;
  GLuint meshProgram_ = 0, spriteProgram_ = 0;
  GLint uMeshViewProj_ = -1, uMeshCamPos_ = -1, uMeshSun_ = -1, uMeshFog_ = -1, uMeshFogRange_ = -1,
        uMeshTex_ = -1;
  GLint uSpriteViewProj_ = -1, uSpriteTex_ = -1;
  GLuint dynVao_ = 0, dynVbo_ = 0, dynIbo_ = 0;
  GLuint vbo2d_ = 0, vao2d_ = 0;
  size_t vbo2dSize_ = 0;
  // Mesh groups: shape + detail * kShapeCount.
  static constexpr int kMeshGroups = kShapeCount * kDetailLevels;
  static constexpr size_t kMaxTextMeshBytes = 1024;  // longer 3D texts are drawn cut
  static constexpr float kCoarseBelowPixels = 40;    // screen radius under which the coarse mesh serves
  // 3D texts: the height of a line on screen (pixels at a 720-pixel-high
  // window, never under a line of legible text) is kept within these; they fade out between these distances
  // from the camera; one that a nearer one covers is drawn at this opacity; their outline.
  static constexpr float kLabelMinPx = 15, kLabelMaxPx = 20;
  static constexpr float kLabelFadeStart = 13, kLabelFadeEnd = 20;
  static constexpr float kCoveredLabelAlpha = 0.35f;
  static constexpr eng::Color kLabelOutline{0.03f, 0.04f, 0.07f, 0.85f};
  float shapeRadius_[kMeshGroups] = {};
  float focalPx_ = 600;

  int width_ = 1, height_ = 1;
  Mat4 viewProj_;
  eng::Vec3 camPos_, camRight_, camUp_, camForward_;
  float planes_[6][4] = {};
  eng::Color background_;

  std::unordered_map<const eng::GameObject*, StaticBatch> statics_;
  std::vector<StaticVertex> dynVertices_;
  std::vector<uint32_t> dynIndices_;
  struct Transparent {
    float depth;
    uint32_t item;  // index into the frame's meshes
    int detail;
  };
  std::vector<Transparent> transparent_;
  float fogStart_ = 40, fogEnd_ = 90;
  Batch2D billboards_;
  std::vector<BillboardRef> billboardOrder_;
  std::vector<Label3D> labels_;
  std::vector<Vertex2D> billboardSorted_;
  RenderStats stats_;
};

}  // namespace client
