// Whole races on the in-process network and its simulated clock: every player
// driven by the autopilot through the joystick, from the room through every
// key, box and tunnel to the goal, the end wait, and the master's next maze on
// every client; and a race whose masters leave while it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "match/maze/MazeElement.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Flag.h"
#include "match/world/Object_Tunnel.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"
#include "tests/support/autopilot.h"
#include "tests/support/game_fixture.h"
#include "tests/support/harness.h"

namespace {

using gamefixture::mazeBuilt;

constexpr int kStages = 8;

GameManager& gm() {
  return *GameManager::GM.get();
}
bool inRoom() {
  return net::inRoom() && ServerManager::SM && ServerManager::SM->Connected;
}
int stored(const std::string& suffix, int def) {
  return store::SecurePrefs::GetInt(PrefsManager::PrefsKey.get() + suffix, def);
}
// All the exp a profile has earned: the levels passed and the exp within the level.
int totalExp() {
  const int level = gm().getLevel();
  int sum = gm().exp - gm().SecretKey;
  for (int l = 1; l < level; ++l) sum += l * 20 + 50;
  return sum;
}
std::vector<Object_Flag*> flags() {
  std::vector<Object_Flag*> out;
  for (eng::Transform* t : gm().MM->rankflag->transform().children())
    if (auto* f = t->gameObject().getComponent<Object_Flag>(); f && !t->gameObject().destroyRequested())
      out.push_back(f);
  return out;
}
// Everything of the standing maze a later maze must take away.
std::vector<eng::Ref<eng::GameObject>> mazeObjects() {
  std::vector<eng::Ref<eng::GameObject>> out;
  for (eng::Transform* t : gm().MM->mh->transform().children()) out.push_back(&t->gameObject());
  for (Object_Flag* f : flags()) out.push_back(&f->gameObject());
  for (eng::Transform* t : eng::find("GameManager")->transform().children())
    if (t->gameObject().getComponent<MazeElement>()) out.push_back(&t->gameObject());
  return out;
}

// What one client saw and stored in a race.
struct Seen {
  std::set<std::string> infos;  // info lines (the gate passes)
  double endBegan = -1, endOver = -1;
  bool ending = false;
};

class WholeRace : public ::testing::Test {
 protected:
  explicit WholeRace(int clients)
      : h([clients] {
          scene::registerAll();
          harness::Options o;
          o.clients = clients;
          return o;
        }()),
        seen(static_cast<size_t>(clients)) {}

  bool present(int i) const { return left.count(i) == 0; }
  template <class F>
  bool everyone(F&& pred) {
    for (int i = 0; i < h.size(); ++i)
      if (present(i) && !h.in(i, pred)) return false;
    return true;
  }

  // Client 0 makes the room, the others join; the master's maze stands everywhere.
  void meet() {
    h.in(0, [] { eng::World::current().loadSceneNow(1); });
    ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }, 10));
    for (int i = 1; i < h.size(); ++i) h.in(i, [] { eng::World::current().loadSceneNow(1); });
    ASSERT_TRUE(h.runUntil([&] { return everyone(inRoom); }, 30)) << "every client in the room";
    ASSERT_EQ(h.server().roomCount(), 1);
    ASSERT_TRUE(h.runUntil([&] { return everyone(mazeBuilt); }, 10)) << "the master's maze on every client";
    firstMaze = h.in(0, [] { return gm().MM->mapcode; });
    for (int i = 1; i < h.size(); ++i) ASSERT_EQ(h.in(i, [] { return gm().MM->mapcode; }), firstMaze);
  }

  // Every client picks the starter character and starts; the autopilots take
  // every key, open every box and pass every tunnel.
  void spawnAndGo() {
    h.each([](int) {
      CharacterManager& cm = *gm().CM;
      cm.CharSelect(cm.GetCharSlot(1));
      gm().EndSButton();
    });
    ASSERT_TRUE(h.runUntil(
        [&] {
          return everyone([&] { return eng::find("PlayerManager")->transform().childCount() == h.size(); });
        },
        5));
    for (int i = 0; i < h.size(); ++i) {
      // The maze's fires, spikes and sparks would kill some players on the way
      // (deaths and respawns are the player tests' and the race room's); these
      // players carry the game's own invincibility.
      h.in(i, [] { gm().PlayerTransform->invincibility = true; });
      names.push_back(h.in(i, [] { return gm().PlayerName; }));
      goldBefore.push_back(h.in(i, [] { return gm().getGold(); }));
      expBefore.push_back(h.in(i, totalExp));
      auto ap = std::make_unique<autopilot::Autopilot>(h.world(i));
      for (int s = 0; s < kStages; ++s) {
        ap->takeKey(s).openBox(s);
        if (s + 1 < kStages) ap->enterStage(s + 1);
      }
      pilots.push_back(std::move(ap));
    }
    goalQueued.assign(static_cast<size_t>(h.size()), false);
    finishedAt.assign(static_cast<size_t>(h.size()), -1);
  }

  // One look at every client: what it shows and whether its end wait runs.
  void watch() {
    for (int i = 0; i < h.size(); ++i) {
      if (!present(i)) continue;
      Seen& s = seen[static_cast<size_t>(i)];
      h.in(i, [&] {
        const UI_AlertText& info = *ViewManager::VM->InfoText;
        if (info.UL && !info.UL->text().empty()) s.infos.insert(ui::stripMarkup(info.UL->text()));
        for (const auto& e : info.Q) s.infos.insert(ui::stripMarkup(e.text));
        if (gm().GameEnd && !s.ending) {
          s.ending = true;
          if (s.endBegan < 0) s.endBegan = h.now();
        }
        if (!gm().GameEnd && s.ending) {
          s.ending = false;
          if (s.endOver < 0) s.endOver = h.now();
        }
        if (gm().MazeGoal && finishedAt[static_cast<size_t>(i)] < 0)
          finishedAt[static_cast<size_t>(i)] = h.now();
      });
    }
  }

  // The players reach the goal one after the other, a second apart, in client
  // order (finishes within the network delay could both count as first).
  void queueGoals() {
    for (int i = 0; i < h.size(); ++i) {
      if (!present(i) || goalQueued[static_cast<size_t>(i)] || !pilots[static_cast<size_t>(i)]->idle())
        continue;
      int before = -1;
      for (int k = i - 1; k >= 0 && before < 0; --k)
        if (present(k)) before = k;
      if (before >= 0 && (finishedAt[static_cast<size_t>(before)] < 0 ||
                          h.now() - finishedAt[static_cast<size_t>(before)] < 1.0))
        continue;
      pilots[static_cast<size_t>(i)]->reachGoal();
      goalQueued[static_cast<size_t>(i)] = true;
    }
  }

  // Runs until every present player has finished (false on a failure or time-out).
  bool raceToTheGoal(double timeout, const std::function<void()>& meanwhile = {}) {
    return h.runUntil(
        [&] {
          watch();
          queueGoals();
          if (meanwhile) meanwhile();
          for (int i = 0; i < h.size(); ++i)
            if (present(i) && pilots[static_cast<size_t>(i)]->failed()) return true;
          for (int i = 0; i < h.size(); ++i)
            if (present(i) &&
                (!goalQueued[static_cast<size_t>(i)] || !pilots[static_cast<size_t>(i)]->idle()))
              return false;
          return true;
        },
        timeout);
  }

  // What every autopilot is doing, for failure messages.
  std::string status() {
    std::string out;
    for (int i = 0; i < h.size(); ++i)
      if (present(i))
        out += eng::cat("client ", i, ": ", h.in(i, [&] { return pilots[static_cast<size_t>(i)]->status(); }),
                        goalQueued[static_cast<size_t>(i)] ? "" : " (goal not yet queued)", "\n");
    return out;
  }

  void leave(int i) {
    pilots[static_cast<size_t>(i)].reset();
    h.removeWorld(i);
    left.insert(i);
  }

  // The stage rewards and the finish are in every player's profile.
  // c: the smallest reward factor the race had (the room's size at a pass or the finish).
  void checkProfiles(int firstFinisher, float c) {
    for (int i = 0; i < h.size(); ++i) {
      if (!present(i)) continue;
      SCOPED_TRACE("client " + std::to_string(i));
      h.in(i, [&] {
        int minGold = 0, minExp = 0, lastTime = 0;
        for (int s = 1; s < kStages; ++s) {
          EXPECT_EQ(stored("StageClear" + std::to_string(s), 0), 1) << "stage " << s;
          const int t = stored("StageTime" + std::to_string(s), Object_Tunnel::kNoTime);
          EXPECT_LT(t, Object_Tunnel::kNoTime) << "stage " << s;
          EXPECT_GE(t, lastTime) << "the gates come one after the other";
          lastTime = t;
          minGold += Object_Tunnel::StageGold(c, s);
          minExp += Object_Tunnel::StageExp(c, 5, s);
        }
        const bool first = i == firstFinisher;
        minGold += static_cast<int>(c * (first ? 70.0f : 49.0f));
        minExp += static_cast<int>(c * (first ? 25.0f * 8 : 17.0f * 7));
        EXPECT_EQ(stored("MazeClear", 0), 1);
        EXPECT_EQ(stored("MazeFirst", 0), first ? 1 : 0);
        EXPECT_EQ(stored("MazeTime", Object_Tunnel::kNoTime), lastTime)
            << "the best maze time is the time at the last tunnel";
        EXPECT_GE(gm().getGold() - goldBefore[static_cast<size_t>(i)], minGold)
            << "stage and maze-clear gold";
        EXPECT_GE(totalExp() - expBefore[static_cast<size_t>(i)], minExp) << "stage and maze-clear exp";
      });
    }
  }

  harness::Harness h;
  std::vector<Seen> seen;
  std::set<int> left;
  std::string firstMaze;
  std::vector<std::string> names;
  std::vector<int> goldBefore, expBefore;
  std::vector<std::unique_ptr<autopilot::Autopilot>> pilots;
  std::vector<bool> goalQueued;
  std::vector<double> finishedAt;
};

class SixteenPlayers : public WholeRace {
 protected:
  SixteenPlayers() : WholeRace(16) {}
};

TEST_F(SixteenPlayers, RaceTheWholeMazeThenTheMasterBuildsTheNextOnEveryClient) {
  const auto wallStart = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(meet());
  ASSERT_TRUE(h.in(0, [] { return net::isMasterClient(); }));
  ASSERT_NO_FATAL_FAILURE(spawnAndGo());
  const double raceStart = h.now();

  const bool finished = raceToTheGoal(900);
  for (int i = 0; i < h.size(); ++i)
    ASSERT_FALSE(pilots[static_cast<size_t>(i)]->failed()) << pilots[i]->failure();
  ASSERT_TRUE(finished) << status();
  const double raceSeconds = h.now() - raceStart;

  // Every gate pass of every player was shown on every client.
  for (int i = 0; i < h.size(); ++i)
    for (int p = 0; p < h.size(); ++p)
      for (int g = 1; g < kStages; ++g) {
        const std::string line = ui::stripMarkup(names[static_cast<size_t>(p)] + h.in(i, [&] {
          return LangManager::LM->getLang("gate" + std::to_string(g));
        }));
        EXPECT_TRUE(seen[static_cast<size_t>(i)].infos.count(line)) << "client " << i << " missed " << line;
      }

  // The flags: the first finisher's "Map/Flag", then ranks 1, 2, ... in order.
  h.run(1);
  for (int i = 0; i < h.size(); ++i) {
    h.in(i, [&] {
      auto fs = flags();
      ASSERT_EQ(fs.size(), 16u) << "client " << i;
      std::vector<int> ranks(16, -1);
      for (Object_Flag* f : fs) {
        for (int p = 0; p < 16; ++p)
          if (f->TM && f->TM->text == names[static_cast<size_t>(p)]) ranks[static_cast<size_t>(p)] = f->rank;
      }
      for (int p = 0; p < 16; ++p)
        EXPECT_EQ(ranks[static_cast<size_t>(p)], p) << "client " << i << ", finisher " << p;
      // "Map/Flag" turns into a plain local object away from its owner's client;
      // every "Map/Flag2" keeps its network view.
      for (Object_Flag* f : fs)
        EXPECT_EQ(f->gameObject().getComponent<net::NetworkView>() != nullptr, f->rank > 0 || i == 0)
            << "client " << i << ", rank " << f->rank;
    });
  }
  // Every client counts 61 s from the first flag it saw; the master then makes
  // the next maze, and every client builds it in place of the first.
  std::vector<std::vector<eng::Ref<eng::GameObject>>> old;
  for (int i = 0; i < h.size(); ++i) old.push_back(h.in(i, mazeObjects));
  ASSERT_TRUE(h.runUntil(
      [&] {
        watch();
        return everyone([&] { return mazeBuilt() && gm().MM->mapcode != firstMaze; });
      },
      90))
      << "the next maze";
  for (int i = 0; i < h.size(); ++i) {
    const Seen& s = seen[static_cast<size_t>(i)];
    ASSERT_GE(s.endBegan, 0) << "client " << i;
    ASSERT_GE(s.endOver, 0) << "client " << i;
    EXPECT_NEAR(s.endOver - s.endBegan, 61.0, 0.1) << "client " << i << "'s end wait";
  }
  const std::string next = h.in(0, [] { return gm().MM->mapcode; });
  for (int i = 0; i < h.size(); ++i) {
    EXPECT_EQ(h.in(i, [] { return gm().MM->mapcode; }), next) << "client " << i << " built another maze";
    int standing = 0;
    for (const auto& o : old[static_cast<size_t>(i)]) standing += static_cast<bool>(o);
    EXPECT_EQ(standing, 0) << "client " << i << " keeps objects of the first maze";
    h.in(i, [&] {
      EXPECT_TRUE(flags().empty()) << "client " << i;
      EXPECT_FALSE(gm().MazeGoal);
      EXPECT_EQ(gm().MM->Holder.size(), static_cast<size_t>(kStages));
    });
  }
  checkProfiles(0, Object_Tunnel::RewardFactor(false, 16));

  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  RecordProperty("race_game_seconds", std::to_string(raceSeconds));
  RecordProperty("wall_seconds", std::to_string(wall));
  std::cout << "16-player race: " << raceSeconds << " s of game time to the last finish, " << h.now()
            << " s in all; " << wall << " s of wall time\n";
}

class MastersLeave : public WholeRace {
 protected:
  MastersLeave() : WholeRace(5) {}
};

TEST_F(MastersLeave, TheRoomKeepsItsFenceAndMazeAndTheNewMasterMakesTheNextMaze) {
  ASSERT_NO_FATAL_FAILURE(meet());
  ASSERT_NO_FATAL_FAILURE(spawnAndGo());
  auto roomObjects = [&](int i) {
    return h.in(i, [] {
      std::vector<int> ids;
      for (auto* v : eng::World::current().findAllWithTag("Object_Fence"))
        ids.push_back(v->getComponent<net::NetworkView>()->viewId());
      for (eng::Transform* t : eng::find("GameManager")->transform().children())
        if (t->gameObject().getComponent<MazeElement>())
          ids.push_back(t->gameObject().getComponent<net::NetworkView>()->viewId());
      return ids;
    });
  };
  // The master goes while the fence still stands.
  h.run(2);
  ASSERT_TRUE(h.in(0, [] { return gm().Wait != nullptr && net::isMasterClient(); }));
  const std::vector<int> before = roomObjects(1);
  ASSERT_EQ(before.size(), 2u) << "the fence and the maze element";
  leave(0);
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, [] { return net::isMasterClient(); }); }, 5))
      << "the server hands the master role to the next client";
  for (int i = 1; i < h.size(); ++i) EXPECT_EQ(roomObjects(i), before) << "client " << i;
  ASSERT_TRUE(h.runUntil([&] { return everyone([] { return !gm().Wait; }); }, 15))
      << "the new master's fence announces the start";

  // The next master goes in the middle of the race.
  bool gone = false;
  const bool finished = raceToTheGoal(900, [&] {
    if (!gone && h.in(1, [] { return gm().gate >= 2; })) {
      leave(1);
      gone = true;
    }
  });
  ASSERT_TRUE(gone);
  for (int i = 2; i < h.size(); ++i)
    ASSERT_FALSE(pilots[static_cast<size_t>(i)]->failed()) << pilots[i]->failure();
  ASSERT_TRUE(finished) << status();
  const int master = h.in(2, [] { return net::isMasterClient(); }) ? 2 : 3;
  ASSERT_TRUE(h.in(master, [] { return net::isMasterClient(); }));
  for (int i = 2; i < h.size(); ++i)
    EXPECT_EQ(h.in(i, [] { return gm().MM->mapcode; }), firstMaze) << "the maze stays";

  ASSERT_TRUE(h.runUntil(
      [&] {
        watch();
        return everyone([&] { return mazeBuilt() && gm().MM->mapcode != firstMaze; });
      },
      90))
      << "the new master makes the next maze after the end wait";
  for (int i = 2; i < h.size(); ++i) {
    EXPECT_NEAR(seen[static_cast<size_t>(i)].endOver - seen[static_cast<size_t>(i)].endBegan, 61.0, 0.1);
    h.in(i, [] { EXPECT_TRUE(flags().empty()); });
  }
  checkProfiles(2, Object_Tunnel::RewardFactor(false, 3));
}

}  // namespace
