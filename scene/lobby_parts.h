// The character part templates of scene/lobby_parts.cpp.
#pragma once

namespace scene {

// Registers "Parts/<kind>/<index>" for every index the roster can hold and the
// 9999 placeholders of the empty roster card.
void registerPartTemplates();

}  // namespace scene
