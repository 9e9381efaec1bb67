/*
 * Turns the local player's first contact with the passage into stored progress, a respawn gate, a
 * reward box and a moved save-point marker. onTriggerEnter filters the contact and Pass does the
 * work, with the steps that need the maze manager last, so the clear count and the reward do not
 * depend on it.
 */
#include "match/world/Object_Tunnel.h"

#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "core/PrefsManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_StageBox.h"
#include "match/world/WorldObject.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"

using store::SecurePrefs;

namespace {
constexpr eng::Vec3 kSavePointOffset{0.5f, 0, 0.25f};
constexpr float kSavePointHeightNew = 0.5f, kSavePointHeightMoved = 1.0f;
constexpr eng::Vec3 kSavePointTilt{35, 0, 0};
}  // namespace

float Object_Tunnel::RewardFactor(bool offline, int players) {
  // Four players online give 1.4; from 11 players on the cap of 2.1 holds.
  const float c = offline ? kOfflineRewardFactor : 1.0f + 0.1f * static_cast<float>(players);
  return std::min(c, kMaxRewardFactor);
}

int Object_Tunnel::StageExp(float c, int d, int stage) {
  // With c = 0.5, d = 6 and stage 3 the product is 20.7, so 20 exp; StageGold gives 6.
  float e = c * static_cast<float>(d);
  e *= static_cast<float>(stage);
  e *= 2.3f;
  return static_cast<int>(e);
}

int Object_Tunnel::StageGold(float c, int stage) {
  return static_cast<int>(c * static_cast<float>(4 * stage));
}

void Object_Tunnel::onTriggerEnter(eng::Collider& other) {
  if (active) return;
  if (Player_Controller* pc = WorldObject::LocalPlayerOf(other)) Pass(*pc);
}

void Object_Tunnel::Pass(Player_Controller& pc) {
  auto& gm = GameManager::GM.get();
  if (!gm) return;
  // Set only once the game manager is known, so a contact without one leaves the tunnel open for a
  // later try.
  active = true;
  const std::string prefix = PrefsManager::PrefsKey.get();
  const std::string clearKey = prefix + "StageClear" + std::to_string(stage);
  SecurePrefs::SetInt(clearKey, SecurePrefs::GetInt(clearKey, 0) + 1);

  gm->gate = stage - 1;  // the player now respawns in front of this tunnel
  if (pc.pv) pc.pv->rpc("Gatepass", net::Target::All, stage);

  const eng::Vec3 at = pc.transform().position();
  eng::GameObject* box = eng::instantiate("Map/StageBox", at, eng::Quat{});
  const float c = RewardFactor(gm->offline, static_cast<int>(net::players().size()));
  const int d = eng::R(5, 8);
  if (auto* sb = box ? box->getComponent<Object_StageBox>() : nullptr)
    sb->Setting(StageExp(c, d, stage), StageGold(c, stage), pc.transform(), stage);
  else
    eng::logWarning("tunnel: no stage reward box (\"Map/StageBox\")");

  MazeManager* mm = gm->MM.get();
  if (!mm) return;
  mm->waypointtime = pc.Playtime;
  const std::string timeKey = prefix + "StageTime" + std::to_string(stage);
  // Times are stored as whole seconds: 83.7 is kept as 83, and a later 83.2 is not below that and
  // changes nothing.
  if (mm->waypointtime < static_cast<float>(SecurePrefs::GetInt(timeKey, kNoTime)))
    SecurePrefs::SetInt(timeKey, static_cast<int>(mm->waypointtime));

  const eng::Vec3 p = transform().position();
  // One marker serves the whole maze: the first tunnel passed makes it, later ones move it.
  if (!mm->SavePoint) {
    eng::Transform* holder = mm->mh ? &mm->mh->transform() : nullptr;
    mm->SavePoint = eng::instantiate(
        "Map/SavePoint", {p.x + kSavePointOffset.x, kSavePointHeightNew, p.z + kSavePointOffset.z},
        eng::Quat::euler(kSavePointTilt), holder);
  } else {
    mm->SavePoint->transform().setPosition(
        {p.x + kSavePointOffset.x, kSavePointHeightMoved, p.z + kSavePointOffset.z});
  }
}
