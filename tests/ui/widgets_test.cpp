// Sliders, text lists, grids and text inputs.
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

// The recorder's Value handler appends each float it is given, so the expected lists check both
// the order of the change events and the absence of extra ones.
TEST_F(UiTest, SliderChangePassesTheValueToItsHandler) {
  auto* o = child("Volume", {0, 0});
  auto* s = o->addComponent<ui::Slider>();
  s->size = {200, 20};
  o->addComponent<ui::TouchArea>()->size = {200, 40};
  s->onChange.push_back({rec, "Value"});

  s->setValue(0.43f);
  s->setValue(0.43f);  // unchanged: no event
  s->setValue(2.0f);   // clamped
  // NaN neither fires an event nor replaces the stored value, which stays at the clamped 1.0.
  s->setValue(std::nanf(""));
  EXPECT_EQ(rec->values, (std::vector<float>{0.43f, 1.0f}));
  EXPECT_EQ(s->value(), 1.0f);

  // Touching the bar sets the value from the left edge; dragging follows.
  touch(0, eng::TouchPhase::Began, {-100, 0});
  // The bar is 200 wide and centred on x = 0, so it spans -100 to 100, and x = 0 gives (0 + 100) /
  // 200 = 0.5.
  touch(0, eng::TouchPhase::Moved, {0, 5});
  touch(0, eng::TouchPhase::Moved, {250, 5});  // beyond the end
  // The release repeats the clamped 1.0, so it adds no sixth entry.
  touch(0, eng::TouchPhase::Ended, {250, 5});
  noTouches();
  EXPECT_EQ(rec->values, (std::vector<float>{0.43f, 1.0f, 0.0f, 0.5f, 1.0f}));
}

TEST_F(UiTest, TextListKeepsTheNewestLinesUpToItsLimit) {
  auto* list = child("Chat", {0, 0})->addComponent<ui::TextList>();
  list->maxLines = 3;
  for (int i = 1; i <= 5; ++i) list->add("line " + std::to_string(i));
  EXPECT_EQ(list->lines(), (std::vector<std::string>{"line 3", "line 4", "line 5"}));
  list->clear();
  EXPECT_TRUE(list->lines().empty());
  list->maxLines = 0;  // no limit
  // Identical lines are not merged: each add counts towards the 200.
  for (int i = 0; i < 200; ++i) list->add("[FFB2D9]Kim : [FFFFFF]hi");
  EXPECT_EQ(list->lines().size(), 200u);
}

TEST_F(UiTest, GridLaysOutItsChildrenInChildOrder) {
  auto* g = child("Grid", {0, 0});
  auto* grid = g->addComponent<ui::Grid>();
  grid->cellWidth = 115;
  grid->cellHeight = 150;
  grid->maxPerLine = 3;
  std::vector<eng::GameObject*> kids;
  // The children start far from any cell, so one that the layout missed would show up in the
  // checks.
  for (int i = 0; i < 7; ++i) kids.push_back(child("c" + std::to_string(i), {999, 999}, g));
  kids[6]->transform().setLocalPosition({999, 999, 5});
  grid->reposition();
  auto pos = [&](int i) {
    eng::Vec3 p = kids[i]->transform().localPosition();
    return eng::Vec2{p.x, p.y};
  };
  EXPECT_EQ(pos(0), eng::Vec2(0, 0));
  EXPECT_EQ(pos(2), eng::Vec2(230, 0));
  // Index 3 with three per line is column 0 of row 1, and rows grow downwards: y = -1 * 150. Index
  // 6 opens row 2 at -300.
  EXPECT_EQ(pos(3), eng::Vec2(0, -150));
  EXPECT_EQ(pos(6), eng::Vec2(0, -300));
  EXPECT_EQ(kids[6]->transform().localPosition().z, 5);  // depth kept

  grid->arrangement = ui::Grid::Arrangement::Vertical;
  kids[1]->setActive(false);
  grid->hideInactive = true;
  // The order is now 4, 0, 1, 2, 3, 5, 6. With 1 skipped, 4, 0 and 2 fill the first column and 3
  // starts the second at x = 115.
  kids[4]->transform().setSiblingIndex(0);  // child order decides
  grid->reposition();
  EXPECT_EQ(pos(4), eng::Vec2(0, 0));
  EXPECT_EQ(pos(0), eng::Vec2(0, -150));
  EXPECT_EQ(pos(2), eng::Vec2(0, -300));  // the inactive child took no cell
  EXPECT_EQ(pos(3), eng::Vec2(115, 0));
}

TEST_F(UiTest, GridLaysOutAgainWhenEnabledAndAfterChildrenAreReplaced) {
  auto* g = child("Cards", {0, 0});
  auto* grid = g->addComponent<ui::Grid>();
  grid->arrangement = ui::Grid::Arrangement::Vertical;
  grid->cellHeight = 150;
  auto* a = child("a", {0, 0}, g);
  auto* b = child("b", {0, 0}, g);
  world.frame(0.02f);  // the grid starts with its children in place
  EXPECT_EQ(b->transform().localPosition().y, -150);

  // No frame runs between this call and the checks, so the removed a and b must already have given
  // up their cells for fresh[2] to land at -2 * 150.
  g->transform().destroyChildren();
  std::vector<eng::GameObject*> fresh;
  for (int i = 0; i < 3; ++i) fresh.push_back(child("n" + std::to_string(i), {7, 7}, g));
  grid->setEnabled(false);
  // Enabling lays the children out within the call itself; the new ones would otherwise still be
  // at {7, 7}.
  grid->setEnabled(true);
  EXPECT_EQ(fresh[2]->transform().localPosition().y, -300);
  EXPECT_EQ(fresh[0]->transform().localPosition().x, 0);
  (void)a;
}

// Puts a text input, its touch area and a label on one object at {0, -300}, the point the tests
// tap to focus it. Submitted text ends up in rec->texts.
class InputTest : public UiTest {
 protected:
  InputTest() {
    auto* o = child("ChatInput", {0, -300});
    input = o->addComponent<ui::Input>();
    input->size = {400, 50};
    o->addComponent<ui::TouchArea>()->size = {400, 50};
    label = o->addComponent<ui::Label>();
    input->onSubmit.push_back({rec, "Text"});
  }
  // Sets all three key fields on each call, so a backspace or enter given to an earlier call
  // cannot act again in this frame.
  void typeFrame(const std::string& text, bool backspace = false, bool enter = false) {
    auto& in = world.input();
    in.textTyped = text;
    in.backspacePressed = backspace;
    in.enterPressed = enter;
    world.frame(1.0f / 60);
  }
  ui::Input* input;
  ui::Label* label;
};

TEST_F(InputTest, TypingGoesToTheTouchedInputAndEnterSubmitsIt) {
  typeFrame("ignored");  // nothing focused yet
  EXPECT_EQ(input->text, "");
  tap({0, -300});
  EXPECT_TRUE(input->focused());
  EXPECT_EQ(ui::focusedInput(), input);
  typeFrame("hi ");
  typeFrame("안녕\n\t");  // line breaks and tabs are not typed
  EXPECT_EQ(input->text, "hi 안녕");
  // Each of these Hangul syllables takes three bytes in UTF-8, so removing a single byte would
  // leave broken text.
  typeFrame("", true);
  EXPECT_EQ(input->text, "hi 안");  // one character, not one byte
  EXPECT_EQ(label->text(), "hi 안");
  typeFrame("", false, true);
  EXPECT_EQ(rec->texts, (std::vector<std::string>{"hi 안"}));
  EXPECT_FALSE(input->focused());
  // Enter took the focus away but kept the text, as clearOnSubmit is not set here; later typing
  // must not reach it.
  typeFrame("more");
  EXPECT_EQ(input->text, "hi 안");
}

TEST_F(InputTest, CharacterLimitCountsCharacters) {
  input->characterLimit = 4;
  tap({0, -300});
  typeFrame("สวัสดี");  // six code points
  EXPECT_EQ(input->text, "สวัส");
  EXPECT_EQ(ui::charCount(input->text), 4u);
  typeFrame("x");
  EXPECT_EQ(input->text, "สวัส");
  // Backspace takes the count from 4 to 3, which leaves room for exactly one more character,
  // whatever its byte length.
  typeFrame("", true);
  typeFrame("가");
  EXPECT_EQ(input->text, "สวั가");
}

TEST_F(InputTest, TouchElsewhereTakesTheFocusAwayAndClearOnSubmitEmptiesIt) {
  tap({0, -300});
  tap({500, 300});  // nothing there
  EXPECT_FALSE(input->focused());
  tap({0, -300});
  // The focus is checked straight after this with no frame in between, so deactivation itself has
  // to release it.
  input->gameObject().setActive(false);  // a hidden panel keeps no focus
  EXPECT_EQ(ui::focusedInput(), nullptr);
  input->gameObject().setActive(true);
  input->clearOnSubmit = true;
  tap({0, -300});
  typeFrame("gg");
  typeFrame("", false, true);
  EXPECT_EQ(rec->texts, (std::vector<std::string>{"gg"}));
  EXPECT_EQ(input->text, "");
  // The input's text is empty as soon as it is submitted; the label is checked after one more
  // frame.
  world.frame(1.0f / 60);
  EXPECT_EQ(label->text(), "");
}

}  // namespace
