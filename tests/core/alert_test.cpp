// The alert queue's fades and boosts, and the count-down label.
#include <cmath>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

using coretest::kStep;

class AlertTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    soundManager();
    text = label("alert");
    alert = text->gameObject().addComponent<UI_AlertText>();
    alert->AC = coretest::testClip("alert-a");
    alert->AC2 = coretest::testClip("alert-b");
    // Lets the component start, so the tests begin with the label blank and the queue empty.
    step();
  }

  // Phases of the next message, in seconds: fade-in, hold, fade-out.
  struct Phases {
    float fadeIn = 0, hold = 0, fadeOut = 0, boost = 0;
  };
  // Steps until a message begins and then until it ends, noting the step at which the label
  // becomes fully opaque and the one at which it starts to fade. The phases are differences of
  // these steps times kStep. They mean something only for a message that reaches full opacity,
  // since the marks otherwise stay at -1.
  Phases measure() {
    int n = 0, full = -1, fading = -1;
    float boost = 0;
    while (!alert->alertstart && n < 1000) step(), ++n;
    boost = alert->boost;
    const int shown = n;
    // The step limits keep a message that never starts or never ends from hanging the test.
    while (alert->alertstart && n < 5000) {
      step(), ++n;
      if (full < 0 && text->alpha >= 1.0f) full = n;
      if (full >= 0 && fading < 0 && text->alpha < 1.0f) fading = n;
    }
    return {(full - shown) * kStep, (fading - full) * kStep, (n - fading) * kStep, boost};
  }

  // The clip played by the sound manager's most recent source.
  std::vector<std::string> playing() const {
    std::vector<std::string> out;
    for (auto* s : sound->gameObject().getComponents<eng::AudioSource>())
      if (s->isPlaying() && s->clip) out.push_back(s->clip->name);
    return out;
  }

  ui::Label* text = nullptr;
  UI_AlertText* alert = nullptr;
};

TEST_F(AlertTest, StartsBlankAndALoneMessageFadesInHoldsAndFadesOut) {
  EXPECT_EQ(text->text(), " ");
  alert->addText("hello", 2);
  Phases p = measure();
  EXPECT_FLOAT_EQ(p.boost, 1.1f);
  // The boost divides every phase. A 2 s message fades in for 0.5 s, holds for 2 - 1 = 1 s and
  // fades out for 1 s, which at 1.1 gives about 0.45, 0.91 and 0.91 s. Two steps of tolerance
  // cover the counting in whole steps.
  EXPECT_NEAR(p.fadeIn, 0.5f / 1.1f, 2 * kStep);
  EXPECT_NEAR(p.hold, 1.0f / 1.1f, 2 * kStep);
  EXPECT_NEAR(p.fadeOut, 1.0f / 1.1f, 2 * kStep);
  EXPECT_EQ(text->text(), "hello") << "the text stays on the label at opacity 0";
  EXPECT_LE(text->alpha, 0.0f);
}

TEST_F(AlertTest, MessageQueuedBeforeTheLabelStartsIsShown) {
  auto* early = label("early");
  auto* a = early->gameObject().addComponent<UI_AlertText>();
  // Queued before the component's first step, so its start-up, which blanks the label, must not
  // lose the message.
  a->addText("queued early", 2);
  step();
  EXPECT_TRUE(a->alertstart);
  EXPECT_EQ(early->text(), "queued early");
}

TEST_F(AlertTest, TheQueueLengthSpeedsEveryMessageUp) {
  for (int i = 0; i < 5; ++i) alert->addText("m" + std::to_string(i), 1.5f);
  std::vector<float> boosts;
  std::vector<std::string> texts;
  for (int i = 0; i < 5; ++i) {
    boosts.push_back(measure().boost);
    texts.push_back(text->text());
  }
  // The boost is 1 plus 0.1 for each waiting message, the one about to show included: five give
  // 1.5 and the last one alone gives 1.1.
  const std::vector<float> expected = {1.5f, 1.4f, 1.3f, 1.2f, 1.1f};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(boosts[i], expected[i], 1e-5) << i;
  EXPECT_EQ(texts, (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4"}));

  for (int i = 0; i < 15; ++i) alert->addText("x", 1.0f);
  // Fifteen waiting messages would give 2.5 without the cap.
  EXPECT_FLOAT_EQ(measure().boost, 2.0f) << "ten or more waiting: at most twice as fast";
}

TEST_F(AlertTest, InstantMessageShowsAtOnceAndFadesFast) {
  alert->addTextsp("now", 3.3f);
  step();
  EXPECT_TRUE(alert->alertstart);
  EXPECT_EQ(text->alpha, 1.0f);
  EXPECT_FLOAT_EQ(alert->boost, 3.0f);
  // Starts at 1 because the step above already showed the message at full opacity. There is no
  // fade-in: the hold is (3.3 - 1) / 3, about 0.77 s, and the fade 1 / 3 s.
  int hold = 1;
  while (text->alpha >= 1.0f) step(), ++hold;
  int fade = 0;
  while (alert->alertstart) step(), ++fade;
  EXPECT_NEAR(hold * kStep, 2.3f / 3, 2 * kStep);
  EXPECT_NEAR(fade * kStep, 1.0f / 3, 2 * kStep);
}

TEST_F(AlertTest, MessageShorterThanASecondDropsToItsTimeAfterTheFadeIn) {
  alert->addText("short", 0.5f);
  while (!alert->view) step();
  // In the last second the opacity equals the seconds left. A 0.5 s message therefore fades in to
  // full and then falls straight to about 0.5, and the tolerance covers the fading done in this
  // one step.
  step();
  EXPECT_NEAR(text->alpha, 0.5f, 0.05f);
}

TEST_F(AlertTest, EachMessagePlaysTheLabelsClip) {
  alert->addText("one", 1);
  step();
  EXPECT_EQ(playing(), std::vector<std::string>{"alert-a"});
  // The first message and its clip must both be over before the second, or playing() would list
  // two clips.
  measure();
  runSeconds(1);
  // The flag chooses the clip: AC while it is true, AC2 once it is false.
  alert->AlertSound = false;
  alert->addText("two", 1);
  step();
  EXPECT_EQ(playing(), std::vector<std::string>{"alert-b"});
}

TEST_F(AlertTest, RepeatingCallersDoNotAddToABusyQueue) {
  alert->addText("on display", 3);
  step();
  alert->addTextDonstart("a", 2);  // one waits: added
  alert->addTextDonstart("b", 2);  // two wait: dropped
  ASSERT_EQ(alert->Q.size(), 2u);
  // Two messages are waiting now, which is the limit for this call, so c is dropped and b stays
  // last.
  alert->addTextDonstart("c", 2);
  EXPECT_EQ(alert->Q.size(), 2u);
  EXPECT_EQ(alert->Q.back().text, "b");
  alert->addText("d", 2);
  EXPECT_EQ(alert->Q.size(), 3u) << "plain messages are always queued";
}

TEST_F(AlertTest, AFullQueueGivesUpTheOldestMessageOfAnotherClientAndKeepsTheGamesOwn) {
  using From = UI_AlertText::From;
  const size_t full = UI_AlertText::kMaxWaiting;
  alert->addText("the game's own", 2);
  // The game's own message holds one place, so only full - 1 of the full + 50 others fit. The 51
  // oldest, 0 to 50, are given up, which leaves "peer 51" right behind the front. No step runs in
  // between, so nothing leaves the queue by being shown.
  for (size_t i = 0; i < full + 50; ++i) alert->addText("peer " + std::to_string(i), 4, From::Peer);
  ASSERT_EQ(alert->Q.size(), full);
  EXPECT_EQ(alert->Q.front().text, "the game's own") << "kept however many others come";
  EXPECT_EQ(alert->Q[1].text, "peer 51") << "the oldest of the others went";
  EXPECT_EQ(alert->Q.back().text, "peer " + std::to_string(full + 49)) << "the newest is kept";

  // A new message of the game's own takes the place of another client's.
  alert->addTextsp("own again", 2);
  EXPECT_EQ(alert->Q.size(), full);
  EXPECT_EQ(alert->Q.back().text, "own again");
  // Making room cost the oldest peer message, 51, and not the older message of the game's own in
  // front of it.
  EXPECT_EQ(alert->Q[1].text, "peer 52");

  // A queue of the game's own messages only keeps them and drops another client's.
  alert->Q.clear();
  for (size_t i = 0; i < full; ++i) alert->addText("own " + std::to_string(i), 2);
  // With no peer message to give up, the newcomer itself is refused.
  alert->addText("peer", 2, From::Peer);
  EXPECT_EQ(alert->Q.size(), full);
  EXPECT_EQ(alert->Q.back().text, "own " + std::to_string(full - 1));
  // ... and gives up its oldest for a new one of its own.
  alert->addText("newest own", 2);
  EXPECT_EQ(alert->Q.size(), full);
  // Message 0 of the game's own went to make room, so number 1 is now in front.
  EXPECT_EQ(alert->Q.front().text, "own 1");
  EXPECT_EQ(alert->Q.back().text, "newest own");
}

// ---- the count-down label ----

class CountTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    soundManager();
    text = label("count");
    count = text->gameObject().addComponent<UI_CountText>();
    count->AC = coretest::testClip("tick", 0.1f);
    step();
  }
  // The label's text at each whole second from now, for n seconds.
  std::vector<std::string> secondBySecond(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      runSeconds(1);
      out.push_back(text->text());
    }
    return out;
  }
  // Adds up the plays of all the sound manager's sources, so it does not matter which of them
  // played a tick.
  int ticksHeard() const {
    int n = 0;
    for (auto* s : sound->gameObject().getComponents<eng::AudioSource>())
      n += static_cast<int>(s->playCount());
    return n;
  }
  ui::Label* text = nullptr;
  UI_CountText* count = nullptr;
};

TEST_F(CountTest, CountsDownToZeroWithATickEachSecondThenGoesBlank) {
  EXPECT_EQ(text->text(), " ");
  count->setCount(3);
  // The ten steps also move the readings below away from the moment of a tick, so a reading never
  // falls on a change of the label.
  step(10);
  EXPECT_EQ(text->text(), " ") << "the first number comes a second later";
  auto seen = secondBySecond(4);
  // Counting from 3, the first tick already shows 2. The three numbers make one tick sound each,
  // and the blank that ends the count makes none, hence three.
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "1", "0", " "}));
  EXPECT_EQ(ticksHeard(), 3);
  EXPECT_EQ(count->count, -1);
  runSeconds(3);
  EXPECT_EQ(text->text(), " ") << "the chain has ended";
}

TEST_F(CountTest, CountToANetworkTimeStartsOnlyWhenIdleWithTwoSecondsLeft) {
  net::setOfflineMode(true);
  const int now = static_cast<int>(net::time());

  count->setCountTimestamp(now + 1000);
  step();
  // `now` was truncated to a whole second, so slightly less than 1000 s remain, and 999 is the
  // least the count can be.
  EXPECT_GE(count->count, 999);
  runSeconds(1.1f);
  EXPECT_EQ(text->text(), "100") << "a long count shows at most 100";
  count->setCountTimestamp(now + 10);
  // The first tick cut the count itself down to 100, not just the text.
  EXPECT_EQ(count->count, 100) << "a running count ignores a new start";

  // Stopping does not cancel the tick already scheduled. That tick still runs, blanks the label
  // and sets the count to -1.
  count->dontCount();
  runSeconds(1.1f);
  EXPECT_EQ(text->text(), " ") << "the pending tick is the last one";
  EXPECT_EQ(count->count, -1);
}

TEST_F(CountTest, OneSecondLeftShowsNothingAndBlocksStartsUntilStopped) {
  net::setOfflineMode(true);
  const double now = net::time();
  // One second and a bit left truncates to 1.
  count->setCountTimestamp(static_cast<int>(std::ceil(now)) + 1);
  // Rounding up first makes the time left at least 1 s and less than 2. At 12.3 the target is 14,
  // 1.7 s away, which truncates to 1; with the time rounded down it would be 13, 0.7 s away, and
  // give 0.
  ASSERT_EQ(count->count, 1);
  runSeconds(2);
  EXPECT_EQ(text->text(), " ");
  count->setCountTimestamp(static_cast<int>(net::time()) + 30);
  EXPECT_EQ(count->count, 1) << "ignored while the stuck count is positive";
  // The count never ran, so no tick will ever bring it down, and only dontCount frees the label
  // for a new start.
  count->dontCount();
  count->setCountTimestamp(static_cast<int>(net::time()) + 30);
  EXPECT_GE(count->count, 29);

  // A moment already passed leaves the label idle.
  count->dontCount();
  // The difference is negative here, so the count stays at or below 0 and does not block later
  // starts.
  count->setCountTimestamp(static_cast<int>(net::time()) - 5);
  EXPECT_LE(count->count, 0);
  runSeconds(2);
  EXPECT_EQ(text->text(), " ");
}

}  // namespace
