// Hit points and the heart icons.
#include <string>

#include "core_fixture.h"
#include "match/player/HPManager.h"

namespace {

class HPTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    auto* row = object("Hearts");
    hm = row->addComponent<HPManager>();
    for (int i = 0; i < 10; ++i) hm->HP[i] = object("heart", row);
  }
  // The icons shown: "F" for a full heart, "E" for an empty one, "." for none, by slot.
  std::string icons() const {
    std::string s;
    for (int k = 0; k < 5; ++k) {
      const bool full = hm->HP[k]->activeSelf(), empty = hm->HP[5 + k]->activeSelf();
      s += full && empty ? '?' : full ? 'F' : empty ? 'E' : '.';
    }
    return s;
  }
  HPManager* hm = nullptr;
};

TEST_F(HPTest, HitsEmptyTheHeartsFromTheRightAndReportTheEnd) {
  hm->setHP(3);
  EXPECT_EQ(icons(), "FFF..");
  EXPECT_FALSE(hm->HPHit(-1));
  EXPECT_EQ(icons(), "FFE..");
  EXPECT_TRUE(hm->HPHit(-2));
  EXPECT_EQ(icons(), "EEE..");
  EXPECT_EQ(hm->getHP(), 0);
}

TEST_F(HPTest, PointsAreCappedAtFiveOnlyBySetAndHit) {
  hm->setHP(7);
  EXPECT_EQ(hm->hitpoint, 5);
  EXPECT_EQ(hm->MaxHP, 7);
  EXPECT_EQ(icons(), "FFFFF");

  // A shield and grade 8 on a character with 5 hit points.
  hm->setHP(5);
  hm->addHP(1);
  hm->addHP(1);
  EXPECT_EQ(hm->hitpoint, 7);
  EXPECT_EQ(hm->MaxHP, 7);
  EXPECT_EQ(icons(), "FFFFF");
  EXPECT_FALSE(hm->HPHit(-1));
  EXPECT_EQ(hm->hitpoint, 5) << "a hit caps the points again";
}

TEST_F(HPTest, HealOnlyBelowTheMaximum) {
  hm->setHP(5);
  hm->healHP(1);
  EXPECT_EQ(hm->hitpoint, 5);
  hm->HPHit(-1);
  hm->healHP(1);
  EXPECT_EQ(hm->hitpoint, 5);
  EXPECT_EQ(icons(), "FFFFF");
}

TEST_F(HPTest, PointsMayGoBelowZero) {
  hm->setHP(1);
  EXPECT_TRUE(hm->HPHit(-3));
  EXPECT_EQ(hm->hitpoint, -2);
  EXPECT_EQ(icons(), "E....");
  hm->setHP(4);
  hm->HPHit(-6);
  EXPECT_EQ(icons(), "EEEE.");
}

}  // namespace
