// The roster's and the menu's scene data (scene/roster.cpp, scene/menu_panels.cpp),
// built into the main scene by scene/lobby.cpp.
#pragma once

namespace eng {
class World;
class GameObject;
}  // namespace eng
class CharacterManager;
class GameManager;
class ServerManager;

namespace scene {

// The roster card "Player/Char" and the draw effect "UI/Pickga".
void registerRosterData();

// The roster in the menu: the scrolling list of the 15 cards, the selection
// frame with its labels, the draw, grade and delete buttons, the grade panel
// and the three grade effects.
void buildRosterObjects(eng::World& w, CharacterManager& roster, GameManager& gm, eng::GameObject& root,
                        eng::GameObject& menu);

// The profile screen with its rename panels, the exit panel and the menu's
// buttons that open them.
void buildMenuPanels(eng::World& w, GameManager& gm, ServerManager& sm, eng::GameObject& root,
                     eng::GameObject& menu);

}  // namespace scene
