// Scene data: registers the object templates, clips, materials and the two scenes.
#pragma once

namespace scene {
// Fills the engine's registries; safe to call more than once.
void registerAll();
}  // namespace scene
