/*
 * Draws a frame with OpenGL in two stages: after beginFrame has set the size and cleared the
 * target, drawScene renders the world and drawScreen lays the UI over it. drawScene first derives
 * the matrices, camera axes, culling planes and fog range, which its passes then read: kept static
 * batches, moving meshes merged on the CPU, and sorted billboards. One shader program lights
 * meshes, the other draws flat textured quads. UI meshes reuse the lists and buffers of the moving
 * meshes, and billboards share the 2D buffer with the UI.
 */
#include "app/client/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

namespace client {

namespace {

// Attribute locations shared by the programs.
enum Attr : GLuint {
  // link ties these numbers to the attribute names, and the vertex layouts use the same ones, so
  // no program has to be asked for its locations. kPos serves both programs.
  kPos = 0,
  kNormal = 1,
  kUv = 2,
  kVertColor = 9,
  kVertLayer = 10,
  kUvLayer = 11,
  kColor2d = 12,
};

// Positions must arrive in world space: there is no model matrix here, and appendDynamic applies
// it on the CPU. The layer is flat because a value interpolated between vertices could select
// another layer.
const char* kMeshVertex = R"(
in vec3 a_pos;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_color;
in float a_layer;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
out vec3 v_normal;
out vec2 v_uv;
flat out float v_layer;
out vec4 v_color;
out float v_dist;
void main() {
  v_normal = a_normal;
  v_uv = a_uv;
  v_layer = a_layer;
  v_color = a_color;
  v_dist = distance(a_pos, u_camPos);
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// A layer below -0.5 stands for the -1 that surfaceLayer gives a cube without a texture: nothing
// is sampled, and the colour darkens to 0.78 at the edges of each uv unit. Fog grows between the
// two range values, so with a range of 40.5 to 90 a fragment at distance 65.25 is half fog. The
// result has straight alpha, which is why transparent meshes are blended with GL_SRC_ALPHA.
const char* kMeshFragment = R"(
in vec3 v_normal;
in vec2 v_uv;
flat in float v_layer;
in vec4 v_color;
in float v_dist;
uniform mediump sampler2DArray u_tex;
uniform vec3 u_sun;
uniform vec3 u_fog;
uniform vec2 u_fogRange;
out vec4 o_color;
void main() {
  vec4 t;
  if (v_layer < -0.5) {
    // A plain cube: no picture, but bevelled edges so that walls read as blocks.
    vec2 e = min(fract(v_uv), 1.0 - fract(v_uv));
    t = vec4(vec3(0.78 + 0.22 * smoothstep(0.0, 0.09, min(e.x, e.y))), 1.0);
  } else {
    t = texture(u_tex, vec3(v_uv, v_layer));
  }
  vec3 n = normalize(v_normal);
  float diffuse = max(dot(n, u_sun), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 albedo = t.rgb * v_color.rgb;
  vec3 light = vec3(0.40, 0.43, 0.50) * (0.55 + 0.45 * sky) + vec3(0.78, 0.75, 0.68) * diffuse;
  float f = clamp((v_dist - u_fogRange.x) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0);
  o_color = vec4(mix(albedo * light, u_fog, f), v_color.a * t.a);
}
)";

const char* kSpriteVertex = R"(
in vec3 a_pos;
in vec3 a_uvl;
in vec4 a_color;
uniform mat4 u_viewProj;
out vec3 v_uvl;
out vec4 v_color;
void main() {
  v_uvl = a_uvl;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// Atlas colours are premultiplied, so the product is premultiplied only if the vertex colour is
// too. The blend function that goes with it is GL_ONE, GL_ONE_MINUS_SRC_ALPHA.
const char* kSpriteFragment = R"(
in vec3 v_uvl;
in vec4 v_color;
uniform mediump sampler2DArray u_tex;
out vec4 o_color;
void main() {
  o_color = texture(u_tex, v_uvl) * v_color;
}
)";

// Whether a shader (or a program, with the program calls) built; when it did
// not, its info log is logged after `failure` and the object is deleted.
bool built(GLuint object, GLenum status, PFNGLGETSHADERIVPROC getStatus, PFNGLGETSHADERINFOLOGPROC getLog,
           PFNGLDELETESHADERPROC remove, const char* failure) {
  GLint ok = 0;
  getStatus(object, status, &ok);
  if (ok) return true;
  char log[2048] = {};
  getLog(object, sizeof log, nullptr, log);
  eng::logError(eng::cat(failure, log));
  remove(object);
  return false;
}

GLuint compile(GLenum type, const std::string& source) {
  GLuint s = gl::CreateShader(type);
  const char* src = source.c_str();
  gl::ShaderSource(s, 1, &src, nullptr);
  gl::CompileShader(s);
  if (!built(s, GL_COMPILE_STATUS, gl::GetShaderiv, gl::GetShaderInfoLog, gl::DeleteShader,
             "renderer: shader does not compile: "))
    return 0;
  return s;
}

GLuint link(bool gles, const char* vs, const char* fs,
            const std::vector<std::pair<GLuint, const char*>>& attrs) {
  // A #version directive has to come before other code, so the head is put in front of the
  // sources, which carry none themselves. GLES also needs default precisions for floats and array
  // samplers in the fragment shader.
  std::string head = gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2DArray;\n"
                          : "#version 330 core\n";
  GLuint v = compile(GL_VERTEX_SHADER, head + vs), f = compile(GL_FRAGMENT_SHADER, head + fs);
  if (!v || !f) {
    gl::DeleteShader(v);  // deleting shader 0 is ignored
    gl::DeleteShader(f);
    return 0;
  }
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  for (const auto& [loc, name] : attrs) gl::BindAttribLocation(p, loc, name);
  gl::LinkProgram(p);
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  if (!built(p, GL_LINK_STATUS, gl::GetProgramiv, gl::GetProgramInfoLog, gl::DeleteProgram,
             "renderer: shaders do not link: "))
    return 0;
  return p;
}

float columnLength(const Mat4& m, int c) {
  return std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
}

// Main-thread CPU spent in the GL driver, added to a counter (a software
// rasteriser does much of its work there; a GPU driver does little).
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}
// Adds the CPU time between its construction and its destruction to the total. Two nested ones on
// the same counter would count the inner span twice, and the counter must outlive the object.
struct GlTime {
  double& total;
  double start = threadCpuMs();
  explicit GlTime(double& t) : total(t) {}
  ~GlTime() { total += threadCpuMs() - start; }
};

uint32_t particleHash(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}
float unitRand(uint32_t h) {
  return (h & 0xffffff) / 16777215.0f;
}

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
  // Without loaded GL functions there is nothing to delete, and the calls below would go through a
  // null pointer. Names that are still 0 after an init that stopped early are ignored by GL.
  if (!gl::DeleteBuffers) return;
  for (auto& [h, b] : statics_) freeStatic(b);
  GLuint buffers[] = {dynVbo_, dynIbo_, vbo2d_};
  gl::DeleteBuffers(3, buffers);
  GLuint vaos[] = {dynVao_, vao2d_};
  gl::DeleteVertexArrays(2, vaos);
  if (meshProgram_) gl::DeleteProgram(meshProgram_);
  if (spriteProgram_) gl::DeleteProgram(spriteProgram_);
}

// Must succeed before a frame is drawn. fonts must not be null, and the pointer is kept, so the
// object has to stay alive while the renderer is in use. After a false return some GL objects may
// exist already; the destructor frees them.
bool Renderer::init(Fonts* fonts, bool gles) {
  gles_ = gles;
  fonts_ = fonts;
  layouts_ = std::make_unique<LayoutCache>(*fonts);
  meshProgram_ = link(gles, kMeshVertex, kMeshFragment,
                      {{kPos, "a_pos"},
                       {kNormal, "a_normal"},
                       {kUv, "a_uv"},
                       {kVertColor, "a_color"},
                       {kVertLayer, "a_layer"}});
  spriteProgram_ = link(gles, kSpriteVertex, kSpriteFragment,
                        {{kPos, "a_pos"}, {kUvLayer, "a_uvl"}, {kColor2d, "a_color"}});
  if (!meshProgram_ || !spriteProgram_) return false;
  uMeshViewProj_ = gl::GetUniformLocation(meshProgram_, "u_viewProj");
  uMeshCamPos_ = gl::GetUniformLocation(meshProgram_, "u_camPos");
  uMeshSun_ = gl::GetUniformLocation(meshProgram_, "u_sun");
  uMeshFog_ = gl::GetUniformLocation(meshProgram_, "u_fog");
  uMeshFogRange_ = gl::GetUniformLocation(meshProgram_, "u_fogRange");
  uMeshTex_ = gl::GetUniformLocation(meshProgram_, "u_tex");
  uSpriteViewProj_ = gl::GetUniformLocation(spriteProgram_, "u_viewProj");
  uSpriteTex_ = gl::GetUniformLocation(spriteProgram_, "u_tex");

  // Bounding radius of each shape's mesh, for culling.
  for (int s = 0; s < kMeshGroups; ++s) {
    // Groups number the shapes at full detail first and then the coarse ones, so s = 10 is shape 1
    // at detail 1. The cube's radius comes out as sqrt(0.75), about 0.866.
    const MeshData& m = shapeMesh(static_cast<eng::MeshShape>(s % kShapeCount), s / kShapeCount);
    float r = 0;
    for (const auto& v : m.vertices) r = std::max(r, std::sqrt(v.px * v.px + v.py * v.py + v.pz * v.pz));
    shapeRadius_[s] = r;
  }
  gl::GenVertexArrays(1, &dynVao_);
  gl::GenBuffers(1, &dynVbo_);
  gl::GenBuffers(1, &dynIbo_);
  gl::BindVertexArray(dynVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  // The bound vertex array stores the element buffer binding, and attribute pointers remember the
  // array buffer that is bound when they are set. Hence both buffers are bound after dynVao_ and
  // before the layout.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
  setWorldVertexLayout();
  gl::BindVertexArray(0);

  gl::GenVertexArrays(1, &vao2d_);
  gl::BindVertexArray(vao2d_);
  gl::GenBuffers(1, &vbo2d_);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo2d_);
  gl::EnableVertexAttribArray(kPos);
  gl::VertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, x)));
  gl::EnableVertexAttribArray(kUvLayer);
  gl::VertexAttribPointer(kUvLayer, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, u)));
  gl::EnableVertexAttribArray(kColor2d);
  gl::VertexAttribPointer(kColor2d, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, r)));
  gl::BindVertexArray(0);

  if (!surfaces_.init() || !atlas_.init(fonts)) return false;
  gl::checkErrors("renderer start-up");
  return true;
}

void Renderer::beginFrame(int width, int height, eng::Color background) {
  // A size of 0 would make the aspect ratio and the projections divide by 0, so both sides are at
  // least 1.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  stats_ = {};
  GlTime glTime(stats_.glMs);
  gl::drawCalls = 0;
  background_ = background;
  gl::Viewport(0, 0, width_, height_);
  // Clearing obeys the scissor box and the depth mask, so state left by earlier drawing could keep
  // parts of the last frame on screen.
  gl::Disable(GL_SCISSOR_TEST);
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(background.r, background.g, background.b, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The planes' normals point into the view and have length 1, so the sum is the centre's signed
// distance in world units. With radius 2, a centre 1.5 behind a plane is kept and one 2.5 behind
// is dropped. A sphere near a corner of the view may pass although it lies outside.
bool Renderer::visible(eng::Vec3 c, float r) const {
  for (const auto& p : planes_)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
  return true;
}

// If even the corner furthest inwards lies behind a plane, the whole box does. For a plane with
// normal (1, 0, 0) and offset 0, a box from x = -3 to x = -1 is tested with -1 and dropped.
bool Renderer::visibleBox(eng::Vec3 mn, eng::Vec3 mx) const {
  for (const auto& p : planes_) {
    // The box corner furthest along the plane's normal.
    float x = p[0] >= 0 ? mx.x : mn.x, y = p[1] >= 0 ? mx.y : mn.y, z = p[2] >= 0 ? mx.z : mn.z;
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
  }
  return true;
}

// Reads the matrix, camera position and fog range, so drawScene has to set those first. The sun
// vector points towards the light, since the shader takes its dot product with the normal. Fog has
// the clear colour, so distant things fade into the background.
void Renderer::setMeshUniforms() {
  gl::UseProgram(meshProgram_);
  gl::UniformMatrix4fv(uMeshViewProj_, 1, GL_FALSE, viewProj_.m);
  gl::Uniform3f(uMeshCamPos_, camPos_.x, camPos_.y, camPos_.z);
  eng::Vec3 sun = eng::Vec3{-0.35f, 1.0f, -0.55f}.normalized();
  gl::Uniform3f(uMeshSun_, sun.x, sun.y, sun.z);
  gl::Uniform3f(uMeshFog_, background_.r, background_.g, background_.b);
  gl::Uniform2f(uMeshFogRange_, fogStart_, fogEnd_);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, surfaces_.texture());
  gl::Uniform1i(uMeshTex_, 0);
}

void Renderer::drawScene(const SceneFrame& frame, double time) {
  const CameraView& cam = frame.camera;
  float aspect = static_cast<float>(width_) / height_;
  Mat4 proj = Mat4::perspective(cam.fieldOfView, aspect, std::max(0.01f, cam.nearPlane),
                                std::max(cam.nearPlane + 1, cam.farPlane));
  Mat4 view = Mat4::view(cam.position, cam.rotation);
  viewProj_ = proj * view;
  camPos_ = cam.position;
  camRight_ = cam.rotation * eng::Vec3::right();
  camUp_ = cam.rotation * eng::Vec3::up();
  camForward_ = cam.rotation * eng::Vec3::forward();
  // The pixels that one world unit covers at depth 1. With a height of 720 and a field of view of
  // 60 degrees this is 360 / tan(30) = 623.5, so a unit at depth 10 is about 62 pixels high.
  focalPx_ = height_ * 0.5f / std::tan(cam.fieldOfView * eng::kDeg2Rad * 0.5f);
  for (int i = 0; i < 3; ++i) {
    for (int s = 0; s < 2; ++s) {
      float* p = planes_[i * 2 + s];
      float sign = s == 0 ? 1.0f : -1.0f;
      // A point is in view when x, y and z lie within -w .. w in clip space. In matrix rows, w + x
      // >= 0 is row 3 plus row 0, which gives the left plane, and the minus sign gives the right
      // one. i = 1 and i = 2 give bottom and top, near and far.
      for (int c = 0; c < 4; ++c) p[c] = viewProj_.at(3, c) + sign * viewProj_.at(i, c);
      float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      if (len > 0)
        for (int c = 0; c < 4; ++c) p[c] /= len;
    }
  }

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(GL_CW);  // the view's z flip mirrors outward-facing triangles
  gl::Disable(GL_BLEND);
  gl::DepthMask(GL_TRUE);
  // Fog only far away: it hides the far plane's edge, not the maze near the player.
  float far = std::max(cam.nearPlane + 1, cam.farPlane);
  fogEnd_ = std::min(far, 90.0f);
  fogStart_ = fogEnd_ * 0.45f;
  setMeshUniforms();
  drawStaticBatches(frame);
  drawInstances(frame);
  // Sprites that do not turn to the camera can be seen from behind, where culling would hide them.
  gl::Disable(GL_CULL_FACE);
  drawBillboards(frame, time);
  stats_.drawCalls = gl::drawCalls;
}

float Renderer::surfaceLayer(const eng::MeshRenderer& r) {
  if (r.material && !r.material->texture.empty()) return surfaces_.layer(r.material->texture);
  return r.shape == eng::MeshShape::Cube ? -1.0f : 0.0f;  // see the bevel in the fragment shader
}

void Renderer::freeStatic(StaticBatch& b) {
  if (b.vbo) gl::DeleteBuffers(1, &b.vbo);
  if (b.ibo) gl::DeleteBuffers(1, &b.ibo);
  if (b.vao) gl::DeleteVertexArrays(1, &b.vao);
  b.vbo = b.ibo = b.vao = 0;
}

void Renderer::buildStatic(const BatchHolder& holder, StaticBatch& out) {
  StaticGeometry g =
      buildStaticGeometry(holder, [this](const eng::MeshRenderer& r) { return surfaceLayer(r); });
  out.opaque = g.opaque;
  out.chunks = std::move(g.chunks);
  if (!out.vao) {
    gl::GenVertexArrays(1, &out.vao);
    gl::GenBuffers(1, &out.vbo);
    gl::GenBuffers(1, &out.ibo);
  }
  gl::BindVertexArray(out.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, out.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(StaticVertex)),
                 g.vertices.data(), GL_STATIC_DRAW);
  setWorldVertexLayout();
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.ibo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(uint32_t)),
                 g.indices.data(), GL_STATIC_DRAW);
  gl::BindVertexArray(0);
  out.signature = holder.signature;
}

// Serves the static batches and dynVao_ alike, so appendDynamic has to write StaticVertex as well.
// Colour bytes reach the shader as 0 .. 1. The caller must have bound the vertex array and its
// array buffer.
void Renderer::setWorldVertexLayout() {
  auto at = [](size_t off) { return reinterpret_cast<void*>(off); };
  gl::EnableVertexAttribArray(kPos);
  gl::VertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(StaticVertex), at(offsetof(StaticVertex, px)));
  gl::EnableVertexAttribArray(kNormal);
  gl::VertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(StaticVertex),
                          at(offsetof(StaticVertex, nx)));
  gl::EnableVertexAttribArray(kUv);
  gl::VertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(StaticVertex), at(offsetof(StaticVertex, u)));
  gl::EnableVertexAttribArray(kVertColor);
  gl::VertexAttribPointer(kVertColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(StaticVertex),
                          at(offsetof(StaticVertex, r)));
  gl::EnableVertexAttribArray(kVertLayer);
  gl::VertexAttribPointer(kVertLayer, 1, GL_FLOAT, GL_FALSE, sizeof(StaticVertex),
                          at(offsetof(StaticVertex, layer)));
}

void Renderer::drawStaticBatches(const SceneFrame& frame) {
  GlTime glTime(stats_.glMs);
  // Mark and sweep: batches that this frame names are marked as seen, and the loop at the end
  // frees the others.
  for (auto& [h, b] : statics_) b.seen = false;
  for (const BatchHolder& holder : frame.batches) {
    auto [it, fresh] = statics_.try_emplace(holder.holder);
    StaticBatch& b = it->second;
    if (fresh || b.signature != holder.signature) {
      buildStatic(holder, b);
      ++stats_.batchesRebuilt;
    } else {
      ++stats_.batchesCached;
    }
    b.seen = true;
    bool bound = false;
    // Chunks in view; neighbours in the index list go in one call.
    size_t i = 0;
    while (i < b.chunks.size()) {
      const StaticChunk& c = b.chunks[i];
      if (c.indexCount == 0 || !visibleBox(c.min, c.max)) {
        ++i;
        continue;
      }
      uint32_t first = c.firstIndex, count = c.indexCount;
      size_t j = i + 1;
      for (; j < b.chunks.size(); ++j) {
        const StaticChunk& n = b.chunks[j];
        // A run goes on while the next chunk starts where the last one ended and is in view; an
        // empty chunk does not break it. Chunks of 30, 36 and 24 indices make one call of 90, but
        // with the middle one out of view they make two, starting at index 0 and index 66.
        if (n.firstIndex != first + count || (n.indexCount > 0 && !visibleBox(n.min, n.max))) break;
        count += n.indexCount;
      }
      stats_.chunksDrawn += static_cast<int>(j - i);
      if (!bound) {
        gl::BindVertexArray(b.vao);
        if (!b.opaque) {
          gl::Enable(GL_BLEND);
          gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        bound = true;
        ++stats_.batchesDrawn;
      }
      // With an element buffer bound the last argument is a byte offset: index 66 lies at byte
      // 264.
      gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
      ++gl::drawCalls;
      i = j;
    }
    if (bound && !b.opaque) gl::Disable(GL_BLEND);
  }
  // Holders that went (destroyed or hidden) free their buffers.
  for (auto it = statics_.begin(); it != statics_.end();) {
    if (!it->second.seen) {
      freeStatic(it->second);
      it = statics_.erase(it);
    } else {
      ++it;
    }
  }
  gl::BindVertexArray(0);
}

// Appends the mesh, moved to world space, to the shared lists, so the order of calls is the order
// of drawing. The length of the normals does not matter here, as the fragment shader normalises
// them.
void Renderer::appendDynamic(const MeshItem& item, int detail) {
  const eng::MeshRenderer& r = *item.renderer;
  const MeshData& mesh = shapeMesh(r.shape, detail);
  const Mat4& m = item.model;
  float nm[9];
  normalMatrix(m, nm);
  uint8_t col[4] = {unit8(item.color.r), unit8(item.color.g), unit8(item.color.b), unit8(item.color.a)};
  float layer = surfaceLayer(r);
  // Mesh indices start at 0 and are shifted by the number of vertices already in the list, so it
  // is read before the loop adds more. The sums are 32 bits wide, as merged meshes together can
  // pass 65535 vertices.
  auto base = static_cast<uint32_t>(dynVertices_.size());
  for (const MeshVertex& v : mesh.vertices) {
    eng::Vec3 p = m.transformPoint({v.px, v.py, v.pz});
    eng::Vec3 n{nm[0] * v.nx + nm[1] * v.ny + nm[2] * v.nz, nm[3] * v.nx + nm[4] * v.ny + nm[5] * v.nz,
                nm[6] * v.nx + nm[7] * v.ny + nm[8] * v.nz};
    dynVertices_.push_back({p.x, p.y, p.z, n.x, n.y, n.z, v.u * r.textureScale.x, v.v * r.textureScale.y,
                            col[0], col[1], col[2], col[3], layer});
  }
  for (uint16_t i : mesh.indices) dynIndices_.push_back(base + i);
}

void Renderer::uploadDynamic() {
  gl::BindVertexArray(dynVao_);
  // Fresh storage every frame: the driver never waits for last frame's draws
  // to let go of the old contents.
  gl::BindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynVertices_.size() * sizeof(StaticVertex)),
                 dynVertices_.data(), GL_STREAM_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynIndices_.size() * sizeof(uint32_t)),
                 dynIndices_.data(), GL_STREAM_DRAW);
}

void Renderer::drawInstances(const SceneFrame& frame) {
  // Moving meshes are merged into one vertex list each frame: opaque ones
  // first, then the transparent ones from far to near; two draw calls.
  dynVertices_.clear();
  dynIndices_.clear();
  transparent_.clear();
  int drawn = 0;
  for (size_t k = 0; k < frame.meshes.size(); ++k) {
    const MeshItem& item = frame.meshes[k];
    int shape = shapeIndex(item.renderer->shape);
    if (shape < 0 || shape >= kShapeCount) shape = 0;
    const Mat4& m = item.model;
    eng::Vec3 c{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    float r = shapeRadius_[shape] * std::max({columnLength(m, 0), columnLength(m, 1), columnLength(m, 2)});
    if (!visible(c, r) || item.color.a <= 0.001f) continue;
    // Parts that come out small on screen take the coarse mesh.
    float depth = eng::dot(c - camPos_, camForward_);
    // Compares the radius in pixels: 0.866 at depth 20 with a focal length of 623.5 gives 27. The
    // lower bound of 0.1 covers a centre beside or behind the camera, whose depth is 0 or negative
    // although its sphere reaches into view.
    int detail = r * focalPx_ / std::max(0.1f, depth) < kCoarseBelowPixels ? 1 : 0;
    ++drawn;
    if (item.color.a < 0.999f)
      transparent_.push_back({depth, static_cast<uint32_t>(k), detail});
    else
      appendDynamic(item, detail);
  }
  size_t opaqueIndices = dynIndices_.size();
  std::sort(transparent_.begin(), transparent_.end(),
            [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
  for (const Transparent& t : transparent_) appendDynamic(frame.meshes[t.item], t.detail);
  stats_.instances = drawn;
  stats_.objectsVisited = static_cast<int>(frame.objectsVisited);
  stats_.dynamicVertices = static_cast<int>(dynVertices_.size());
  if (dynIndices_.empty()) return;

  GlTime glTime(stats_.glMs);
  uploadDynamic();
  if (opaqueIndices > 0) {
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(opaqueIndices), GL_UNSIGNED_INT, nullptr);
    ++gl::drawCalls;
  }
  if (dynIndices_.size() > opaqueIndices) {
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent meshes are still tested against the depth of opaque ones but do not write their
    // own, so that one of them does not cut away another behind it.
    gl::DepthMask(GL_FALSE);
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(dynIndices_.size() - opaqueIndices), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(opaqueIndices * sizeof(uint32_t)));
    ++gl::drawCalls;
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
  }
  gl::BindVertexArray(0);
}

void Renderer::drawBillboards(const SceneFrame& frame, double time) {
  billboards_.clear();
  billboardOrder_.clear();
  // Notes the depth along the view direction and the number of the quad's first vertex. finishQuad
  // has to follow once the quad is added, because it compares that number with the new vertex
  // count.
  auto startQuad = [&](eng::Vec3 c) {
    billboardOrder_.push_back(
        {eng::dot(c - camPos_, camForward_), static_cast<uint32_t>(billboards_.vertices.size())});
  };
  auto finishQuad = [&]() {
    // A quad that drew nothing (transparent) leaves no vertices: drop its entry.
    if (billboardOrder_.back().first == billboards_.vertices.size()) billboardOrder_.pop_back();
  };
  // Sprites.
  for (const SpriteItem& s : frame.sprites) {
    const Mat4& w = s.world;
    eng::Vec3 c{w.at(0, 3), w.at(1, 3), w.at(2, 3)};
    float sx = s.sprite->size.x * columnLength(w, 0), sy = s.sprite->size.y * columnLength(w, 1);
    // Half the sum of the sides is at least half the diagonal: 3 by 4 gives 3.5 against 2.5.
    if (!visible(c, 0.5f * (sx + sy))) continue;
    eng::Vec3 right = camRight_, up = camUp_;
    if (!s.sprite->billboard) {
      right = w.transformDirection({1, 0, 0}).normalized();
      up = w.transformDirection({0, 1, 0}).normalized();
    }
    eng::Vec3 hx = right * (sx * 0.5f), hy = up * (sy * 0.5f);
    eng::Vec3 q[4] = {c - hx + hy, c + hx + hy, c + hx - hy, c - hx - hy};
    AtlasRect r = atlas_.sprite(s.sprite->sprite);
    startQuad(c);
    billboards_.quad(q, r, s.sprite->color);
    finishQuad();
  }
  // 3D texts (names, chat bubbles, captions): centred on their object, one
  // quad per piece over one quad of its outline.
  labels_.clear();
  for (const TextItem& t : frame.texts) {
    const eng::TextMesh& tm = *t.text;
    if (tm.text.empty() || tm.color.a <= 0.001f) continue;
    const Mat4& w = t.world;
    eng::Vec3 c{w.at(0, 3), w.at(1, 3), w.at(2, 3)};
    float depth = eng::dot(c - camPos_, camForward_);
    float fade = std::clamp((kLabelFadeEnd - depth) / (kLabelFadeEnd - kLabelFadeStart), 0.0f, 1.0f);
    // The depth is a divisor below, so labels at or behind the eye are left out.
    if (depth <= 0.05f || fade <= 0.001f) continue;
    // A line as tall as its world size makes it, kept between a legible and a
    // modest size on screen: a near label does not hide the corridor and a
    // far one can still be read.
    float worldLine = std::max(0.0f, tm.characterSize * tm.fontSize * 0.1f) * columnLength(w, 1);
    // A world line of 0.5 at depth 10 with a focal length of 623.5 is 31 pixels high. If the
    // limits below leave that as it is, the text size becomes lround(30.2 * 0.8) = 24.
    float screenLine = worldLine * focalPx_ / depth;
    const float scale = height_ / 720.0f;
    const float minLine = std::max(kLabelMinPx * scale, static_cast<float>(Fonts::lineHeight(kLegiblePx)));
    float shownLine = std::clamp(screenLine, minLine, std::max(minLine, kLabelMaxPx * scale));
    int px = std::clamp(static_cast<int>(std::lround((shownLine - 1) * 0.8f)), 8, 64);
    // Names and chat lines come from other players: a text past any sensible
    // length is drawn cut, so one message cannot stall every client's frame.
    std::string_view shown = tm.text;
    if (shown.size() > kMaxTextMeshBytes) shown = ui::firstChars(shown, kMaxTextMeshBytes / 4);
    const TextLayout& lay = layouts_->get(shown, px, 0);
    if (lay.pieces.empty()) continue;
    // The text picture has a whole-numbered size from 8 to 64, and k scales it so that a line is
    // exactly shownLine pixels high at this depth.
    float k = shownLine * depth / focalPx_ / Fonts::lineHeight(px);  // world units per text pixel
    if (!visible(c, k * std::max(lay.width, lay.height))) continue;
    // Its box on screen, to find labels that a nearer one covers.
    float sx = 0, sy = 0;
    {
      const float* m = viewProj_.m;
      float cw = m[3] * c.x + m[7] * c.y + m[11] * c.z + m[15];
      if (cw <= 0) continue;
      sx = (m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12]) / cw * width_ * 0.5f;
      sy = (m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13]) / cw * height_ * 0.5f;
    }
    float pxPerText = shownLine / Fonts::lineHeight(px);
    // The entry keeps the address of the layout, so what layouts_->get returned must stay in place
    // until the labels are drawn below.
    labels_.push_back({&t, &lay, c, depth, k, fade * tm.color.a, sx, sy, lay.width * pxPerText * 0.5f,
                       lay.height * pxPerText * 0.5f});
  }
  // Where labels overlap, the farther ones step back (fainter), so that the
  // nearest reads whole over them.
  for (Label3D& a : labels_)
    for (const Label3D& b : labels_)
      if (&a != &b && b.depth < a.depth - 0.01f && std::fabs(a.sx - b.sx) < a.halfW + b.halfW &&
          std::fabs(a.sy - b.sy) < a.halfH + b.halfH) {
        // The break makes this happen once at most for a label, however many nearer ones cover it.
        // The depth margin of 0.01 keeps labels at equal depth from dimming each other.
        a.alpha *= kCoveredLabelAlpha;
        break;
      }
  for (const Label3D& l : labels_) {
    const eng::TextMesh& tm = *l.item->text;
    const TextLayout& lay = *l.layout;
    const int px = lay.px, o = outlinePixels(px);
    int lineH = Fonts::lineHeight(px), base = Fonts::baseline(px);
    for (int pass = 0; pass < 2; ++pass) {
      for (const TextPiece& p : lay.pieces) {
        const AtlasRect* rp = atlas_.text(p.face, p.text, px, pass == 0 ? o : 0);
        if (!rp) continue;
        AtlasRect r = *rp;
        int lineW = p.line < static_cast<int>(lay.lineWidths.size()) ? lay.lineWidths[p.line] : lay.width;
        // Lines are centred by their own width. With lineW = 100 and p.x = 40 the piece starts at
        // -10, and its outline, moved left by o = 2, at -12.
        float left = -lineW * 0.5f + p.x - (pass == 0 ? o : 0);
        float top = -lay.height * 0.5f + p.line * lineH + (base - r.ascent);
        eng::Vec3 at = l.centre + camRight_ * (left * l.k) - camUp_ * (top * l.k);
        eng::Vec3 dx = camRight_ * (r.width * l.k), dy = camUp_ * (r.height * l.k);
        eng::Vec3 q[4] = {at, at + dx, at + dx - dy, at - dy};
        eng::Color col = pass == 0     ? eng::Color{kLabelOutline.r, kLabelOutline.g, kLabelOutline.b,
                                                kLabelOutline.a * l.alpha}
                         : p.baseColor ? eng::Color{tm.color.r, tm.color.g, tm.color.b, l.alpha}
                                       : eng::Color{p.color.r, p.color.g, p.color.b, p.color.a * l.alpha};
        startQuad(l.centre);
        billboards_.quad(q, r, col);
        finishQuad();
      }
    }
  }
  // Particles: each system's particles follow from its start time alone.
  AtlasRect glow = atlas_.sprite("ui:glow");
  for (const ParticleItem& pi : frame.particles) {
    const eng::ParticleSystem& ps = *pi.particles;
    if (!ps.isPlaying()) continue;
    double age = time - ps.startedAt();
    if (age < 0) continue;
    float life = std::clamp(ps.duration, 0.3f, 1.2f);
    float rate = std::clamp(ps.rate, 0.0f, 500.0f);
    if (rate <= 0 || !visible(pi.position, 3.0f)) continue;
    double lastEmit = ps.loop ? age : std::min<double>(age, ps.duration);
    // Particle k is born k / rate seconds after the start. With rate 20, life 1 and age 3, kEnd is
    // 60 and kStart is 40, and particle 50 is 0.5 seconds old. Without loop, births end at
    // duration; once the last particles have died kStart exceeds kEnd and nothing is drawn.
    long kEnd = static_cast<long>(std::floor(lastEmit * rate));
    long kStart = std::max(0L, static_cast<long>(std::floor((age - life) * rate)));
    // Limits a system to its newest 65 particles.
    kStart = std::max(kStart, kEnd - 64);
    // The address gives systems different patterns, so a system that moves in memory changes its
    // look.
    auto seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ps) >> 4);
    for (long k = kStart; k <= kEnd; ++k) {
      float a = static_cast<float>(age - k / rate);
      if (a < 0 || a > life) continue;
      uint32_t h = particleHash(seed, static_cast<uint32_t>(k));
      float th = unitRand(h) * 2 * eng::kPi, up = 0.4f + 0.6f * unitRand(h >> 3 ^ 0x55);
      float sp = (0.8f + 1.2f * unitRand(h * 7u)) * std::max(0.3f, ps.size * 4);
      eng::Vec3 dir{std::cos(th) * (1 - up), up, std::sin(th) * (1 - up)};
      eng::Vec3 p = pi.position + dir * (sp * a) + eng::Vec3{0, -0.8f * a * a, 0};
      float f = a / life;
      float size = ps.size * (1.0f - 0.5f * f);
      eng::Color col = ps.color;
      col.a *= (1.0f - f);
      eng::Vec3 hx = camRight_ * (size * 0.5f), hy = camUp_ * (size * 0.5f);
      eng::Vec3 q[4] = {p - hx + hy, p + hx + hy, p + hx - hy, p - hx - hy};
      startQuad(p);
      billboards_.quad(q, glow, col);
      finishQuad();
    }
  }
  stats_.billboards = static_cast<int>(billboardOrder_.size());
  if (billboardOrder_.empty()) return;
  // The sort is stable because the quads of a label share the depth of its centre: they must keep
  // the order in which they were added, outline first, or the outline could cover the text.
  std::stable_sort(billboardOrder_.begin(), billboardOrder_.end(),
                   [](const BillboardRef& a, const BillboardRef& b) { return a.depth > b.depth; });
  billboardSorted_.clear();
  for (const BillboardRef& r : billboardOrder_)
    billboardSorted_.insert(billboardSorted_.end(), billboards_.vertices.begin() + r.first,
                            billboards_.vertices.begin() + r.first + 6);
  GlTime glTime(stats_.glMs);
  gl::UseProgram(spriteProgram_);
  gl::UniformMatrix4fv(uSpriteViewProj_, 1, GL_FALSE, viewProj_.m);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, atlas_.texture());
  gl::Uniform1i(uSpriteTex_, 0);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Depth is tested but not written, as the transparent corners of one quad would otherwise hide
  // quads drawn after it.
  gl::DepthMask(GL_FALSE);
  upload2D(billboardSorted_);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(billboardSorted_.size()));
  ++gl::drawCalls;
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::BindVertexArray(0);
}

void Renderer::upload2D(const std::vector<Vertex2D>& vertices) {
  gl::BindVertexArray(vao2d_);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo2d_);
  size_t bytes = vertices.size() * sizeof(Vertex2D);
  // Fresh storage for every upload (the billboards' and the UI's share the buffer).
  vbo2dSize_ = std::max(bytes, vbo2dSize_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbo2dSize_), nullptr, GL_STREAM_DRAW);
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

// Sets up pixel coordinates with the origin at the top left and y downwards. drawScreen calls this
// again after UI meshes, because those change the program, the vertex array and the matrix and
// leave blending off.
void Renderer::begin2D() {
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::UseProgram(spriteProgram_);
  Mat4 ortho = Mat4::ortho(0, static_cast<float>(width_), static_cast<float>(height_), 0);
  gl::UniformMatrix4fv(uSpriteViewProj_, 1, GL_FALSE, ortho.m);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, atlas_.texture());
  gl::Uniform1i(uSpriteTex_, 0);
  gl::BindVertexArray(vao2d_);
}

void Renderer::scissor(const Segment2D& s) {
  if (s.sw >= 0) {
    gl::Enable(GL_SCISSOR_TEST);
    // GL measures the box from the bottom: with a height of 720, sy = 100 and sh = 50 it starts at
    // 570. A negative size would be a GL error, hence the maximum with 0.
    gl::Scissor(s.sx, height_ - (s.sy + s.sh), std::max(0, s.sw), std::max(0, s.sh));
  } else {
    gl::Disable(GL_SCISSOR_TEST);
  }
}

void Renderer::drawScreen(const Batch2D& batch, const std::vector<UiMeshItem>& uiMeshes) {
  if (batch.vertices.empty() && batch.meshes.empty()) return;
  GlTime glTime(stats_.glMs);
  upload2D(batch.vertices);
  stats_.vertices2d += static_cast<int>(batch.vertices.size());
  begin2D();
  bool depthCleared = false;
  // In order; neighbouring segments with the same clip are drawn together.
  size_t i = 0;
  while (i < batch.segments.size()) {
    const Segment2D& s = batch.segments[i];
    if (s.meshCount > 0) {
      if (!depthCleared) {
        gl::DepthMask(GL_TRUE);
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        depthCleared = true;
      }
      scissor(s);
      drawUiMeshes(batch, s, uiMeshes);
      begin2D();
      ++i;
      continue;
    }
    size_t first = s.first, count = s.count;
    size_t j = i + 1;
    // Segments join when they have equal clips and follow one another in the vertex list. One with
    // meshes ends the run, since the order of drawing decides what lies on top.
    while (j < batch.segments.size() && batch.segments[j].meshCount == 0 && batch.segments[j].sw == s.sw &&
           batch.segments[j].sh == s.sh && batch.segments[j].sx == s.sx && batch.segments[j].sy == s.sy &&
           batch.segments[j].first == first + count) {
      count += batch.segments[j].count;
      ++j;
    }
    if (count > 0) {
      scissor(s);
      gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
      ++gl::drawCalls;
    }
    i = j;
  }
  gl::Disable(GL_SCISSOR_TEST);
  gl::Disable(GL_BLEND);
  gl::BindVertexArray(0);
  stats_.drawCalls = gl::drawCalls;
}

void Renderer::drawUiMeshes(const Batch2D& batch, const Segment2D& s,
                            const std::vector<UiMeshItem>& uiMeshes) {
  dynVertices_.clear();
  dynIndices_.clear();
  if (s.meshCount == 0 || (s.sw >= 0 && (s.sw == 0 || s.sh == 0))) return;
  // The first mesh's root sets the projection for the whole segment, so the meshes of one segment
  // have to share a root.
  const ui::Root* root = uiMeshes[batch.meshes[s.meshFirst]].root;
  eng::Vec2 screen{static_cast<float>(width_), static_cast<float>(height_)};
  // The root's flat projection: UI units to the window as ui::uiToScreen maps
  // them, depth along the root's z (+z away from the viewer).
  float px = ui::uiPixelScale(*root, screen);
  for (size_t k = s.meshFirst; k < s.meshFirst + s.meshCount; ++k) {
    const UiMeshItem& m = uiMeshes[batch.meshes[k]];
    if (m.mesh.color.a <= 0.001f) continue;
    if (s.sw >= 0) {
      // Meshes scrolled out of their clip are not drawn at all.
      const Mat4& w = m.mesh.model;
      int shape = std::clamp(shapeIndex(m.mesh.renderer->shape), 0, kShapeCount - 1);
      float r =
          shapeRadius_[shape] * std::max({columnLength(w, 0), columnLength(w, 1), columnLength(w, 2)}) * px;
      eng::Vec2 c = ui::uiToScreen(*root, {w.at(0, 3), w.at(1, 3)}, screen);
      // Compares a circle around the mesh with the clip box in window pixels. A mesh that is
      // partly inside is kept, and the scissor box trims it.
      if (c.x + r < s.sx || c.x - r > s.sx + s.sw || c.y + r < s.sy || c.y - r > s.sy + s.sh) continue;
    }
    appendDynamic(m.mesh, 0);
  }
  if (dynIndices_.empty()) return;
  Mat4 proj;
  // UI units count from the window's centre: with px = 1 and a width of 1280, x = 640 maps to 1,
  // the right edge. Depths from -4000 to 4000 map to -1 .. 1, and what lies beyond is cut off.
  proj.m[0] = 2 * px / width_;
  proj.m[5] = 2 * px / height_;
  proj.m[10] = 1.0f / 4000;
  gl::UseProgram(meshProgram_);
  gl::UniformMatrix4fv(uMeshViewProj_, 1, GL_FALSE, proj.m);
  // The sun and the fog colour are not set here; the program keeps the values that setMeshUniforms
  // last gave it.
  gl::Uniform3f(uMeshCamPos_, 0, 0, -4000);
  gl::Uniform2f(uMeshFogRange_, 1e8f, 2e8f);  // no fog on the UI
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, surfaces_.texture());
  gl::Uniform1i(uMeshTex_, 0);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_CULL_FACE);
  gl::FrontFace(GL_CW);
  gl::Disable(GL_BLEND);
  uploadDynamic();
  gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(dynIndices_.size()), GL_UNSIGNED_INT, nullptr);
  ++gl::drawCalls;
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
}

// Reads the framebuffer that is bound for reading. For the window's back buffer this has to happen
// before the swap, after which its contents are undefined.
void Renderer::readPixels(int width, int height, std::vector<uint8_t>& rgba) {
  rgba.resize(static_cast<size_t>(width) * height * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's rows start at the bottom.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  // Rows are swapped from both ends towards the middle. With a height of 5 that is 0 with 4 and 1
  // with 3, while row 2 stays. The result starts with the top row, as writePng expects.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[static_cast<size_t>(y) * width * 4];
    uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
    std::memcpy(row.data(), a, row.size());
    std::memcpy(a, b, row.size());
    std::memcpy(b, row.data(), row.size());
  }
}

}  // namespace client
