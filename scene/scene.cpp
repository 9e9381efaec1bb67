/*
 * Runs each area's registration in one fixed order.
 */
#include "scene/scene.h"

namespace scene {

void registerAll() {
  registerCoreData();
  // Must precede the race data, whose templates are the ones used under their paths.
  registerMazeData();
  registerHazardData();
  registerRaceData();
  registerWorldData();
  registerThrowData();
  registerLobbyData();
  registerPlayerData();
  registerSkillData();
}

}  // namespace scene
