#include "scene/scene.h"

namespace scene {

void registerAll() {
  registerCoreData();
  registerMazeData();
}

}  // namespace scene
