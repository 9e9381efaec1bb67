// The floors of a built maze: the local player falls with gravity, so every
// place where a player starts, respawns or walks must hold it up.
#include <string>
#include <vector>

#include "tests/support/autopilot.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::OfflineWorld;

class Floors : public OfflineWorld {
 protected:
  void SetUp() override {
    OfflineWorld::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(gm->MM->Recive(gm->MM->MakeMapCode()));
    step(2);
    me->invincibility = true;  // the maze's hazards are not what this is about
  }
  // Puts the local player at p and lets it come to rest; where it stands.
  eng::Vec3 settle(eng::Vec3 p) {
    me->transform().setPosition(p);
    runSeconds(1.0f);
    return me->transform().position();
  }
};

TEST_F(Floors, EveryPlaceAPlayerStartsRespawnsOrWalksHoldsItUp) {
  MazeManager* mm = gm->MM.get();
  const auto map = autopilot::MazeMap::fromMapCode(mm->mapcode, static_cast<int>(mm->MapObject.size()));
  ASSERT_TRUE(map);
  ASSERT_TRUE(mm->EndZone);
  struct Place {
    std::string what;
    eng::Vec3 at;
  };
  // The start point, the corners of the free start's area and the stage start.
  std::vector<Place> places = {
      {"start point", Player_Controller::kStartPoint},
      {"free start 0.7, -5.3", {0.7f, 0.1f, -5.3f}},
      {"free start 4.3, -5.3", {4.3f, 0.1f, -5.3f}},
      {"free start 0.7, -0.7", {0.7f, 0.1f, -0.7f}},
      {"free start 4.3, -0.7", {4.3f, 0.1f, -0.7f}},
      {"stage start", {mm->GatePoint[2].x, 0.5f, mm->GatePoint[2].z + 1}},
  };
  for (int g = 0; g < 7; ++g) places.push_back({"gate point " + std::to_string(g + 1), mm->GatePoint[g]});
  for (size_t n = 0; n < map->stages().size(); ++n) {
    const auto& st = map->stages()[n];
    const std::string stage = "stage " + std::to_string(n + 1);
    places.push_back({stage + " entrance", autopilot::centreOf(st.entrance())});
    places.push_back({stage + " before the exit", autopilot::centreOf(st.beforeExit())});
  }
  // The goal, and the corners of the area the flags are planted in.
  const eng::Vec3 zone = mm->EndZone->transform().position();
  const eng::Transform* goal = mm->EndZone->transform().find("Goal");
  ASSERT_NE(goal, nullptr);
  places.push_back({"goal", {goal->position().x, 0, goal->position().z}});
  for (float dx : {-2.0f, 2.0f})
    for (float dz : {-2.0f, 2.0f}) places.push_back({"flag corner", {zone.x + dx, 0, zone.z + dz}});

  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    const eng::Vec3 at = settle(p.at);
    EXPECT_TRUE(me->Alive);
    EXPECT_NEAR(at.y, testfloor::kMazeFloor, 0.02f) << "standing on a floor";
    EXPECT_NEAR(at.x, p.at.x, 1e-3f);
    EXPECT_NEAR(at.z, p.at.z, 1e-3f);
    EXPECT_EQ(me->fall_speed, 0);
  }
}

}  // namespace
