// Fonts, script runs and line layout (SDL_ttf with the Debian font packages).
#include <gtest/gtest.h>

#include "app/client/text.h"

namespace {

using client::Face;

// Spaces, digits and punctuation do not start a run: they stay with the face in use, so "Lv.7 "
// keeps its trailing space and the 2 after the Japanese word is drawn with the Cjk face. Text made
// of such characters alone falls to Latin.
TEST(TextRuns, TextIsCutWhereTheNeededFaceChanges) {
  struct Case {
    const char* text;
    std::vector<std::pair<Face, std::string>> runs;
  };
  const Case cases[] = {
      {"Maze Race", {{Face::Latin, "Maze Race"}}},
      {"Lv.7 달리기", {{Face::Latin, "Lv.7 "}, {Face::Cjk, "달리기"}}},
      {"迷路レース 2", {{Face::Cjk, "迷路レース 2"}}},
      {"ด่าน 4 Go", {{Face::Thai, "ด่าน 4 "}, {Face::Latin, "Go"}}},
      {"12: ", {{Face::Latin, "12: "}}},
  };
  for (const Case& c : cases) {
    auto runs = client::splitByFace(c.text);
    // This has to be an ASSERT, since the loop below indexes the expected runs by the number of
    // actual ones.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].face, c.runs[i].first) << c.text;
      EXPECT_EQ(runs[i].text, c.runs[i].second) << c.text;
    }
  }
}

TEST(TextRuns, MalformedUtf8DecodesAsReplacementAndAlwaysAdvances) {
  // The lead byte E0 announces two more bytes and only one follows. nextCodePoint moves `i`
  // forward itself, and it must not move it past the end of the string.
  std::string bad = "a\xE0\x80";  // a three-byte lead cut short
  size_t i = 0;
  EXPECT_EQ(client::nextCodePoint(bad, i), U'a');
  EXPECT_EQ(client::nextCodePoint(bad, i), U'\xFFFD');
  EXPECT_LE(i, bad.size());
  // A continuation byte without a lead uses up one byte only, so the z after it is still decoded.
  // The hex escape ends before z because z is not a hex digit.
  std::string stray = "\x80z";
  i = 0;
  EXPECT_EQ(client::nextCodePoint(stray, i), U'\xFFFD');
  EXPECT_EQ(client::nextCodePoint(stray, i), U'z');
}

// The fonts are opened once for the whole suite and shared by its tests through a static pointer,
// which the suite's set-up creates and its tear-down deletes.
class FontsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fonts_ = new client::Fonts;
    fonts_->open();
  }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
  }
  static client::Fonts* fonts_;
};
client::Fonts* FontsTest::fonts_ = nullptr;

TEST_F(FontsTest, EveryScriptHasAFaceFromTheSystemFonts) {
  ASSERT_TRUE(fonts_->isOpen());
  for (Face f : {Face::Latin, Face::Cjk, Face::Thai}) EXPECT_FALSE(fonts_->path(f).empty());
  for (auto [face, text] :
       {std::pair{Face::Latin, "Maze"}, {Face::Cjk, "미로"}, {Face::Cjk, "迷路"}, {Face::Thai, "เขาวงกต"}}) {
    client::TextBitmap b = fonts_->render(face, text, 24);
    int inked = 0;
    // Counts the pixels with more than half coverage, so a blank bitmap or one with only faint
    // edges fails.
    for (uint8_t a : b.alpha) inked += a > 128;
    EXPECT_GT(inked, 20) << text;
  }
}

TEST_F(FontsTest, ThaiMarksAreShapedOntoTheirConsonant) {
  // "ที่": a consonant with a vowel and a tone mark above it takes the width of
  // the consonant alone once shaped; drawn one by one the marks would add width.
  int shaped = fonts_->measure(Face::Thai, "ที่", 32);
  int consonant = fonts_->measure(Face::Thai, "ท", 32);
  // The vowel sign and the tone mark are measured each on its own, which gives the width the text
  // would have without shaping.
  int apart =
      consonant + fonts_->measure(Face::Thai, "\u0E35", 32) + fonts_->measure(Face::Thai, "\u0E48", 32);
  EXPECT_GT(shaped, 0);
  // One pixel of slack allows for rounding in the measured widths.
  EXPECT_LE(shaped, consonant + 1);
  EXPECT_LT(shaped, apart);
}

TEST_F(FontsTest, LayoutKeepsColourRunsAndWrapsAtSpaces) {
  // The last argument is the greatest line width, and 0 turns wrapping off. The colour tags are
  // taken out of the text and split it into three pieces: "Get ", "250 coins" and "!".
  client::TextLayout lay = client::layoutText(*fonts_, "Get [FAED7D]250 coins[FFFFFF]!", 24, 0);
  ASSERT_EQ(lay.lineWidths.size(), 1u);
  ASSERT_EQ(lay.pieces.size(), 3u);
  EXPECT_TRUE(lay.pieces[0].baseColor);
  EXPECT_FALSE(lay.pieces[1].baseColor);
  // The tag's first byte, FA, is 250, so red comes to 250 / 255, about 0.98.
  EXPECT_NEAR(lay.pieces[1].color.r, 0xFA / 255.0f, 1e-3f);
  EXPECT_EQ(lay.pieces[1].text, "250 coins");
  EXPECT_GT(lay.pieces[1].x, lay.pieces[0].x);

  int oneLine = client::layoutText(*fonts_, "one two three four five six", 24, 0).width;
  // The limit is taken from the measured width, so the text must wrap whatever font is installed.
  client::TextLayout wrapped = client::layoutText(*fonts_, "one two three four five six", 24, oneLine / 2);
  EXPECT_GE(wrapped.lineWidths.size(), 2u);
  for (int w : wrapped.lineWidths) EXPECT_LE(w, oneLine / 2);
  for (const auto& p : wrapped.pieces) {
    EXPECT_NE(p.text.front(), ' ') << "a wrapped line does not start with the space it broke at";
  }

  client::TextLayout lines = client::layoutText(*fonts_, "a\nb\n\nc", 20, 0);
  // Three newlines make four lines. The empty line between b and c counts, with a width entry and
  // a full line height of its own.
  EXPECT_EQ(lines.lineWidths.size(), 4u);
  EXPECT_EQ(lines.height, 4 * client::Fonts::lineHeight(20));
}

TEST_F(FontsTest, LineWiderThanAnAtlasPageComesInPiecesThatFitIt) {
  std::string line;
  // This gives 120 characters at size 64. Wrapping is off, so the result stays one line and is
  // only cut into pieces narrow enough for an atlas page.
  for (int i = 0; i < 12; ++i) line += "Maze Race ";
  client::TextLayout lay = client::layoutText(*fonts_, line, 64, 0);
  ASSERT_EQ(lay.lineWidths.size(), 1u);
  EXPECT_GT(lay.width, client::kMaxPiecePixels);
  ASSERT_GE(lay.pieces.size(), 2u);
  std::string joined;
  for (const auto& p : lay.pieces) {
    EXPECT_LE(p.width, client::kMaxPiecePixels);
    joined += p.text;
  }
  // Joining the pieces must restore the trailing space too, so cutting for width drops nothing,
  // unlike wrapping at a space.
  EXPECT_EQ(joined, line);
}

TEST_F(FontsTest, TextWithoutSpacesWrapsBetweenCharacters) {
  std::string korean = "미로레이스에오신것을환영합니다";
  int full = client::layoutText(*fonts_, korean, 24, 0).width;
  // There is no space to break at, so lines break between characters. A limit of a third of the
  // full width, rounded down, needs at least three lines.
  client::TextLayout lay = client::layoutText(*fonts_, korean, 24, full / 3);
  EXPECT_GE(lay.lineWidths.size(), 3u);
  std::string joined;
  for (const auto& p : lay.pieces) joined += p.text;
  EXPECT_EQ(joined, korean) << "no character is lost at a break";
}

}  // namespace
