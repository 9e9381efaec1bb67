// Render data: what the windowed client draws. Headless, it is plain state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace eng {

// A material by resource path ("Material/Land 3"): a colour and a texture name
// that the renderer knows how to draw (it makes its textures itself).
struct Material {
  std::string name;
  Color color = Color::white();
  std::string texture;  // "" for none
};
class Materials {
 public:
  static void add(Material m);
  static const Material* find(std::string_view name);
};

enum class MeshShape { Cube, Sphere, Cylinder, Capsule, Plane, Quad, Cone, Torus, Diamond };

// A primitive shape drawn at the object, offset and sized in local space.
class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::Cube;
  Vec3 offset{};
  Vec3 size{1, 1, 1};
  Vec3 rotation{};  // extra local rotation of the shape, Euler degrees
  Color color = Color::white();
  const Material* material = nullptr;  // overrides color when set
  Vec2 textureScale{1, 1};
  // Set by static batching: the renderer draws this mesh as part of its holder.
  GameObject* batchRoot = nullptr;
};

// A picture facing the camera (badges, clouds, markers), by sprite name.
class SpriteRenderer : public Component {
 public:
  std::string sprite;
  Color color = Color::white();
  Vec2 size{1, 1};
  bool billboard = true;
};

// Text in the 3D scene (name labels, captions); faces the camera.
class TextMesh : public Component {
 public:
  std::string text;
  Color color = Color::white();
  float characterSize = 0.1f;
  float fontSize = 40;
};

// A particle effect: play, stop, is-playing; the look is for the renderer.
class ParticleSystem : public Component {
 public:
  float duration = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  Color color = Color::white();
  float size = 0.2f;
  float rate = 30.0f;
  void play();
  void stop();
  bool isPlaying() const;
  double startedAt() const { return startedAt_; }
  void onCreate() override;

 private:
  bool playing_ = false;
  double startedAt_ = 0;
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;
  Color background = Color::hex(0x1b2433);
  float nearPlane = 0.1f, farPlane = 300.0f;
  // The scene's main camera (tag "MainCamera"), or null.
  static Camera* main();
};

// Combines the static renderers under a holder for drawing (see MeshRenderer::batchRoot).
void staticBatch(GameObject& holder);

// Moves an object between two local positions and back (idle animations).
class TweenPosition : public Component {
 public:
  Vec3 from{}, to{};
  float duration = 1.0f;
  bool pingPong = true;
  void onUpdate() override;

 private:
  float t_ = 0;
};

// Turns an object by a constant speed in degrees per second about its own axes.
class TweenRotation : public Component {
 public:
  Vec3 degreesPerSecond{0, 90, 0};
  void onUpdate() override;
};

}  // namespace eng
