// The room cache's bound against the game itself: the largest room the real
// game makes, encoded as the server keeps it for late joiners, fits the
// bound twice over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lobby/character.h"
#include "match/maze/MazeManager.h"
#include "platform/engine/engine.h"
#include "platform/net/protocol/wire.h"
#include "scene/maze_data.h"
#include "scene/scene.h"
#include "server/room_server.h"

namespace {

const eng::Template kPlaceholder{"Test/Object", [](eng::GameObject&) {}};

// Bytes the server keeps for an object made with this path and data.
size_t cached(const std::string& path, netproto::Values data, bool roomObject = false) {
  netproto::Instantiated m;
  m.owner = roomObject ? 0 : netproto::kMaxPlayers;
  m.sender = netproto::kMaxPlayers;
  m.f.viewId = netproto::kMaxPlayers * netproto::kViewIdsPerActor + netproto::kViewIdsPerActor - 1;
  m.f.path = path;
  m.f.roomObject = roomObject;
  m.f.data = std::move(data);
  return netproto::measure(m).value();
}

// The longest map code of a few mazes at the largest stage sizes, with every
// object of the scene table scattered at its planned count.
size_t largestMapCode() {
  eng::World world(eng::WorldConfig{"cache", 0.02f, 1.0f / 3, 4321, false});
  eng::World::Scope scope(world);
  scene::registerMazeData();
  scene::registerHazardData();
  scene::registerRaceData();
  scene::buildMazeObjects(world);
  world.frame(0.02f);
  auto* mm = world.find("MazeManager")->getComponent<MazeManager>();
  for (size_t i = 0; i < scene::stageObjects().size(); ++i) {
    if (!mm->MapObject[i]) mm->MapObject[i] = &kPlaceholder;
    for (int k = 1; k <= 8; ++k)
      (*mm->StageCounts(k))[i] = scene::stageObjects()[i].counts[static_cast<size_t>(k - 1)];
  }
  int* sizes[8][2] = {{&mm->s1w, &mm->s1h}, {&mm->s2w, &mm->s2h}, {&mm->s3w, &mm->s3h}, {&mm->s4w, &mm->s4h},
                      {&mm->s5w, &mm->s5h}, {&mm->s6w, &mm->s6h}, {&mm->s7w, &mm->s7h}, {&mm->s8w, &mm->s8h}};
  for (size_t k = 0; k < 8; ++k) {
    *sizes[k][0] = MazeManager::kMaxStageRooms[k][0];
    *sizes[k][1] = MazeManager::kMaxStageRooms[k][1];
  }
  size_t longest = 0;
  for (int n = 0; n < 5; ++n) longest = std::max(longest, mm->GenerateStages().size());
  return longest;
}

TEST(RoomCache, TheLargestRealRoomFitsTheRoomsBoundTwice) {
  const size_t code = largestMapCode();
  ASSERT_GT(code, 20000u);
  // A nickname of 12 characters of three bytes each, a record at its widest.
  const std::string name(36, 'n');
  character widest;
  widest.head = widest.hair = widest.acc = widest.chest = widest.body = widest.arm = widest.leg = 99;
  widest.weapon = widest.shield = widest.hp = widest.skill1 = widest.skill2 = widest.skill3 = 99;
  widest.speed = 12.345678f;
  widest.view = 12.345678f;
  widest.grade = 8;
  size_t room = 0;
  room += 2 * cached("MazeElement", {std::string(code, '-')}, true);  // the old maze and its successor
  room += cached("Map/Fence", {}, true);
  room += netproto::kMaxPlayers * cached("Player/Player", {name, widest.toJson(), int32_t{999999}});
  room += netproto::kMaxPlayers * cached("Map/Flag2", {name, int32_t{16}, int32_t{1600001}, 123456.789});
  // Every player with 16 cast objects standing at once.
  room += netproto::kMaxPlayers * 16 * cached("Map/Player_Spike", {});
  EXPECT_LE(2 * room, server::kRoomCacheBytes) << room << " bytes kept, map code of " << code;
}

}  // namespace
