#include "scene/scene.h"

namespace scene {

void registerMazeData() {}
void buildMazeObjects(eng::World&) {}

}  // namespace scene
