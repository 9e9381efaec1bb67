#include "scene/scene.h"

namespace scene {

void registerAll() {
  registerCoreData();
  registerMazeData();
  registerLobbyData();
}

}  // namespace scene
