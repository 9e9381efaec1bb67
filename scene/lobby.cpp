// Scene data of the lobby: the character parts, and the connection and roster
// objects of the main scene.
#include "scene/lobby_parts.h"
#include "scene/scene.h"

namespace scene {

void registerLobbyData() {
  registerPartTemplates();
}

}  // namespace scene
