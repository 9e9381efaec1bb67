#include "scene/scene.h"

namespace scene {

void registerCoreData() {}

}  // namespace scene
