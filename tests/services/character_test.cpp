/*
 * Checks the JSON text of a character record and of the roster that stores such records as
 * strings. Records are written and read back, compared with exact texts, and fed damaged input
 * that must be refused without changing the target. The tests therefore pin down both the stored
 * format and the promise that a failed read has no effect.
 */
#include <gtest/gtest.h>

#include <string>

#include "lobby/character.h"

namespace {

// Sets only what differs from the constructor's values; speed 1.0 and view 4.5 in the text below
// come from there.
character starter() {
  character c;
  c.head = 27;
  c.acc = 18;
  c.chest = 51;
  c.body = 54;
  c.arm = 48;
  c.leg = 51;
  c.hp = 2;
  c.skill1 = 3;
  return c;
}

constexpr const char* kStarterText =
    "{\"head\":27,\"hair\":0,\"acc\":18,\"chest\":51,\"body\":54,\"arm\":48,\"leg\":51,\"weapon\":0,"
    "\"shield\":0,"
    "\"hp\":2,\"speed\":1.0,\"view\":4.5,\"skill1\":3,\"skill2\":0,\"skill3\":0,\"grade\":0}";

// Compares through toJson(), so it sees just the fields that are written out.
bool same(const character& a, const character& b) {
  return a.toJson() == b.toJson();
}

TEST(CharacterRecord, TheStarterCharacterHasItsExactText) {
  EXPECT_EQ(starter().toJson(), kStarterText);
  character back;
  ASSERT_TRUE(character::fromJson(kStarterText, back));
  EXPECT_TRUE(same(back, starter()));
}

TEST(CharacterRecord, FloatsPrintInTheirShortestForm) {
  character c;
  for (float v : {0.8f, 0.9f, 1.1f, 4.2f, 4.3f, 4.7f, 5.0f}) {
    c.speed = v;
    c.view = v;
    std::string text = c.toJson();
    character back;
    ASSERT_TRUE(character::fromJson(text, back));
    EXPECT_EQ(back.speed, v);
    EXPECT_EQ(back.view, v);
    // 0.9f widened to a double is about 0.89999998, so printing too many digits would show up as a
    // run of nines or zeros.
    EXPECT_EQ(text.find("9999"), std::string::npos) << text;
    EXPECT_EQ(text.find("0000"), std::string::npos) << text;
  }
  c.speed = 0.9f;
  EXPECT_NE(c.toJson().find("\"speed\":0.9,"), std::string::npos);
}

TEST(CharacterRecord, ReadersTakeMissingAndUnknownKeysAndAnyNumberForFloats) {
  character c;
  ASSERT_TRUE(character::fromJson("{}", c));
  EXPECT_EQ(c.hp, 1);
  EXPECT_EQ(c.speed, 1.0f);
  EXPECT_EQ(c.view, 4.5f);
  // The unknown key holds nested values, which the reader must skip whole. 4.80000019 is the
  // nearest float to 4.8 written with more digits, so it reads back as 4.8f.
  ASSERT_TRUE(character::fromJson(R"({"grade":8,"future":[1,{"x":2}],"speed":1,"view":4.80000019})", c));
  EXPECT_EQ(c.grade, 8);
  EXPECT_EQ(c.hp, 1);  // missing keys keep the constructor's values
  EXPECT_EQ(c.speed, 1.0f);
  EXPECT_EQ(c.view, 4.8f);
  ASSERT_TRUE(character::fromJson(" {\"head\" : 3}\n", c));
  EXPECT_EQ(c.head, 3);
}

TEST(CharacterRecord, BadTextAndWrongTypesFailAndLeaveTheRecordAlone) {
  const char* bad[] = {
      "",
      "none",
      "{",
      "[1,2]",
      "\"text\"",
      "{\"head\":\"27\"}",
      "{\"hp\":2.5}",
      "{\"hp\":null}",
      "{\"hp\":true}",
      "{\"hp\":2147483648}",
      "{\"hp\":-2147483649}",
      "{\"speed\":\"fast\"}",
      "{\"speed\":1e300}",
      "{\"head\":1}{\"head\":2}",
      "{\"head\":1,}",
  };
  for (const char* text : bad) {
    // A fresh record for each text, so a partial write by one case cannot hide behind another.
    character c = starter();
    EXPECT_FALSE(character::fromJson(text, c)) << text;
    EXPECT_TRUE(same(c, starter())) << text;
  }
  character c;
  // Both ends of the 32-bit range are accepted; the list above holds the values one step beyond
  // each.
  EXPECT_TRUE(character::fromJson("{\"hp\":-2147483648,\"grade\":2147483647}", c));
  EXPECT_EQ(c.hp, -2147483648);
}

TEST(CharacterRecord, RosterSlotsHoldCharacterTextsEscapedAndGiveThemBackUnchanged) {
  CharSlots slots;
  EXPECT_EQ(
      slots.toJson(),
      "{\"c1\":\"none\",\"c2\":\"none\",\"c3\":\"none\",\"c4\":\"none\",\"c5\":\"none\",\"c6\":\"none\","
      "\"c7\":\"none\",\"c8\":\"none\",\"c9\":\"none\",\"c10\":\"none\",\"c11\":\"none\",\"c12\":\"none\","
      "\"c13\":\"none\",\"c14\":\"none\",\"c15\":\"none\"}");
  *slots.slot(1) = kStarterText;
  *slots.slot(15) = kStarterText;
  // Slots are numbered from 1 to 15, and a number outside that gives null, so callers must check
  // before they dereference.
  EXPECT_EQ(slots.slot(0), nullptr);
  EXPECT_EQ(slots.slot(16), nullptr);
  std::string text = slots.toJson();
  // The record is stored as a string inside JSON, so each of its quotes gains a backslash.
  EXPECT_EQ(text.rfind("{\"c1\":\"{\\\"head\\\":27,", 0), 0u) << text;
  CharSlots back;
  ASSERT_TRUE(CharSlots::fromJson(text, back));
  EXPECT_EQ(back.c1, kStarterText);
  EXPECT_EQ(back.c15, kStarterText);
  EXPECT_EQ(back.c2, "none");
  EXPECT_FALSE(CharSlots::fromJson("{\"c3\":5}", back));
  EXPECT_FALSE(CharSlots::fromJson("none", back));
  // Neither failed read above touched the slots that were already filled.
  EXPECT_EQ(back.c1, kStarterText);
}

}  // namespace
