// The maze's stage-object table (scene/maze.cpp): the template of every cell
// code and how many of each object every stage scatters. Benchmarks and tests
// read it; the game reads the MapObject and ObjectCount fields the main scene
// fills from it.
#pragma once

#include <array>

namespace scene {

struct StageObject {
  const char* path;  // the template's resource path
  const char* what;
  // The object's own behaviour exists in this build; until it does, its template
  // is not registered and the stages scatter none of it.
  bool ready;
  std::array<int, 8> counts;  // the planned count for stages 1 to 8
};

constexpr int kStageObjectCount = 13;
const std::array<StageObject, kStageObjectCount>& stageObjects();

}  // namespace scene
