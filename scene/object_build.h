// Small builders of 3D objects for the scene files of the maze, the race, the
// world objects, the hazards and the thrown objects: meshes, box colliders,
// sounds, text meshes, particles and positioned children.
#pragma once

#include <cstdint>

#include "platform/engine/engine.h"

namespace scene::build {

inline eng::MeshRenderer* addMesh(eng::GameObject& o, eng::MeshShape shape, eng::Color color,
                                  eng::Vec3 size = {1, 1, 1}, eng::Vec3 offset = {},
                                  eng::Vec3 rotation = {}) {
  auto* m = o.addComponent<eng::MeshRenderer>();
  m->shape = shape;
  m->color = color;
  m->size = size;
  m->offset = offset;
  m->rotation = rotation;
  return m;
}

inline eng::BoxCollider* addBox(eng::GameObject& o, eng::Vec3 size, eng::Vec3 center = {},
                                bool trigger = false) {
  auto* b = o.addComponent<eng::BoxCollider>();
  b->size = size;
  b->center = center;
  b->setTrigger(trigger);
  return b;
}

// An audio source with the named clip (null when the clip is not registered).
inline eng::AudioSource* addSound(eng::GameObject& o, const char* clip) {
  auto* a = o.addComponent<eng::AudioSource>();
  a->clip = eng::AudioClips::find(clip);
  return a;
}

inline eng::TextMesh* addText(eng::GameObject& o, float size, eng::Color color) {
  auto* t = o.addComponent<eng::TextMesh>();
  t->characterSize = size;
  t->color = color;
  return t;
}

// Particles in one colour that start as the object does.
inline eng::ParticleSystem* addParticles(eng::GameObject& o, uint32_t color, float size, float rate,
                                         bool loop = true) {
  auto* p = o.addComponent<eng::ParticleSystem>();
  p->loop = loop;
  p->playOnAwake = true;
  p->color = eng::Color::hex(color);
  p->size = size;
  p->rate = rate;
  return p;
}

// A child object at a local position.
inline eng::GameObject& child(eng::GameObject& parent, const char* name, eng::Vec3 local = {}) {
  eng::GameObject* c = eng::createObject(name, &parent.transform());
  c->transform().setLocalPosition(local);
  return *c;
}

}  // namespace scene::build
