#include "scene/scene.h"

namespace scene {
void registerAll() {}
}  // namespace scene
