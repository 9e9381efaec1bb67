#include "scene/scene.h"

namespace scene {

void registerAll() {
  registerCoreData();
  registerMazeData();
  registerRaceData();
  registerLobbyData();
  registerPlayerData();
  registerSkillData();
}

}  // namespace scene
