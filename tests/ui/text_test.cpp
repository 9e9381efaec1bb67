/*
 * Checks the UI's text helpers: splitting a string at [rrggbb] tags into coloured runs, counting
 * and cutting text by code point instead of byte, and filling numbered placeholders. The tests
 * share no state and need no world; the label test reads its runs from unattached labels. Two of
 * the tests walk tables that pair an input with the exact result, and malformed input is expected
 * to come through as plain text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace {

using eng::Color;

struct MarkupCase {
  const char* text;
  std::vector<std::pair<std::string, uint32_t>> runs;  // text and colour (0xRRGGBB)
};

TEST(Markup, OnlySixHexDigitsInBracketsAreColourTags) {
  // Expected colour of text that no tag precedes, since the table calls parseMarkup without a base
  // colour.
  const uint32_t W = 0xffffff;
  // A run with no text is dropped, so a lone tag gives an empty list. Neighbouring runs of equal
  // colour are not merged: "(Kim) : [FFFFFF]hi (there)" gives two white ones. In "[[ff0000]x]" the
  // first bracket stays as text and the tag is still found at the second.
  const std::vector<MarkupCase> cases = {
      {"plain text", {{"plain text", W}}},
      {"[ff0000]red[00FF00]green", {{"red", 0xff0000}, {"green", 0x00ff00}}},
      {"before [B2EBF4]complete - Kim (Lv.3)", {{"before ", W}, {"complete - Kim (Lv.3)", 0xb2ebf4}}},
      {"[ffffff]", {}},
      {"[ff0000][0000ff]blue", {{"blue", 0x0000ff}}},
      {"[12345]five digits", {{"[12345]five digits", W}}},
      {"[1234567]seven", {{"[1234567]seven", W}}},
      {"[gg0000]not hex", {{"[gg0000]not hex", W}}},
      {"[-]dash", {{"[-]dash", W}}},
      {"a [b] c", {{"a [b] c", W}}},
      {"unclosed [ff0000", {{"unclosed [ff0000", W}}},
      {"[ff0000 x]", {{"[ff0000 x]", W}}},
      {"[[ff0000]x]", {{"[", W}, {"x]", 0xff0000}}},
      {"(Kim) : [FFFFFF]hi (there)", {{"(Kim) : ", W}, {"hi (there)", W}}},
      {"end tag[00ff00]", {{"end tag", W}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto runs = ui::parseMarkup(c.text);
    // Has to be fatal: the loop below indexes both lists by the same i.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].first);
      EXPECT_EQ(runs[i].color, Color::hex(c.runs[i].second));
    }
  }
}

TEST(Markup, TagsKeepTheBaseAlphaAndColourOnlyWhatFollows) {
  Color base{0.5f, 0.5f, 0.5f, 0.25f};
  auto runs = ui::parseMarkup("grey[86E57F]12m - Lee", base);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].color, base);
  // The tag replaces the grey but keeps the base's 0.25 alpha.
  EXPECT_EQ(runs[1].color, Color::hex(0x86e57f, 0.25f));
  EXPECT_EQ(ui::stripMarkup("[FFFFFF]#1. [B2EBF4]complete - A (Lv.1)\n"), "#1. complete - A (Lv.1)\n");
}

TEST(Markup, HangulAndThaiAreCountedInCharacters) {
  const std::string hangul = "[ff0000]안녕하세요";  // five syllables, three bytes each
  const std::string thai = "สวัสดี";                  // six code points, vowel signs included
  EXPECT_EQ(ui::stripMarkup(hangul), "안녕하세요");
  EXPECT_EQ(ui::charCount(ui::stripMarkup(hangul)), 5u);
  EXPECT_EQ(thai.size(), 18u);
  EXPECT_EQ(ui::charCount(thai), 6u);
  // 8 for the tag and 13 for the text after it.
  EXPECT_EQ(ui::charCount("[B2EBF4]완주 - 김 (Lv.2)"), 21u);  // the tag counts too when not stripped
  EXPECT_EQ(ui::charCount(""), 0u);
  // Malformed bytes count one each and never run past the end.
  EXPECT_EQ(ui::charCount("\xff\xfe"), 2u);
  // A three-byte sequence cut short after two bytes: 2 letters + 2 stray bytes = 4.
  EXPECT_EQ(ui::charCount("ab\xe0\xb8"), 4u);
  EXPECT_EQ(ui::firstChars("안녕하세요", 2), "안녕");
  EXPECT_EQ(ui::firstChars("ab", 5), "ab");
  EXPECT_EQ(ui::dropLastChar("가나다"), "가나");
  // Only the final vowel sign goes; its consonant stays.
  EXPECT_EQ(ui::dropLastChar("สวัสดี"), "สวัสด");
  EXPECT_EQ(ui::dropLastChar(""), "");
}

TEST(Markup, SingleLineLabelsShowLineBreaksAsSpaces) {
  ui::Label plain;  // not attached: runs() needs no world
  plain.setText("[ff0000]one\ntwo\r\nthree");
  ui::Label single;
  single.singleLine = true;
  single.setText("[ff0000]one\ntwo\r\nthree");
  ASSERT_EQ(single.runs().size(), 1u);
  EXPECT_EQ(plain.runs()[0].text, "one\ntwo\r\nthree");
  // The pair \r\n becomes one space, not two.
  EXPECT_EQ(single.runs()[0].text, "one two three");
  EXPECT_EQ(single.runs()[0].color, Color::hex(0xff0000));
}

TEST(Format, PlaceholdersAreFilledWhereverTheyStand) {
  struct Case {
    const char* pattern;
    std::vector<std::string> args;
    const char* result;
  };
  // An index without an argument, even one too big for 64 bits, leaves its placeholder as written.
  const std::vector<Case> cases = {
      {"{0}", {"240"}, "240"},
      {"[ffffff]Watch an ad for {0} gold", {"240"}, "[ffffff]Watch an ad for 240 gold"},
      {"{0} gold", {"7"}, "7 gold"},
      {"x{0}y{1}z", {"1", "2"}, "x1y2z"},
      {"{1} before {0}", {"a", "b"}, "b before a"},
      {"{0}{0}", {"ha"}, "haha"},
      {"missing {2}", {"a", "b"}, "missing {2}"},
      {"no args {0}", {}, "no args {0}"},
      {"{name} {} { {0", {"a"}, "{name} {} { {0"},
      {"{99999999999999999999}", {"a"}, "{99999999999999999999}"},
      {"한글 {0} ไทย", {"김"}, "한글 김 ไทย"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(ui::format(c.pattern, c.args), c.result);
  }
}

// Filling has to be a single pass: rescanning the result would give "Kim joined, Kim left".
TEST(Format, AnArgumentsOwnPlaceholdersAreNotExpanded) {
  // A player's name is outside input: "{1}" in it stays as typed.
  EXPECT_EQ(ui::format("{0} joined, {1} left", {"{1}", "Kim"}), "{1} joined, Kim left");
}

}  // namespace
