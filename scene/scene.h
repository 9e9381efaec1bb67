// Scene data: the object templates, clips, materials and the two scenes
// (0: the boot scene, 1: the main scene). Tunable numbers live here, not in the
// game code. Each area keeps its data in its own file of this folder.
#pragma once

#include <memory>

namespace eng {
class World;
class GameObject;
struct AnimatorController;
}  // namespace eng
class Skinparts;

namespace scene {

// Fills the engine's registries (templates, clips, materials, scenes); safe to
// call more than once.
void registerAll();

// Per area, in scene/<area>.cpp: registers that area's templates, clips and materials.
void registerCoreData();  // scene/core.cpp: game manager, views, labels, sound, profile
void registerMazeData();  // scene/maze.cpp: maze blocks, pools, stage objects, maze element

// scene/lobby.cpp: the character parts, the roster and connection objects.
void registerLobbyData();

// scene/race.cpp: the start fence, the keys, the key marker and the key box
// (registered after the maze's data).
void registerRaceData();
// scene/hazards.cpp: fires, spikes, electric sparks, the rotate blocks and the
// cast snake, spike group, fire, cloud and moving wall.
void registerHazardData();
// scene/player.cpp: the player object's template, its grade badges and clips.
void registerPlayerData();
// scene/skills.cpp: the skill buttons, icons, carried objects and their clips.
void registerSkillData();
// scene/world.cpp: coins, exp orbs, the stage box, the save point, the rank
// flags and the goal on the end zone (registered after the maze's data).
void registerWorldData();
// scene/throws.cpp: the thrown objects, the cast and throw skill buttons and
// the item pickups (before the main scene: the maze takes the items' templates).
void registerThrowData();

// The character rig: bones with the 16 part anchors under a model object, and
// the Skinparts that dresses them (for "Player/Player" and the roster cards).
Skinparts* buildSkinRig(eng::GameObject& model);
// scene/character_clips.cpp: the animations of the rig. The player's: idle,
// run, jump and death loops chosen by "Alive", "Jump", "Speed" and
// "MoveSpeed", and the timed hit state whose hook clears "Hit". The roster
// card's: idle, under the selection state whose hook clears "Select".
std::shared_ptr<const eng::AnimatorController> playerAnimations();
std::shared_ptr<const eng::AnimatorController> cardAnimations();

// The two scenes: scene/boot_scene.cpp (index 0) and scene/main_scene.cpp
// (index 1); registerCoreData registers both.
void buildBootScene(eng::World& world);
void buildMainScene(eng::World& world);

// The main scene is built by scene/main_scene.cpp; areas add their objects
// through these (called in this order, after the core objects exist). The core
// objects they can find by name: "GameManager" (inactive until the login; use
// World::findIncludingInactive, then set the references the area owns, such as
// GameManager.MM), "PlayerManager" (the parent of every player object), the UI
// root "UI" and its panels "Menu", "Game", "GamePad" and "Info".
void buildMazeObjects(eng::World& world);
// scene/lobby.cpp: the roster, the connection manager and the login, nickname,
// server list and channel panels.
void buildLobbyObjects(eng::World& world);
// The player's scene objects: "PlayerSkill", "JoystickConnecter" and the game
// view's joystick and chat input bound to it, the menu's start buttons.
void buildPlayerObjects(eng::World& world);
// scene/skills.cpp: the skill catalogue "SkillManager".
void buildSkillObjects(eng::World& world);

}  // namespace scene
