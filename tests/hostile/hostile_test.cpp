// A hostile client in a room of honest players: a modified client that sends
// the game's own remote calls and spawn data, valid, forged and garbage, as fast
// as the room server lets it, for several game seconds. Each case holds what the
// honest players keep: their gold, their rank board, their alerts, their race,
// and a fixed step that stays cheap while the flood goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "match/maze/MapCode.h"
#include "match/maze/MazeElement.h"
#include "match/maze/MazeManager.h"
#include "match/player/ChatText.h"
#include "match/player/PeerRules.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Bomb.h"
#include "match/world/Object_Flag.h"
#include "match/world/Object_Gold.h"
#include "match/world/Object_Mushroom.h"
#include "match/world/Object_Trap.h"
#include "platform/net/net.h"
#include "platform/ui/ui.h"
#include "tests/support/game_fixture.h"
#include "tests/support/hostile.h"

namespace {

using gamefixture::alerts;
using gamefixture::allOf;
using gamefixture::gameManager;
using gamefixture::lang;

// How many of the texts have the part in them.
int count(const std::vector<std::string>& texts, const std::string& part) {
  // Counts texts, not occurrences: a text that holds the part twice adds one. An empty part is
  // found at position 0 of any text, so it would count them all.
  return static_cast<int>(std::count_if(
      texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

// Clients 0 .. n-2 play honestly (client 0 is the master); the last one is the
// hostile client. Every client has its player in the race.
class HostileRoom : public ::testing::Test {
 protected:
  // A negative index picks the last client, so three clients give index 2. The fixtures that need
  // the hostile client to be the master pass 0 instead. The index is const, so it must be settled
  // here, before SetUp spawns anyone.
  explicit HostileRoom(int clients = 3, std::string room = "hostile", int hostileIndex = -1)
      : room_(clients, std::move(room)), hostile(hostileIndex < 0 ? clients - 1 : hostileIndex) {}

  // Players are spawned for all clients first, then a second runs, and only then are names read,
  // so names[i] is client i's own player name. A failed ASSERT leaves just this function; an
  // override that goes on after calling it has to check HasFatalFailure itself.
  void SetUp() override {
    ASSERT_TRUE(room_.met());
    for (int i = 0; i < h().size(); ++i) ASSERT_TRUE(room_.spawn(i, gamefixture::makeCharacter({.hp = 5})));
    h().run(1);  // the start's own alerts have shown
    for (int i = 0; i < h().size(); ++i) names.push_back(h().in(i, [] { return gameManager()->PlayerName; }));
  }

  harness::Harness& h() { return room_.h; }
  int actor(int i) { return room_.actor(i); }
  // Gives the client indices without the hostile one, in rising order: {0, 1} when it is client 2,
  // {1, 2} when it is client 0. These are harness indices; actor() turns one into the network's
  // number.
  std::vector<int> victims() const {
    std::vector<int> v;
    for (int i = 0; i < room_.h.size(); ++i)
      if (i != hostile) v.push_back(i);
    return v;
  }
  // The frame bound held for the honest clients.
  static void expectCheapFrames(const hostile::Flood& flood) {
    // The bound is on the 90th percentile, so a single slow frame, such as a hiccup of the test
    // machine, does not fail a case. The slowest frame is only printed, to help in reading a
    // failure.
    EXPECT_LT(flood.frame90(), hostile::kFrameBound)
        << "nine in ten frames of an honest client took less; the slowest took " << flood.slowestFrame()
        << " s";
  }

  gamefixture::MainSceneRoom room_;
  const int hostile;
  std::vector<std::string> names;
};

// ---------------- the alert flood ----------------

// The game's own alert, asked for on a victim: a start without a character.
void askForTheGamesOwnAlert() {
  // Works on whichever client is current, so it has to be called through h().in(v, ...).
  // EndSButton with "none" chosen raises the select_char alert that the caller then waits for.
  GameManager* g = gameManager();
  const std::string chosen = g->CM->CurrentChar;
  g->CM->CurrentChar = "none";
  g->EndSButton();
  // Put back so that the client still has its character after the alert; leaving "none" would
  // change how the rest of the race behaves for it.
  g->CM->CurrentChar = chosen;
}

// Floods announcements, true and forged, and checks three things: repeats collapse to one alert,
// the alert queue stays short enough for the game's own messages, and the log does not grow with
// the flood.
TEST_F(HostileRoom, RepeatedFinishesAndGatePassesCountOnceAndTheGamesOwnAlertsStillComeQuickly) {
  const std::string forged = names[0];
  // The start of the race has logged lines of its own, so only the growth from here on is measured
  // against the limit below.
  const size_t linesBefore = h().log(0).size();
  // The labels are looked at on each step of the flood, so all() gives the texts seen during the
  // whole run. Reading the labels once at the end could miss an alert that had come and gone.
  std::vector<hostile::LabelWatch> general, info;
  for (int v : victims()) {
    general.emplace_back(h(), v, &ViewManager::AlertText);
    info.emplace_back(h(), v, &ViewManager::InfoText);
  }
  hostile::Flood flood(h(), hostile);
  flood.onStep([&] {
    for (auto* w : {&general, &info})
      for (hostile::LabelWatch& l : *w) l.look();
  });
  // The finish calls carry the sender's real name, another player's name and a number; the gate
  // calls carry two accepted stages, a stage of 99 and a string where a number belongs. All of
  // them are sent again and again for six seconds.
  flood.run(
      {
          hostile::call("GamefinishAll", names[static_cast<size_t>(hostile)]),
          hostile::call("GamefinishAll", forged),
          hostile::call("GamefinishAll", 7),
          hostile::call("Gatepass", 3),
          hostile::call("Gatepass", 7),
          hostile::call("Gatepass", 99),
          hostile::call("Gatepass", std::string("3")),
      },
      6);
  // Most checks below are upper limits or exact small counts, which mean little if hardly anything
  // was sent. This makes sure there really was a flood.
  ASSERT_GT(flood.sent(), 500);
  const std::string me = names[static_cast<size_t>(hostile)];
  const auto text = [&](const char* key) { return h().in(0, [&] { return lang(key); }); };
  for (size_t k = 0; k < victims().size(); ++k) {
    const int v = victims()[k];
    SCOPED_TRACE("client " + std::to_string(v));
    const auto alerts = general[k].all(), lines = info[k].all();
    // The three counts work together: the first allows one finish line in total, the second shows
    // that it bears the sender's player name, and the third that the name in the argument was not
    // used.
    EXPECT_EQ(count(alerts, text("Playerfinish")), 1) << "one finish per sender and race";
    EXPECT_EQ(count(alerts, me + text("Playerfinish")), 1) << "the name of the sender's player object";
    EXPECT_EQ(count(alerts, forged + text("Playerfinish")), 0);
    EXPECT_EQ(count(alerts, text("HurryUp")), 1);
    EXPECT_EQ(count(lines, me + text("gate3")), 1) << "one pass per sender, stage and race";
    EXPECT_EQ(count(lines, me + text("gate7")), 1);
    // The lines for gates 3 and 7 are the whole list, so stage 99 and the string "3" left nothing
    // on the label.
    EXPECT_EQ(lines.size(), 2u);
    // Asked for on all victims before the waiting starts, so their alerts queue up side by side
    // and the time limit below covers them together.
    h().in(v, askForTheGamesOwnAlert);
  }
  // The game's own alert waits behind the two finish alerts at most.
  const std::string own = h().in(0, [] { return lang("select_char"); });
  for (int v : victims()) {
    EXPECT_TRUE(h().runUntil(
        [&] { return h().in(v, [&] { return ViewManager::VM->AlertText->UL->text() == own; }); }, 15))
        << "client " << v << " still waits for its own alert";
  }
  expectCheapFrames(flood);
  EXPECT_TRUE(room_.logged(0, "was announced in this race already"));
  // More than 500 calls were sent, so one line for each dropped call would go far past 30.
  EXPECT_LT(h().log(0).size() - linesBefore, 30u)
      << "the " << flood.sent() << " dropped calls leave a few lines, not one each";
}

// Guards the other side of the once-a-race rule: the record of who has finished must be forgotten
// when a race starts. Two floods with a GameStartCall between them give exactly two lines; a
// record that is never reset would give one.
TEST_F(HostileRoom, TheNextMazeLetsEverySenderAnnounceItsFinishAgain) {
  hostile::Flood flood(h(), hostile);
  flood.run({hostile::call("GamefinishAll", std::string("x"))}, 1);
  // A new race begins on every client with the next maze.
  h().each([](int) { gameManager()->GameStartCall(); });
  flood.run({hostile::call("GamefinishAll", std::string("x"))}, 1);
  // The calls carry "x", but the line is looked for under the sender's own player name, which is
  // what the alert shows.
  const std::string line =
      names[static_cast<size_t>(hostile)] + h().in(0, [] { return lang("Playerfinish"); });
  h().in(0, [&] { EXPECT_EQ(count(alerts(*ViewManager::VM->AlertText), line), 2); });
}

// ---------------- hit rewards ----------------

struct RewardCase {
  const char* name;
  // The remote call's name. The same three arguments are sent with it for each hazard, so a call
  // added here has to take the name of the player that was hit.
  const char* call;
  const char* hazard;  // the victim's cast object the call goes to; null: its player object
};

// googletest finds this overload through the argument's type and prints the short name in failure
// messages, where it would otherwise dump the struct's bytes.
void PrintTo(const RewardCase& c, std::ostream* os) {
  *os << c.name;
}

class RewardFlood : public HostileRoom, public ::testing::WithParamInterface<RewardCase> {};

// Lets the hostile client report hits on itself as fast as it can and checks the owner's gold from
// both sides: some reports must pay, but no more than the cooldown allows. Client 1, whose name is
// used in forged reports, must end with the gold it had.
TEST_P(RewardFlood, ReportsOfHitsPayTheHazardsOwnerAtMostOncePerHitCooldown) {
  const RewardCase& c = GetParam();
  // Client 0 is the owner of the hazard the hostile client claims to be hit by.
  int view = 0;
  if (c.hazard) {
    // Runs on client 0, which makes it the owner. An id of 0 stands for a failed instantiate and
    // stops the test just below.
    view = h().in(0, [&] {
      eng::GameObject* o = net::instantiate(c.hazard, {0, 0, 60}, eng::Quat{}, 0);
      return o ? o->getComponent<net::NetworkView>()->viewId() : 0;
    });
    ASSERT_NE(view, 0);
    // The calls are aimed through the hostile client's own copy of the hazard, so the flood must
    // not begin before that copy has arrived.
    ASSERT_TRUE(
        h().runUntil([&] { return h().in(hostile, [&] { return hostile::viewById(view) != nullptr; }); }));
  } else {
    view = h().in(0, [] { return gameManager()->PlayerTransform->pv->viewId(); });
  }
  // Looks the object up by view id at the time of the call, because each client has its own object
  // for the same view; a pointer taken on client 0 would be the wrong one here.
  const auto on = [view] { return hostile::viewById(view); };
  auto gold = [&](int i) { return h().in(i, [] { return gameManager()->getGold(); }); };
  const int before0 = gold(0), before1 = gold(1);
  const double seconds = 4;
  hostile::Flood flood(h(), hostile);
  flood.run(
      {
          hostile::call(c.call, names[static_cast<size_t>(hostile)], on),  // a hit on its own player
          hostile::call(c.call, names[1], on),                             // another player's
          hostile::call(c.call, 3, on),                                    // not a name at all
      },
      seconds);
  // Gives the last calls time to arrive and be paid before the gold is read.
  flood.wait(1);
  const int paid = gold(0) - before0;
  // Without this lower limit, a rule that dropped every report would pass the test too.
  EXPECT_GE(paid, 1) << "a report of the victim's own client pays";
  // The reserve can be paid at once, then one hit per cooldown, with one more for timing at the
  // edges. A cooldown of half a second, for example, would add 4 / 0.5 = 8 to the reserve.
  EXPECT_LE(paid, static_cast<int>(PeerRules::kHitReserve + seconds / PeerRules::kHitCooldown) + 1)
      << flood.sent() / 3 << " valid reports";
  EXPECT_EQ(gold(1), before1);
  h().in(0, [&] {
    // The gold objects in client 0's scene are limited apart from the payments, so a burst of paid
    // hits cannot fill the scene with coins.
    EXPECT_LE(static_cast<int>(allOf<Object_Gold>().size()), Object_Gold::kMaxPooled);
    EXPECT_LE(count(alerts(*ViewManager::VM->AlertText2), lang("damage")), paid) << "an alert per paid hit";
  });
  expectCheapFrames(flood);
}

// The first case has no hazard, so its calls go to client 0's player object; the others make
// client 0 instantiate the named prefab first.
INSTANTIATE_TEST_SUITE_P(Hazards, RewardFlood,
                         ::testing::Values(RewardCase{"ThrownObjectOfThePlayer", "Hitting", nullptr},
                                           RewardCase{"Snake", "HittingPlayer", "Map/Player_Snake"},
                                           RewardCase{"Fire", "HittingPlayer2", "Map/Player_Fire"},
                                           RewardCase{"Spike", "HittingPlayer3", "Map/Player_Spike"}),
                         [](const ::testing::TestParamInfo<RewardCase>& p) {
                           return std::string(p.param.name);
                         });

// ---------------- thrown objects ----------------

struct ThrowCase {
  // Also serves as the test's name suffix, so it may hold letters, digits and underscores only.
  const char* call;
  PeerRules::Throw kind;
};

void PrintTo(const ThrowCase& c, std::ostream* os) {
  *os << c.call;
}

class ThrowFlood : public HostileRoom, public ::testing::WithParamInterface<ThrowCase> {};

template <class T>
int liveCopies() {
  // Counts in the current client's world, so it gives the right number only inside h().in(v, ...).
  return static_cast<int>(allOf<T>().size());
}

// The cap is checked twice on each victim: in the count PeerRules keeps for the thrower, and in
// the objects that really exist. A count that drifts away from the scene would show up in one of
// the two.
TEST_P(ThrowFlood, AThrowerKeepsAtMostItsCapOfLiveCopiesOnEveryClient) {
  const ThrowCase& c = GetParam();
  hostile::Flood flood(h(), hostile);
  flood.run(
      {
          hostile::call(c.call, eng::Vec3{2, 1, 30}),          // all on one spot
          hostile::call(c.call, eng::Vec3{1e30f, 1, -1e30f}),  // far away
          hostile::call(c.call, std::string("here")),          // not a vector
      },
      4);
  // PeerRules counts by the network's actor number, not by the harness index.
  const int thrower = actor(hostile);
  for (int v : victims()) {
    SCOPED_TRACE("client " + std::to_string(v));
    h().in(v, [&] {
      EXPECT_LE(PeerRules::here().ThrownCount(thrower, c.kind), PeerRules::kMaxThrown);
      // Whatever is neither Trap nor Mushroom is counted as a bomb, so a new kind of throw needs
      // its own branch here. The honest clients throw nothing in this test, so the total in the
      // scene can be held to one thrower's cap.
      const int live = c.kind == PeerRules::Throw::Trap       ? liveCopies<Object_Trap>()
                       : c.kind == PeerRules::Throw::Mushroom ? liveCopies<Object_Mushroom>()
                                                              : liveCopies<Object_Bomb>();
      EXPECT_LE(live, static_cast<int>(PeerRules::kMaxThrown));
    });
  }
  expectCheapFrames(flood);
}

INSTANTIATE_TEST_SUITE_P(Throws, ThrowFlood,
                         ::testing::Values(ThrowCase{"TrapThrow", PeerRules::Throw::Trap},
                                           ThrowCase{"MushroomThrow", PeerRules::Throw::Mushroom},
                                           ThrowCase{"BombThrow", PeerRules::Throw::Bomb}),
                         [](const ::testing::TestParamInfo<ThrowCase>& p) {
                           return std::string(p.param.call);
                         });

// ---------------- flags ----------------

// The rank board's line of a player ("Complete" once it has finished).
bool completeOnBoard(const std::string& name) {
  // The board is rebuilt first, since its text may be older than the last finish. The name is
  // escaped the way the board shows it; a raw name with tags in it would not be found and the
  // answer would wrongly be false.
  GameManager* g = gameManager();
  g->updateRank();
  const std::string board = g->RankList->text();
  const std::string line = lang("complete") + " - " + ui::escapeMarkup(name);
  return board.find(line) != std::string::npos;
}

// The flags are spawned by the hostile client, but their data names client 0 and its actor number.
// The race must go by who sent a flag, so on the victims no flag is planted, nobody is complete
// and no count-down starts.
TEST_F(HostileRoom, ForgedFlagsMarkNobodyCompleteAndEndNoRace) {
  const int victim = actor(0);
  std::vector<hostile::Send> forged;
  for (const char* path : {"Map/Flag", "Map/Flag2"}) {
    forged.push_back(hostile::spawn(path, {names[0], 0, victim, 0.0}));  // the victim's finish
    forged.push_back(hostile::spawn(path, {names[0], 1, victim, 0.0}));
    // Two values instead of four, so a reader that took the actor or the time without checking the
    // length would run past the end.
    forged.push_back(hostile::spawn(path, {std::string("x"), 0}));  // not flag data
    forged.push_back(hostile::spawn(path, {1, 0, victim, 1e300}));  // garbage
  }
  // While the start fence stands, even the hostile client's own flag ends nothing.
  h().in(0, [] { net::instantiateRoomObject("Map/Fence", {1, 0, 0}, eng::Quat{}, 0); });
  // The fence has to stand on all clients before the flood, because the hostile client's own flag
  // below is held back by it; on a client without the fence that flag could count.
  ASSERT_TRUE(h().runUntil([&] { return h().all([] { return gameManager()->Wait != nullptr; }); }));
  // This flag is correct in shape and names its real sender. The actor and the time are read
  // inside the lambda, so they are those of the hostile client at the moment of sending.
  forged.push_back([] {
    net::instantiate("Map/Flag", {}, eng::Quat{}, 0, {std::string("me"), 0, net::localActor(), net::time()});
  });
  hostile::Flood flood(h(), hostile);
  flood.run(forged, 3);
  for (int v : victims()) {
    SCOPED_TRACE("client " + std::to_string(v));
    h().in(v, [&] {
      EXPECT_FALSE(completeOnBoard(names[0]));
      EXPECT_FALSE(gameManager()->GameEnd) << "no race ends";
      EXPECT_LE(ViewManager::VM->CountText->count, 0) << "no count-down";
      EXPECT_TRUE(gameManager()->MM->rankflag->transform().childCount() == 0);
    });
  }
  EXPECT_TRUE(room_.logged(0, "kept out of the race"));
  expectCheapFrames(flood);
}

// Without a fence the hostile client's finish is a real one, so the first flag must count and end
// the race, while the hundreds of repeats under both ranks must add nothing.
TEST_F(HostileRoom, AFinisherPlantsOneFlagARaceHoweverManyItSends) {
  hostile::Flood flood(h(), hostile);
  // Returns a send for the given rank. The rank is captured by value, since the inner lambda is
  // run long after this call has returned.
  const auto own = [](int rank) {
    return [rank] {
      net::instantiate(rank ? "Map/Flag2" : "Map/Flag", {}, eng::Quat{}, 0,
                       {std::string("me"), rank, net::localActor(), net::time()});
    };
  };
  flood.run({own(0), own(1)}, 3);
  for (int v : victims()) {
    SCOPED_TRACE("client " + std::to_string(v));
    h().in(v, [&] {
      std::vector<Object_Flag*> flags;
      // An object asked to be destroyed can still hang under its parent for a while, so such flags
      // are left out; only those that will stay are counted.
      for (eng::Transform* t : gameManager()->MM->rankflag->transform().children())
        if (auto* f = t->gameObject().getComponent<Object_Flag>(); f && !t->gameObject().destroyRequested())
          flags.push_back(f);
      ASSERT_EQ(flags.size(), 1u);
      // The flag's data said "me", yet the label shows the player name of the client that owns it.
      EXPECT_EQ(flags[0]->TM->text, names[static_cast<size_t>(hostile)]) << "the owner's player name";
      EXPECT_TRUE(completeOnBoard(names[static_cast<size_t>(hostile)])) << "its own finish counts";
      EXPECT_FALSE(completeOnBoard(names[0]));
      EXPECT_TRUE(gameManager()->GameEnd) << "a finish ends the race";
      EXPECT_LE(count(alerts(*ViewManager::VM->AlertText2), lang("endwait")), 2);
    });
  }
  expectCheapFrames(flood);
}

// ---------------- markup in names ----------------

// A text whose colour tags came from another client shows none of that colour.
void expectNoColour(const std::string& text, eng::Color colour, const char* label) {
  // Parses the text as a label would and looks at the colours that come out, not at the
  // characters. An escaped "[FF0000]x" gives no red run and passes; the same text unescaped turns
  // red and fails. Alpha is not compared.
  for (const ui::TextRun& r : ui::parseMarkup(text))
    EXPECT_FALSE(r.color.r == colour.r && r.color.g == colour.g && r.color.b == colour.b)
        << label << ": \"" << text << "\"";
}

class MarkupRoom : public HostileRoom {
 protected:
  // The hostile client (client 0 here) makes the room, with a tag in its name,
  // and plays under a tagged nickname.
  MarkupRoom() : HostileRoom(3, "[00FF00]Den", 0) {}
  void SetUp() override {
    // Must come before the base SetUp, which spawns the players and reads their names; set later,
    // the tagged nickname would never reach the other clients.
    room_.h.in(hostile, [] { PrefsManager::PlayerName = std::string("[FF0000]Eve[FF0000]"); });
    HostileRoom::SetUp();
  }
};

TEST_F(MarkupRoom, TagsInAPlayersNameOrARoomNameShowAsPlainTextOnEveryLabel) {
  // The name reaches the test with its tags still in it. If they were stripped earlier, the checks
  // below would pass without testing the labels.
  ASSERT_EQ(names[static_cast<size_t>(hostile)], "[FF0000]Eve[FF0000]");
  // The victims' own alerts so far name the channel they asked for themselves.
  for (int v : victims())
    h().in(v, [] {
      for (UI_AlertText* a : {ViewManager::VM->AlertText.get(), ViewManager::VM->AlertText2.get(),
                              ViewManager::VM->InfoText.get()})
        a->Q.clear();
    });
  hostile::Flood flood(h(), hostile);
  flood.run({hostile::call("GamefinishAll", std::string("[FF0000]x")), hostile::call("Gatepass", 2),
             hostile::call("Chat", std::string("[FF0000]hi")),
             [] {
               net::instantiate("Map/Flag", {}, eng::Quat{}, 0,
                                {std::string("[FF0000]x"), 0, net::localActor(), net::time()});
             }},
            0.1);
  flood.wait(1);
  const eng::Color red = eng::Color::hex(0xFF0000), green = eng::Color::hex(0x00FF00);
  const int eve = actor(hostile);
  for (int v : victims()) {
    SCOPED_TRACE("client " + std::to_string(v));
    h().in(v, [&] {
      ViewManager& vm = *ViewManager::VM.get();
      GameManager& g = *gameManager();
      // Each entry pairs a label's name with the text it shows, so that all of them go through the
      // same colour check and a failure tells which label it was.
      std::vector<std::pair<const char*, std::string>> shown;
      for (const std::string& t : alerts(*vm.AlertText)) shown.push_back({"alert", t});
      for (const std::string& t : alerts(*vm.InfoText)) shown.push_back({"info line", t});
      for (const std::string& t : alerts(*vm.AlertText2)) shown.push_back({"reminder", t});
      for (const std::string& t : g.ChatList->lines()) shown.push_back({"chat list", t});
      g.updateRank();
      shown.push_back({"rank board", g.RankList->text()});
      shown.push_back({"info", g.InfoText->text()});
      Player_Controller* pc = gamefixture::playerOf(eve);
      ASSERT_TRUE(pc);
      shown.push_back({"name label", pc->TM->text});
      shown.push_back({"chat bubble", pc->CT->UL->text});
      for (eng::Transform* t : g.MM->rankflag->transform().children())
        if (auto* f = t->gameObject().getComponent<Object_Flag>()) shown.push_back({"flag", f->TM->text});
      // Four entries are there in any run: the rank board, the info text, the name label and the
      // chat bubble. At least six more must come from the queues, the chat list and the flags, so
      // labels that stayed empty cannot pass unnoticed.
      EXPECT_GE(shown.size(), 10u);
      // Searches for the bare "Eve", which is found whatever the escaping does to the tags around
      // it.
      EXPECT_EQ(count(alerts(*vm.AlertText), "Eve"), 1) << "the finish alert";
      EXPECT_GE(count(alerts(*vm.AlertText2), "Eve"), 1) << "the winner's reminder";
      for (const auto& [label, text] : shown) {
        // Red comes from the nickname and the forged texts, green from the room's name, so both
        // are looked for on each label.
        expectNoColour(text, red, label);
        expectNoColour(text, green, label);
      }
    });
  }
}

// ---------------- map codes ----------------

// A map code of eight stages of rows x cols cells: walls around, the inner
// cells all `inner`.
std::string mapCode(int rows, int cols, int inner, int stages = 8) {
  std::vector<maze::MazeGrid> grids;
  std::string code;
  for (int k = 0; k < stages; ++k) {
    // Starts as solid wall and fills just the inside, which leaves the border standing. Both sizes
    // must be at least 2 for the openings below.
    maze::MazeGrid g(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), maze::kCellWall));
    for (int r = 1; r + 1 < rows; ++r)
      for (int c = 1; c + 1 < cols; ++c) g[r][c] = inner;
    // Opens one cell in the first row and one in the last, near opposite corners: (0,1) and (10,9)
    // for 11 x 11.
    g[0][1] = g[rows - 1][cols - 2] = maze::kCellOpen;
    if (k) code += ";";
    // Stages are appended to one string, with ";" between them and a single "#" after the last.
    maze::WriteStageText(code, g);
  }
  return code + "#";
}

// The hostile client is the master (client 0); the honest clients stand in the
// master's last real maze.
class MapCodeRoom : public HostileRoom {
 protected:
  MapCodeRoom() : HostileRoom(3, "codes", 0) {}
  void SetUp() override {
    HostileRoom::SetUp();
    // A fatal failure in the base SetUp returns from that function alone; without this check the
    // lines below would go on with players that may not exist.
    if (HasFatalFailure()) return;
    standing = h().in(hostile, [] { return gameManager()->MM->MakeMapCode(); });
    h().in(hostile, [&] { net::instantiateRoomObject("MazeElement", {}, eng::Quat{}, 0, {standing}); });
    // The honest clients must hold this maze before a case starts, so that a later change of
    // mapcode can be put down to the flood.
    ASSERT_TRUE(
        h().runUntil([&] { return h().all([&] { return gameManager()->MM->mapcode == standing; }); }));
  }
  // The code of the maze all clients stand in, kept to show that a refused code replaced nothing.
  std::string standing;
};

struct CodeCase {
  const char* name;
  std::string code;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << c.name;
}

class MapCodeFlood : public MapCodeRoom, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(MapCodeFlood, ACodePastTheBuildBoundIsRefusedAndTheStandingMazeStays) {
  const std::string code = GetParam().code;
  // A code over the message limit might never reach the victims, and the case would then say
  // nothing about the map reader.
  ASSERT_LT(code.size(), 65536u) << "under the network's message limit";
  hostile::Flood flood(h(), hostile);
  // One a second: a code is a message of up to 64 KB, and the server lets a
  // client send about that much a second.
  flood.run({hostile::spawn("MazeElement", {code}, {}, true)}, 3, 1);
  for (int v : victims()) {
    h().in(v, [&] { EXPECT_EQ(gameManager()->MM->mapcode, standing) << "client " << v; });
    // The log line shows that the code arrived and was turned down; an unchanged mapcode alone
    // would look the same if it had never come.
    EXPECT_TRUE(room_.logged(v, "map code refused"));
  }
  expectCheapFrames(flood);
}

// The cases are too large in different ways: 2 x 101 x 101 = 20402 cells almost without objects, 8
// x 59 x 61 = 28792 open cells, 8 x 43 x 41 = 14104 rotate spike blocks, and 47 x 47 = 2209
// objects in a single stage. The last is not a map at all.
INSTANTIATE_TEST_SUITE_P(
    Codes, MapCodeFlood,
    ::testing::Values(CodeCase{"ReadersLargestStages", mapCode(101, 101, maze::kCellWall, 2)},
                      CodeCase{"StagesFullOfCoins", mapCode(61, 63, 0)},
                      CodeCase{"StagesFullOfRotateSpikeBlocks", mapCode(45, 43, maze::kCellRotateSpike)},
                      CodeCase{"OneStageOverTheObjectBound", mapCode(49, 49, 9, 1)},
                      CodeCase{"Garbage", "7,7.1,2,3#"}),
    [](const ::testing::TestParamInfo<CodeCase>& p) { return std::string(p.param.name); });

// Codes that come too fast are not all built, but the newest must not be lost: after the flood
// each victim stands in the last code sent. Two different sizes take turns, so a build from an
// older code can be told apart.
TEST_F(MapCodeRoom, MazesFasterThanOneASecondAreBuiltOnceASecondFromTheNewest) {
  // Small real mazes, two in turn, ten a second (a real master sends one a race).
  const std::string a = mapCode(11, 11, maze::kCellOpen), b = mapCode(13, 11, maze::kCellOpen);
  std::vector<hostile::LabelWatch> general;
  for (int v : victims()) general.emplace_back(h(), v, &ViewManager::AlertText);
  hostile::Flood flood(h(), hostile);
  flood.onStep([&] {
    for (hostile::LabelWatch& l : general) l.look();
  });
  const double seconds = 4;
  flood.run({hostile::spawn("MazeElement", {a}, {}, true), hostile::spawn("MazeElement", {b}, {}, true)},
            seconds, 10);
  // Long enough for a code still held back by the build gap to get its turn before mapcode is
  // checked.
  flood.wait(1.5);
  // The sends alternate, beginning with a, so an even number such as 40 ends on b and an odd one
  // on a.
  const std::string last = flood.sent() % 2 ? a : b;
  const std::string restart = h().in(0, [] { return lang("Restart"); });
  for (size_t k = 0; k < victims().size(); ++k) {
    const int v = victims()[k];
    h().in(v, [&] { EXPECT_EQ(gameManager()->MM->mapcode, last) << "client " << v << " built the newest"; });
    // Builds are counted by the Restart alerts. At a gap of one second the limit is 4 / 1 + 2 = 6,
    // against about 40 codes sent.
    EXPECT_LE(count(general[k].all(), restart), static_cast<int>(seconds / MazeElement::kMinBuildGap) + 2)
        << "client " << v << ": a maze a second, not one for each of " << flood.sent();
  }
  expectCheapFrames(flood);
}

TEST_F(MapCodeRoom, AMazeAtTheBuildBoundIsBuiltAndItsStepsStayCheap) {
  // Eight stages within the cell bound, the first full of spikes up to the
  // object bound around the players, the rotate spike blocks up to theirs.
  std::string code;
  // Both counters run on through all eight stages, because the bounds are for the whole map, not
  // for one stage.
  int objects = 0, spikes = 0;
  for (int k = 0; k < 8; ++k) {
    const int rows = 45, cols = 45;
    maze::MazeGrid g(rows, std::vector<int>(cols, maze::kCellWall));
    for (int r = 1; r + 1 < rows; ++r)
      for (int c = 1; c + 1 < cols; ++c) {
        // Rotate spike blocks take every seventh diagonal, such as cell (1,6), until their own
        // bound is reached. They count as objects too, so they use up part of the other bound.
        if (spikes < maze::kMaxMapRotateSpikeBlocks && (r + c) % 7 == 0) {
          g[r][c] = maze::kCellRotateSpike;
          ++spikes;
          ++objects;
        } else if (objects < maze::kMaxMapObjects && (r % 2 || c % 2)) {
          g[r][c] = 9;  // a spike
          ++objects;
        } else if (r % 2 || c % 2) {
          g[r][c] = maze::kCellOpen;
        }
      }
    g[0][1] = g[rows - 1][cols - 2] = maze::kCellOpen;
    if (k) code += ";";
    maze::WriteStageText(code, g);
  }
  code += "#";
  // Checked before sending, so a change of the bounds fails here with a clear reason and not as a
  // time-out in the wait below.
  ASSERT_TRUE(maze::ReadMapCode(code, 13)) << "at the bound, not past it";
  h().in(hostile, [&] { net::instantiateRoomObject("MazeElement", {}, eng::Quat{}, 0, {code}); });
  ASSERT_TRUE(h().runUntil([&] { return h().all([&] { return gameManager()->MM->mapcode == code; }); }));
  hostile::Flood flood(h(), hostile);
  // Nothing is sent; the flood object is used just to measure the victims' frames while the full
  // maze runs.
  flood.wait(3);
  expectCheapFrames(flood);
}

}  // namespace

// ---------------- everything else a client may send ----------------

struct OtherCase {
  const char* name;
  std::vector<hostile::Send> sends;
};
void PrintTo(const OtherCase& c, std::ostream* os) {
  *os << c.name;
}

class OtherFlood : public HostileRoom, public ::testing::WithParamInterface<OtherCase> {};

// Stream records of the wrong shape and out of range, written in place of
// the player's position.
class GarbageStream : public eng::Component, public net::StreamObserver {
 public:
  void serializeView(net::Stream& s, const net::MessageInfo&) override {
    // Takes the four bad records in turn, one per write: numbers near the float limit, a string,
    // 40 integers, and a single float where more values are expected.
    switch (n++ % 4) {
      case 0:
        for (float v : {3e38f, -3e38f, 3e38f}) s.write(v);
        s.write(7);
        s.write(3e38f);
        break;
      case 1:
        s.write(std::string("somewhere"));
        break;
      case 2:
        for (int i = 0; i < 40; ++i) s.write(i);
        break;
      default:
        s.write(1.0f);
    }
  }
  // Counts the records written so far and picks the next shape.
  int n = 0;
};

// The hostile client's player streams garbage, six times as often as the game does.
hostile::Send garbageStream() {
  return [] {
    net::NetworkView* v = hostile::ownPlayer();
    // The flood runs this send many times, but it must act once: with the component already in
    // place, or with no player yet, it does nothing. Otherwise each run would add another
    // component.
    if (!v || dynamic_cast<GarbageStream*>(v->observed.get())) return;
    v->observed = v->gameObject().addComponent<GarbageStream>();
    net::setSendRate(60);
  };
}

hostile::Send silentPlayer(eng::ValueList data) {
  // The data is copied into the lambda, which runs long after the caller's list is gone. A failed
  // instantiate is passed over.
  return [data] {
    if (eng::GameObject* o = net::instantiate("Player/Player", {2, 0, -3}, eng::Quat{}, 0, data))
      o->getComponent<net::NetworkView>()->observed = nullptr;
  };
}

TEST_P(OtherFlood, TheHonestClientsKeepCheapStepsAndOnePlayerObjectPerClient) {
  hostile::Flood flood(h(), hostile);
  flood.run(GetParam().sends, 4);
  flood.wait(1);
  const int eve = actor(hostile);
  // Matters most for the Players case, where the hostile client keeps spawning more player
  // objects; the victims must still hold just one for it.
  for (int v : victims())
    h().in(v, [&] { EXPECT_EQ(Player_Controller::OwnedBy(eve).size(), 1u) << "one player object a client"; });
  expectCheapFrames(flood);
}

// Where a call takes an argument, the case mixes a plausible value, an extreme one and one of the
// wrong type, so both the range checks and the type checks are reached.
INSTANTIATE_TEST_SUITE_P(
    Messages, OtherFlood,
    ::testing::Values(OtherCase{"Chat",
                                {hostile::call("Chat", std::string("hello")),
                                 hostile::call("Chat", std::string(200, 'x')), hostile::call("Chat", 5)}},
                      OtherCase{"ReciveScale",
                                {hostile::call("ReciveScale", 3.0f), hostile::call("ReciveScale", 900.0f),
                                 hostile::call("ReciveScale", std::string("big"))}},
                      // Player objects: the modified client keeps its copies from streaming,
                      // which would take its whole message rate.
                      OtherCase{"Players",
                                {silentPlayer({std::string("Mallory"), std::string("{}"), 3}),
                                 silentPlayer({1, 2, 3})}},
                      OtherCase{"Streams", {garbageStream()}},
                      OtherCase{"CastObjects",
                                {hostile::spawn("Map/Player_Snake", {}, {2, 0, 3}),
                                 hostile::spawn("Map/Player_Fire", {}, {2, 0, 3}),
                                 hostile::spawn("Map/Player_Spike", {}, {2, 0, 3}),
                                 hostile::spawn("Map/Object_Cloud", {}, {2, 1.5f, 3}),
                                 hostile::spawn("Map/UpDownWall", {}, {2, -1, 3})}}),
    [](const ::testing::TestParamInfo<OtherCase>& p) { return std::string(p.param.name); });
