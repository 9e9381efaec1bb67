#include "scene/scene.h"

namespace scene {

void registerAll() {
  registerCoreData();
  registerMazeData();
  registerRaceData();
  registerWorldData();
  registerLobbyData();
  registerPlayerData();
  registerSkillData();
}

}  // namespace scene
