// Nickname registration against a loopback stand-in of the nickname service:
// the free first nickname, the paid change, refused names, a taken name, and a
// service that fails or cannot be reached.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "lobby/NickButton.h"
#include "match/player/Player_Controller.h"
#include "platform/settings/settings.h"
#include "tests/lobby/nick_fixture.h"
#include "tests/lobby/nick_service.h"

namespace {

using lobbytest::kGuest;
using lobbytest::NickService;
using store::SecurePrefs;

// gtest builds a new fixture for every test, so no requests or taken names carry over from one
// test to the next. The service is a member, so it exists before SetUp reads its host and CA file.
class Nick : public lobbytest::NickPanelTest {
 protected:
  void SetUp() override {
    NickPanelTest::SetUp();
    useService(service.host(), service.caFile());
  }

  NickService service;
};

TEST_F(Nick, AFreeNameIsCheckedRegisteredAndAcceptedThroughThePanel) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(ServerManager::SM->NickName->activeSelf()) << "no nickname yet";
  // 40 gold is less than the 500 that a change costs, so this test would fail if the first
  // nickname went through the paid path.
  setGold(40);
  auto* field = ServerManager::SM->NickName->getComponentInChildren<ui::Input>();
  ASSERT_NE(field, nullptr);
  field->text = "Alice";
  field->submit();
  // These two are checked before finish() lets the request complete: click marks a request as
  // running, and the loading screen covers the wait.
  EXPECT_TRUE(first().click);
  EXPECT_TRUE(ServerManager::SM->Loading->activeSelf());
  ASSERT_TRUE(finish(first()));

  EXPECT_EQ(service.requests(), (std::vector<std::string>{"check:Alice", "add:Alice"}));
  EXPECT_TRUE(alerted("Alice" + text("nickcreate")));
  EXPECT_EQ(storedNick(), "Alice");
  EXPECT_EQ(SecurePrefs::GetString("Nick", "none"), "Alice");
  EXPECT_EQ(*PrefsManager::PlayerName, "Alice");
  EXPECT_FALSE(ServerManager::SM->NickName->activeSelf());
  EXPECT_FALSE(ServerManager::SM->Loading->activeSelf());
  EXPECT_TRUE(ViewManager::VM->Menu->activeSelf());
  EXPECT_EQ(gold(), 40) << "the first nickname is free";

  // The next spawn carries the name.
  gm->EndSButton();
  step();
  ASSERT_TRUE(gm->PlayerTransform);
  // The name travels as the first value of the data given when the player object is spawned, so
  // std::get would throw if another type came first.
  const eng::ValueList& data = gm->PlayerTransform->getComponent<net::NetworkView>()->instantiationData();
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(std::get<std::string>(data[0]), "Alice");
}

TEST_F(Nick, AnAcceptedNameIsSavedAtOnce) {
  // A store on disk: the next run of the program reads what was saved.
  const auto dir =
      std::filesystem::temp_directory_path() / ("mazerace-nick-" + std::to_string(std::random_device{}()));
  // The fixture's store is replaced by one in a new directory. That directory is empty, so the
  // guest id has to be written before start() logs in.
  store::close(world);
  store::open(world, dir);
  SecurePrefs::SetString("Imsi", kGuest);
  ASSERT_NO_FATAL_FAILURE(start());
  first().OnClicked("Bobby");
  ASSERT_TRUE(finish(first()));
  {
    // The first world still has its store open here, so this second world can read only what has
    // already reached the disk. The inner block ends it before the directory is removed.
    eng::World next(eng::WorldConfig{"next run", lobbytest::kStep, 1.0f / 3, 1, false});
    eng::World::Scope s(next);
    store::open(next, dir);
    EXPECT_EQ(SecurePrefs::GetString(std::string(kGuest) + "Nick", "none"), "Bobby");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST_F(Nick, NamesThatAreTooShortStartWithABlankOrHoldABracketAreRefused) {
  ASSERT_NO_FATAL_FAILURE(start());
  // 600 gold covers the 500 of a change, so a refusal below comes from the name and not from the
  // price.
  setGold(600);
  struct Case {
    const char* name;
    const char* key;
  };
  // Length is counted in characters: "가나" takes six bytes in UTF-8 but is two characters, so it is
  // too short. " abc" and "a[b" are long enough and fail on their own rules.
  const Case cases[] = {
      {"ab", "nick3"},        {"가나", "nick3"},    {" abc", "nickn"}, {"a[b", "nickx"},
      {"[ff0000]x", "nickx"}, {"none", "nickexist"}};  // a stored "none" is read as no nickname
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    first().OnClicked(k.name);
    EXPECT_FALSE(first().click);
    EXPECT_TRUE(alerted(text(k.key)));
    changer().OnChanged(k.name);  // the same refusals for a change
    EXPECT_FALSE(changer().click);
  }
  EXPECT_EQ(gold(), 600);
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(storedNick(), "none");

  first().OnClicked("abc");
  EXPECT_TRUE(first().click) << "three characters are sent";
  ASSERT_TRUE(finish(first()));
  EXPECT_EQ(storedNick(), "abc");
}

TEST_F(Nick, ATakenNameIsRefusedAndCostsNothing) {
  service.take("Carol");
  ASSERT_NO_FATAL_FAILURE(start());
  setGold(700);
  gm->LoadMyinfo();
  world.findIncludingInactive("NickChangePanel")->setActive(true);
  changer().OnChanged("Carol");
  ASSERT_TRUE(finish(changer()));
  EXPECT_TRUE(alerted(text("nickexist")));
  EXPECT_EQ(service.requests(), (std::vector<std::string>{"check:Carol"}));
  EXPECT_EQ(gold(), 700);
  EXPECT_EQ(storedNick(), "none");
  EXPECT_TRUE(world.findIncludingInactive("NickChangePanel")->activeSelf()) << "the panel stays open";
  EXPECT_FALSE(ServerManager::SM->Loading->activeSelf());

  // The same panel works again after a refusal. 700 - 500 leaves 200, so the refused try was not
  // charged.
  changer().OnChanged("Dave");
  ASSERT_TRUE(finish(changer()));
  EXPECT_EQ(gold(), 200) << "a change costs 500 when the name is accepted";
  EXPECT_EQ(storedNick(), "Dave");
  EXPECT_FALSE(world.findIncludingInactive("NickChangePanel")->activeSelf());
}

TEST_F(Nick, AChangeNeedsFiveHundredGoldBeforeAnythingElse) {
  ASSERT_NO_FATAL_FAILURE(start());
  // One gold short, with a name that would pass the other rules, so the price is the one reason
  // for the refusal.
  setGold(499);
  changer().OnChanged("Erin");
  EXPECT_TRUE(alerted(text("menu_needmoney")));
  EXPECT_FALSE(changer().click);
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(gold(), 499);
}

TEST_F(Nick, ASecondPressWhileARequestRunsDoesNothing) {
  // The delay keeps Frank's request open across the step. Grace is pressed in the same frame and
  // Heidi one frame later, and both are dropped rather than queued.
  service.delayAnswers(std::chrono::milliseconds(150));
  ASSERT_NO_FATAL_FAILURE(start());
  first().OnClicked("Frank");
  first().OnClicked("Grace");
  step();
  first().OnClicked("Heidi");
  ASSERT_TRUE(finish(first()));
  EXPECT_EQ(service.requests(), (std::vector<std::string>{"check:Frank", "add:Frank"}));
  EXPECT_EQ(storedNick(), "Frank");
}

TEST_F(Nick, AServiceThatFailsOrCannotBeReachedLeavesTheNameOnTheDevice) {
  ASSERT_NO_FATAL_FAILURE(start());
  setGold(1000);

  // A status of 500 is not taken as a refusal: the name is accepted, and 1000 - 500 leaves 500.
  service.answerWith(500, "down");
  changer().OnChanged("Ivan");
  ASSERT_TRUE(finish(changer()));
  EXPECT_EQ(storedNick(), "Ivan");
  EXPECT_EQ(gold(), 500) << "an accepted change is charged";
  EXPECT_EQ(service.requests().size(), 1u) << "no add after a failed check";

  // Nothing listens where the service should be.
  settings::set("nick.host", "127.0.0.1:1");
  first().OnClicked("Judy");
  ASSERT_TRUE(finish(first()));
  EXPECT_EQ(storedNick(), "Judy");
  EXPECT_EQ(gold(), 500);
  EXPECT_FALSE(ServerManager::SM->Loading->activeSelf());
}

TEST_F(Nick, AnyAnswerButExistMeansTheNameIsFree) {
  ASSERT_NO_FATAL_FAILURE(start());
  int n = 0;
  // The length 6 is given because the string begins with a zero byte, at which a plain C string
  // would end. The 20000 bytes of 0xff are not valid UTF-8.
  for (std::string body : {std::string("EXIST"), std::string("exists"), std::string(20000, '\xff'),
                           std::string("\0exist", 6), std::string("")}) {
    // The trace is taken before n goes up, so trace 0 belongs to Kim1 and trace 4 to Kim5.
    SCOPED_TRACE(n);
    const std::string name = "Kim" + std::to_string(++n);
    service.answerWith(200, body);
    first().OnClicked(name);
    ASSERT_TRUE(finish(first()));
    EXPECT_EQ(storedNick(), name);
  }
  service.answerWith(200, "\t exist \n");
  first().OnClicked("Leo");
  ASSERT_TRUE(finish(first()));
  EXPECT_NE(storedNick(), "Leo") << "white space around \"exist\" is ignored";
}

}  // namespace
