/*
 * Keeps a table of materials shared by the whole process, and gives the visual components their
 * run-time behaviour. Particle effects hold just a flag and a start time, and compare them with
 * their world's frame clock when asked. The tweens write their object's transform on each update.
 */
#include "platform/engine/render.h"

#include <cmath>
#include <unordered_map>

#include "platform/engine/world.h"

namespace eng {

namespace {
std::unordered_map<std::string, Material>& materials() {
  static std::unordered_map<std::string, Material> m;
  return m;
}
}  // namespace

void Materials::add(Material m) {
  std::string key = m.name;
  // Adding a name again overwrites the entry in place, so pointers handed out by find stay valid
  // and see the new material.
  materials()[key] = std::move(m);
}

const Material* Materials::find(std::string_view name) {
  auto it = materials().find(std::string(name));
  return it == materials().end() ? nullptr : &it->second;
}

void ParticleSystem::onCreate() {
  if (playOnAwake) play();
}
void ParticleSystem::play() {
  playing_ = true;
  startedAt_ = world().frameTime();
}
void ParticleSystem::stop() {
  playing_ = false;
}
bool ParticleSystem::isPlaying() const {
  if (!playing_) return false;
  return loop || world().frameTime() - startedAt_ < duration;
}

Camera* Camera::main() {
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  GameObject* o = w->findWithTag("MainCamera");
  return o ? o->getComponent<Camera>() : nullptr;
}

void staticBatch(GameObject& holder) {
  for (MeshRenderer* r : holder.getComponentsInChildren<MeshRenderer>(true)) {
    if (r->gameObject().isStatic()) r->batchRoot = &holder;
  }
}

void TweenPosition::onUpdate() {
  if (duration <= 0) return;
  t_ += Time::deltaTime() / duration;
  float f;
  if (pingPong) {
    float m = std::fmod(t_, 2.0f);
    // With t_ at 1.25, m is 1.25 and f is 0.75: a quarter of the way back.
    f = m <= 1.0f ? m : 2.0f - m;
  } else {
    f = std::fmod(t_, 1.0f);
  }
  transform().setLocalPosition(lerp(from, to, f));
}

void TweenRotation::onUpdate() {
  transform().rotate(degreesPerSecond * Time::deltaTime());
}

}  // namespace eng
