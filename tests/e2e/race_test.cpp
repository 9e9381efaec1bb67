// Whole clients (the main scene) racing in one room on the in-process network
// and its simulated clock: login, room, maze, spawn, the start, a key and a key
// box walked to through the joystick, the stream, chat, death and respawn, and
// a late joiner.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/ChatText.h"
#include "match/player/JoystickConnecter.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_KeyBox.h"
#include "platform/net/net.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"
#include "tests/support/autopilot.h"
#include "tests/support/game_fixture.h"
#include "tests/support/harness.h"

namespace {

using gamefixture::mazeBuilt;
using gamefixture::players;

// GM resolves to the manager of the client whose world is current, so this and the other free
// helpers belong inside a harness `in` call. It dereferences without a check: the main scene must
// already be loaded there.
GameManager& gm() {
  return *GameManager::GM.get();
}
// The null check on SM lets a test poll this while the client is still loading; both the network
// layer and the game's own flag must agree.
bool inRoom() {
  return net::inRoom() && ServerManager::SM && ServerManager::SM->Connected;
}
// A text counts whether it is on display or still waiting in the queue, so a poll need not hit the
// moment it is shown. The match is exact.
bool alerted(const eng::Ref<UI_AlertText>& label, const std::string& t) {
  if (label->UL && label->UL->text() == t) return true;
  for (const auto& e : label->Q)
    if (e.text == t) return true;
  return false;
}
std::string text(const char* key) {
  return LangManager::LM->getLang(key);
}

// The player copies in this world, by name.
Player_Controller* playerNamed(const std::string& name) {
  // Null means this client has no copy of that player, which the test relies on both for spawns
  // and for the removal after a death.
  for (Player_Controller* pc : players())
    if (pc->PlayerName == name) return pc;
  return nullptr;
}

// Picks the starter character and presses the free start.
void spawn() {
  CharacterManager& cm = *gm().CM;
  cm.CharSelect(cm.GetCharSlot(1));
  gm().EndSButton();
}

// Four clients race; a fifth joins late.
class RaceRoom : public ::testing::Test {
 protected:
  static constexpr int kRacers = 4;
  // Racers are clients 0 to 3, so index 4 is the fifth client. The loops up to kRacers therefore
  // leave it out until it is started on its own.
  static constexpr int kLate = 4;

  RaceRoom()
      : h([] {
          // The scenes are registered inside the initializer so that this happens before the
          // harness is constructed from the returned options.
          scene::registerAll();
          harness::Options o;
          o.clients = kRacers + 1;  // each program starts when the test says
          return o;
        }()) {}

  void start(int i) {
    h.in(i, [] { eng::World::current().loadSceneNow(1); });
  }
  // Runs the predicate inside each racer's world in turn and stops at the first false, so a
  // predicate with side effects may not reach every client.
  bool racers(const std::function<bool()>& pred) {
    for (int i = 0; i < kRacers; ++i)
      if (!h.in(i, pred)) return false;
    return true;
  }
  std::string mapcode(int i) {
    return h.in(i, [] { return gm().MM->mapcode; });
  }
  std::string name(int i) {
    return h.in(i, [] { return gm().PlayerName; });
  }
  // Needs a spawned player: PlayerTransform is dereferenced unchecked.
  eng::Vec3 ownPosition(int i) {
    return h.in(i, [] { return gm().PlayerTransform->transform().position(); });
  }
  // Where client `viewer` shows client `owner`'s player.
  std::optional<eng::Vec3> seenAt(int viewer, int owner) {
    // The name is read in the owner's world first, because the lookup below runs in the viewer's
    // world, where gm() is a different manager.
    const std::string n = name(owner);
    return h.in(viewer, [&]() -> std::optional<eng::Vec3> {
      Player_Controller* pc = playerNamed(n);
      if (!pc) return std::nullopt;
      return pc->transform().position();
    });
  }
  size_t playerCount(int i) {
    return h.in(i, [] { return players().size(); });
  }

  harness::Harness h;
};

// The sections run as one continuous story, each starting from the state the previous one left.
// ASSERT guards what later steps depend on, while EXPECT lets the race go on after a mismatch.
TEST_F(RaceRoom, FourClientsJoinRaceChatDieRespawnAndALateJoinerSeesItAll) {
  // ---- login, room, maze: the first program makes the room, the others join it ----
  start(0);
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }, 10)) << "guest login and connection";
  for (int i = 1; i < kRacers; ++i) start(i);
  ASSERT_TRUE(h.runUntil([&] { return racers(inRoom); }, 20)) << "the others join the room";
  EXPECT_EQ(h.server().roomCount(), 1);
  ASSERT_TRUE(h.runUntil([&] { return racers(mazeBuilt); }, 10)) << "the master's tick makes the maze";
  for (int i = 1; i < kRacers; ++i)
    EXPECT_TRUE(mapcode(i) == mapcode(0)) << "client " << i << " built another maze";
  // Any racer may hold the master role; the check only requires that one does, since -1 remains if
  // none claims it.
  int master = -1;
  for (int i = 0; i < kRacers; ++i)
    if (h.in(i, [] { return net::isMasterClient(); })) master = i;
  ASSERT_GE(master, 0);

  // ---- spawn with the starter character ----
  for (int i = 0; i < kRacers; ++i) h.in(i, spawn);
  ASSERT_TRUE(h.runUntil(
      [&] {
        for (int i = 0; i < kRacers; ++i)
          if (playerCount(i) != kRacers) return false;
        return true;
      },
      5))
      << "every client shows every player";
  const std::string starter = h.in(0, [] { return CharacterManager::DefaultChar().toJson(); });
  for (int i = 0; i < kRacers; ++i) {
    const std::string n = name(i);
    // Each player is inspected on the next client, wrapping from 3 to 0, so the record examined is
    // one that travelled over the network and not the owner's own object.
    h.in((i + 1) % kRacers, [&] {
      Player_Controller* copy = playerNamed(n);
      ASSERT_TRUE(copy);
      const std::string* record = eng::item<std::string>(copy->pv->instantiationData(), 1);
      ASSERT_TRUE(record);
      EXPECT_EQ(*record, starter) << "every player enters with the starter character";
    });
    h.in(i, [&] {
      ASSERT_TRUE(gm().PlayerTransform);
      EXPECT_TRUE(gm().PlayerTransform->Mine);
      EXPECT_TRUE(gm().Wait) << "the fence stands: the race waits";
      EXPECT_TRUE(ViewManager::VM->Game->activeSelf()) << "the game view";
    });
  }

  // ---- the start: client 0 walks as soon as it stands, the fence holds it ----
  const int mover = 0;
  autopilot::Autopilot ap(h.world(mover));
  // These two queued tasks are the count that tasksDone is compared with after the walk.
  ap.takeKey(0).openBox(0);
  float deepestBeforeStart = -100, longestPlaytime = 0;
  std::vector<bool> ready(kRacers, false);
  ASSERT_TRUE(h.runUntil(
      [&] {
        // The readings are taken on every poll but only while the fence stands, so the mover's run
        // after the start cannot raise the depth. A ready flag stays set once the text was seen.
        for (int i = 0; i < kRacers; ++i)
          h.in(i, [&] {
            if (!gm().Wait) return;
            if (alerted(ViewManager::VM->AlertText2, text("Ready"))) ready[i] = true;
            longestPlaytime = std::max(longestPlaytime, gm().PlayerTransform->Playtime);
            if (i == mover) deepestBeforeStart = std::max(deepestBeforeStart, ownPosition(mover).z);
          });
        return racers([] { return alerted(ViewManager::VM->AlertText, text("Start")) && !gm().Wait; });
      },
      15))
      << "the fence counts to AlertStart on every client";
  EXPECT_LT(deepestBeforeStart, 0.5f) << "nobody passes the fence before the start";
  // Play time may climb for up to a second before it is set back to 0, so peaks near 1.0 are
  // normal and 1.1 leaves a little slack.
  EXPECT_LT(longestPlaytime, 1.1f) << "the fence holds every play time at 0 each second";
  for (int i = 0; i < kRacers; ++i) EXPECT_TRUE(ready[i]) << "client " << i << " showed Ready";
  for (int i = 0; i < kRacers; ++i)
    EXPECT_FALSE(h.in(i, [] { return eng::World::current().findWithTag("Object_Fence") != nullptr; }));

  // ---- a key and the stage-1 key box, seen by the others through the stream ----
  const eng::Vec3 from = ownPosition(mover);
  float worstLag = 0;
  int samples = 0;
  const bool walked = h.runUntil(
      [&] {
        // Lag is sampled on every 30th poll, comparing both positions at the same simulated
        // moment. The loop starts at 1 because client 0 is the mover, and a viewer without a copy
        // is skipped.
        if (++samples % 30 == 0)
          for (int v = 1; v < kRacers; ++v)
            if (auto seen = seenAt(v, mover))
              worstLag = std::max(worstLag, eng::distance(*seen, ownPosition(mover)));
        return ap.idle();
      },
      240);
  ASSERT_TRUE(walked) << h.in(mover, [&] { return ap.status(); });
  ASSERT_FALSE(ap.failed()) << ap.failure();
  EXPECT_EQ(ap.tasksDone(), 2);
  h.in(mover, [] { EXPECT_FALSE(gm().Key) << "the key was spent on the box"; });
  // This resting place is also the reference for the late joiner at the end, so no step in between
  // may move the mover.
  const eng::Vec3 to = ownPosition(mover);
  EXPECT_GT(to.z - from.z, 8) << "it walked through the first stage";
  EXPECT_LT(worstLag, 1.5f) << "the others follow it closely while it walks";
  // One simulated second lets the copies catch up with the stopped player, which is why the
  // tolerance drops from 1.5 while walking to 0.3 here.
  h.run(1);
  for (int v = 1; v < kRacers; ++v) {
    auto seen = seenAt(v, mover);
    ASSERT_TRUE(seen);
    EXPECT_LT(eng::distance(*seen, to), 0.3f) << "client " << v << " shows the mover where it stands";
    // Key boxes are per client: the others' first boxes still stand.
    EXPECT_TRUE(h.in(v, [] {
      // The z limit keeps boxes of later stages from satisfying the check.
      for (eng::Transform* t : gm().MM->mh->transform().children())
        if (t->gameObject().getComponent<Object_KeyBox>() && t->position().z < 20) return true;
      return false;
    }));
  }

  // ---- chat over the speaker on every client ----
  const int speaker = 1;
  h.in(speaker,
       [] { eng::find("JoystickConnecter")->getComponent<JoystickConnecter>()->ChatSend("hello maze"); });
  h.run(0.5);
  const std::string speakerName = name(speaker);
  for (int i = 0; i < kRacers; ++i) {
    h.in(i, [&] {
      Player_Controller* pc = playerNamed(speakerName);
      ASSERT_TRUE(pc && pc->CT && pc->CT->UL);
      EXPECT_EQ(pc->CT->UL->text, "hello maze") << "client " << i;
      EXPECT_TRUE(pc->CT->view);
    });
  }

  // ---- death back to the menu, and the respawn ----
  const int victim = 2;
  const std::string victimName = name(victim);
  h.in(victim, [] { eng::find("JoystickConnecter")->getComponent<JoystickConnecter>()->Dead(); });
  ASSERT_TRUE(h.runUntil([&] { return h.in(victim, [] { return ViewManager::VM->Menu->activeSelf(); }); }, 6))
      << "the menu comes back after the death";
  // The predicate is false as long as one client, the victim included, still finds the name.
  ASSERT_TRUE(h.runUntil(
      [&] {
        for (int i = 0; i < kRacers; ++i)
          if (h.in(i, [&] { return playerNamed(victimName) != nullptr; })) return false;
        return true;
      },
      3))
      << "the dead player's object leaves every client";
  // The respawn costs gold and a new guest has none yet: the test pays it some.
  const int goldBefore = h.in(victim, [] {
    // The balance is read after the payment, so the price is measured alone: from 0 gold it would
    // be 5 here and 2 after the respawn.
    gm().addGold(5);
    return gm().getGold();
  });
  // This is the paid start, unlike the free one used for the first spawn.
  h.in(victim, [] { gm().StartButtonSave(); });
  ASSERT_TRUE(h.runUntil(
      [&] {
        for (int i = 0; i < kRacers; ++i)
          if (!h.in(i, [&] { return playerNamed(victimName) != nullptr; })) return false;
        return true;
      },
      3))
      << "the respawn brings it back on every client";
  h.in(victim, [&] {
    EXPECT_EQ(gm().getGold(), goldBefore - 3) << "the first respawn of a maze costs 3 gold";
    EXPECT_TRUE(ViewManager::VM->Game->activeSelf());
  });

  // ---- a late joiner gets the maze and the players ----
  start(kLate);
  ASSERT_TRUE(h.runUntil([&] { return h.in(kLate, inRoom); }, 10));
  // The late client has not spawned a character, so it must count exactly the four racers, the
  // respawned one among them.
  ASSERT_TRUE(h.runUntil([&] { return h.in(kLate, mazeBuilt) && playerCount(kLate) == kRacers; }, 5));
  EXPECT_TRUE(mapcode(kLate) == mapcode(0));
  for (int i = 0; i < kRacers; ++i) {
    const std::string n = name(i);
    EXPECT_TRUE(h.in(kLate, [&] { return playerNamed(n) != nullptr; })) << n;
  }
  h.run(1);
  auto late = seenAt(kLate, mover);
  ASSERT_TRUE(late);
  EXPECT_LT(eng::distance(*late, to), 0.3f) << "the late joiner shows the mover where it stands";
  // The reference is turned into a bool inside the client's world, so only the answer leaves it. A
  // fence here would mean the newcomer is waiting for a start that has already happened.
  EXPECT_FALSE(h.in(kLate, [] { return static_cast<bool>(gm().Wait); })) << "the race already runs";
}

}  // namespace
