/*
 * Handles the local player's arrival at the goal. Finish takes the rank from the flags already
 * standing, and the reward, the first-place counter and the kind of flag follow from it.
 * gm->MazeGoal is the latch that stops a second finish, and Object_Tunnel lends its reward factor
 * and its mark for "no time yet".
 */
#include "match/world/Trigger_End.h"

#include <string>

#include "core/GameManager.h"
#include "core/PrefsManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Flag.h"
#include "match/world/Object_StageBox.h"
#include "match/world/Object_Tunnel.h"
#include "match/world/WorldObject.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"

using store::SecurePrefs;

namespace {
// A missing key counts as 0, so the first call stores 1.
void AddStored(const std::string& key) {
  SecurePrefs::SetInt(key, SecurePrefs::GetInt(key, 0) + 1);
}
}  // namespace

void Trigger_End::onTriggerEnter(eng::Collider& other) {
  if (Player_Controller* pc = WorldObject::LocalPlayerOf(other)) Finish(*pc);
}

int Trigger_End::RankHere() {
  auto& gm = GameManager::GM.get();
  if (!gm || !gm->MM || !gm->MM->rankflag) return 0;
  int flags = 0;
  bool first = false;
  for (eng::Transform* t : gm->MM->rankflag->transform().children()) {
    auto* f = t->gameObject().getComponent<Object_Flag>();
    if (!f || t->gameObject().destroyRequested()) continue;
    ++flags;
    first = first || f->rank == 0;
  }
  // Three flags with a rank 0 among them give 3; three without one give 0, and the finisher counts
  // as first.
  return first ? flags : 0;
}

void Trigger_End::Finish(Player_Controller& pc) {
  auto& gm = GameManager::GM.get();
  if (!gm || gm->MazeGoal || !gm->MM || !gm->MM->rankflag) return;
  MazeManager& mm = *gm->MM;
  // Read before this player's own flag is planted, which would otherwise count itself.
  const int rank = RankHere();
  gm->MazeGoal = true;
  // The reward factor here uses the number of children under PM, where Object_Tunnel uses the
  // network's player list.
  const int n = gm->PM ? gm->PM->transform().childCount() : 0;
  const eng::ValueList data{pc.PlayerName, rank, pc.pv ? pc.pv->ownerActor() : 0, net::time()};

  eng::GameObject* box = eng::instantiate("Map/StageBox", pc.transform().position(), eng::Quat{});
  auto* sb = box ? box->getComponent<Object_StageBox>() : nullptr;
  if (!sb) eng::logWarning("goal: no reward box (\"Map/StageBox\")");
  const float c = Object_Tunnel::RewardFactor(gm->offline, n);
  const std::string prefix = PrefsManager::PrefsKey.get();
  const char* flag = "Map/Flag2";
  int h = 0, l = 0, perH = 0;
  // With factor 0.5 and h = 10, a later finisher gets 85 exp and a first one 125.
  if (rank > 0) {
    h = eng::R(7, 12);
    l = eng::R(49, 65);
    perH = 17;
  } else {
    AddStored(prefix + "MazeFirst");
    pc.Gamefinish();
    h = eng::R(8, 12);
    l = eng::R(70, 100);
    perH = 25;
    flag = "Map/Flag";
  }
  if (sb)
    sb->Setting(static_cast<int>(c * static_cast<float>(perH * h)),
                static_cast<int>(c * static_cast<float>(l)), pc.transform(),
                Object_StageBox::kMazeClearStage);

  // The end zone object's position is preferred; EndVector stands in when there is none.
  const eng::Vec3 zone = mm.EndZone ? mm.EndZone->transform().position() : mm.EndVector;
  const float x = eng::F(zone.x - kFlagSpread, zone.x + kFlagSpread);
  const float z = eng::F(zone.z - kFlagSpread, zone.z + kFlagSpread);
  if (!net::instantiate(flag, {x, 0, z}, eng::Quat{}, 0, data))
    eng::logWarning(eng::cat("goal: the rank flag \"", flag, "\" could not be planted"));

  AddStored(prefix + "MazeClear");
  const std::string timeKey = prefix + "MazeTime";
  if (mm.waypointtime < static_cast<float>(SecurePrefs::GetInt(timeKey, Object_Tunnel::kNoTime)))
    SecurePrefs::SetInt(timeKey, static_cast<int>(mm.waypointtime));
}
