// A scene that the client's tests and benchmarks build on their own, without
// the game: a maze of the largest stage sizes laid out the way the maze builder
// lays stages (static-batched stage holders of blocks, a floor per stage with
// its material), sixteen runners built from parts with name labels, pickups,
// particles, and a UI root with the widget kinds and texts in every language.
#pragma once

#include <vector>

#include "platform/engine/engine.h"

namespace client {

struct TestSceneOptions {
  int players = 16;
  bool ui = true;
  bool moving = true;  // runners walk in circles
  unsigned seed = 7;
};

// Builds the scene into the (empty) world; returns the camera's target runner.
eng::GameObject* buildTestScene(eng::World& world, const TestSceneOptions& options = {});

// Runners built from parts (body, head, hair, arms, legs, weapon, shield) with
// a name label, under a parent, walking small circles around the given spots.
void addTestRunners(eng::World& world, eng::Transform* parent, const std::vector<eng::Vec3>& spots,
                    bool moving, unsigned seed = 7);

// The largest stage sizes of the generator (rows, columns of each stage's grid).
extern const int kLargestStages[8][2];

}  // namespace client
