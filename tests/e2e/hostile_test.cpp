// The hostile client of tests/hostile on the real room server program: honest
// clients and a modified one in one room over ENet on loopback, the modified one
// sending forged and repeated finishes, hit reports, throws and flags as fast as
// the server lets it. The honest players keep their alerts, gold, rank board,
// race and cheap steps, as they do on the in-process network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/ViewManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/PeerRules.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Trap.h"
#include "platform/net/net.h"
#include "tests/support/game_fixture.h"
#include "tests/support/hostile.h"
#include "tests/support/server_process.h"

namespace {

using gamefixture::gameManager;

TEST(LoopbackHostile, AModifiedClientOnTheRealServerSpoilsNothingForTheOthers) {
  harness::ServerProcess server;
  ASSERT_TRUE(server.started());
  gamefixture::MainSceneRoom room(3, "hostile-loopback", {}, server.address());
  ASSERT_TRUE(room.met());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(room.spawn(i, gamefixture::makeCharacter({.hp = 5})));
  harness::Harness& h = room.h;
  h.run(1);
  constexpr int kHostile = 2;
  const int victim = room.actor(0), thrower = room.actor(kHostile);
  const std::string victimName = h.in(0, [] { return gameManager()->PlayerName; });
  const std::string hostileName = h.in(kHostile, [] { return gameManager()->PlayerName; });
  const int victimView = h.in(0, [] { return gameManager()->PlayerTransform->pv->viewId(); });
  const int goldBefore = h.in(0, [] { return gameManager()->getGold(); });

  std::vector<hostile::LabelWatch> general;
  for (int v : {0, 1}) general.emplace_back(h, v, &ViewManager::AlertText);
  hostile::Flood flood(h, kHostile);
  flood.onStep([&] {
    for (hostile::LabelWatch& l : general) l.look();
  });
  const auto onVictim = [victimView] { return hostile::viewById(victimView); };
  flood.run(
      {
          hostile::call("GamefinishAll", victimName),
          hostile::call("Hitting", hostileName, onVictim),
          hostile::call("TrapThrow", eng::Vec3{2, 1, 30}),
          hostile::spawn("Map/Flag2", {victimName, 1, victim, 0.0}),
          hostile::call("Gatepass", std::string("garbage")),
      },
      4);
  flood.wait(1);

  const std::string finish = hostileName + h.in(0, [] { return LangManager::LM->getLang("Playerfinish"); });
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("client " + std::to_string(k));
    int finishes = 0;
    for (const std::string& t : general[static_cast<size_t>(k)].all()) finishes += t == finish;
    EXPECT_EQ(finishes, 1) << "one finish of the sender, under its own name";
    h.in(k, [&] {
      EXPECT_LE(PeerRules::here().ThrownCount(thrower, PeerRules::Throw::Trap), PeerRules::kMaxThrown);
      EXPECT_LE(gamefixture::allOf<Object_Trap>().size(), PeerRules::kMaxThrown);
      EXPECT_EQ(gameManager()->MM->rankflag->transform().childCount(), 0) << "no forged flag stands";
      EXPECT_FALSE(gameManager()->GameEnd);
    });
  }
  const int paid = h.in(0, [] { return gameManager()->getGold(); }) - goldBefore;
  EXPECT_GE(paid, 1);
  EXPECT_LE(paid, static_cast<int>(PeerRules::kHitReserve + 5 / PeerRules::kHitCooldown) + 1);
  EXPECT_LT(flood.frame90(), hostile::kFrameBound)
      << "the slowest frame took " << flood.slowestFrame() << " s";
  EXPECT_TRUE(server.alive());
}

}  // namespace
