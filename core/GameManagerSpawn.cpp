// The game manager's start handlers: the local player enters the race as a
// network object "Player/Player" carrying [name, character record, level].
#include <algorithm>
#include <array>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/character.h"
#include "match/maze/MazeManager.h"
#include "match/player/HPManager.h"
#include "match/player/PlayerSpawn.h"
#include "match/player/Player_Controller.h"
#include "platform/net/net.h"

namespace {

constexpr const char* kPlayerTemplate = "Player/Player";
constexpr eng::Vec3 kRespawnPoint{2.5f, 0.1f, -3.5f};
constexpr int kStageStartGate = 2;  // the stage ad starts just beyond gate 3
constexpr float kRankDelay = 0.2f;

// Shows the translated text for two seconds, or the bare key while no language manager exists.
void alert(const std::string& key) {
  auto vm = ViewManager::VM.get();
  if (!vm || !vm->AlertText) return;
  auto lm = LangManager::LM.get();
  vm->AlertText->addText(lm ? lm->getLang(key) : key, 2.0f);
}

}  // namespace

// An absent roster and the choice "none" both alert the player and return false, so the start
// handlers can read CM->CurrentChar afterwards without a test.
bool GameManager::CharacterSelected() {
  if (CM && CM->CurrentChar != "none") return true;
  if (!CM) eng::logWarning("game: no roster to take the selected character from");
  alert("select_char");
  return false;
}

// Plain destroy is used offline and net::destroy otherwise. PlayerTransform is not reset here;
// SpawnLocalPlayer overwrites it.
void GameManager::RemoveLocalPlayer() {
  Player_Controller* old = PlayerTransform.get();
  if (!old) return;
  if (net::offlineMode())
    eng::destroy(&old->gameObject());
  else
    net::destroy(&old->gameObject());
}

// Call only after CharacterSelected has returned true, since CM is read unchecked. On failure it
// returns null, sets PlayerTransform to null and switches the view back to the menu, because the
// callers have already called inGame.
Player_Controller* GameManager::SpawnLocalPlayer(eng::Vec3 position) {
  const eng::ValueList data = MakePlayerSpawn(PrefsManager::PlayerName.get(), CM->CurrentChar, getLevel());
  eng::GameObject* obj = net::instantiate(kPlayerTemplate, position, eng::Quat{}, 0, data);
  Player_Controller* pc = obj ? obj->getComponent<Player_Controller>() : nullptr;
  if (!pc) {
    eng::logError("game: the local player object could not be made");
    if (ViewManager::VM) ViewManager::VM->inMenu();
  }
  PlayerTransform = pc;
  return pc;
}

void GameManager::EndSButton() {
  if (!CharacterSelected()) return;
  RemoveLocalPlayer();
  // The random place is drawn whether or not a gate point replaces it.
  eng::Vec3 pos{eng::F(0.7f, 4.3f), 0.1f, 0};
  pos.z = eng::F(-5.3f, -0.7f);
  // A valid gate index wins over the random place; a negative index or one past the list keeps it.
  if (MM && gate >= 0 && gate < static_cast<int>(MM->GatePoint.size())) pos = MM->GatePoint[gate];
  if (ViewManager::VM) ViewManager::VM->inGame();
  ClearSkillGrids();
  SpawnLocalPlayer(pos);
  invoke("updateRank", kRankDelay);
  if (ChanceButton) ChanceButton->setActive(false);
}

void GameManager::StartButtonSave() {
  if (!CharacterSelected()) return;
  character ch;
  const bool parsed = character::fromJson(CM->CurrentChar, ch);
  // The free start skill in any of the three slots waives the charge; a record that fails to parse
  // has to pay.
  const bool free = parsed && (ch.skill1 == kFreeStartSkill || ch.skill2 == kFreeStartSkill ||
                               ch.skill3 == kFreeStartSkill);
  const int cost = RespawnCost();
  // Kept for the refund: at the cap the raise below changes nothing, so subtracting one again
  // would leave the surcharge too low.
  const int surcharge = addsavegold;
  if (!free) {
    if (getGold() < cost) {
      alert("menu_needmoney");
      return;
    }
    addGold(-cost);
    addsavegold = std::min(addsavegold + 1, kMaxRespawnSurcharge);
  }

  eng::Vec3 pos = kRespawnPoint;
  float playtime = 0;
  if (MM) {
    if (gate >= 0 && gate < static_cast<int>(MM->GatePoint.size())) pos = MM->GatePoint[gate];
    playtime = MM->waypointtime;
  }
  if (ViewManager::VM) ViewManager::VM->inGame();
  ClearSkillGrids();
  Player_Controller* pc = SpawnLocalPlayer(pos);
  if (!pc) {
    // Nothing was made: the respawn is not charged.
    if (!free) {
      addGold(cost);
      addsavegold = surcharge;
    }
    return;
  }
  // The new controller continues from the maze's waypointtime, or from 0 without a maze.
  pc->Playtime = playtime;
  if (ChanceButton) ChanceButton->setActive(false);
  invoke("updateRank", kRankDelay);
}

void GameManager::StartButtonStage() {
  if (!CharacterSelected()) return;
  RemoveLocalPlayer();
  eng::Vec3 pos = kRespawnPoint;
  if (MM) {
    const eng::Vec3 g = MM->GatePoint[kStageStartGate];
    // One unit further along z than the gate point, so a gate at z 10 gives 11; the height is 0.5
    // whatever the gate's own.
    pos = {g.x, 0.5f, g.z + 1};
  }
  if (ViewManager::VM) ViewManager::VM->inGame();
  ClearSkillGrids();
  SpawnLocalPlayer(pos);
  if (ChanceButton) ChanceButton->setActive(false);
  invoke("updateRank", kRankDelay);
}

void GameManager::resetPlayer(int hp) {
  if (HM) HM->setHP(hp);
  setKey(false);
}

// The start handlers call this before they spawn, so entries left from an earlier player are
// cleared first.
void GameManager::ClearSkillGrids() {
  if (SkillGrid) SkillGrid->transform().destroyChildren();
  if (SkillGridPassive) SkillGridPassive->transform().destroyChildren();
}
