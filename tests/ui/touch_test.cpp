// Touches reach the top-most enabled touch area; clicks need the touch to end
// over the same area; scroll panels take drags and clip their content.
#include "ui_fixture.h"

namespace {

using uitest::OtherRecorder;
using uitest::Recorder;
using uitest::UiTest;

TEST_F(UiTest, ScreenPositionsMapOntoTheVirtualScreenKeepingItsShape) {
  world.input().screenSize = {1280, 720};
  EXPECT_EQ(ui::screenToUi(*root, {640, 360}, {1280, 720}), eng::Vec2(0, 0));
  EXPECT_EQ(ui::screenToUi(*root, {0, 0}, {1280, 720}), eng::Vec2(-640, 360));
  // A wider window of twice the height: UI pixels are two screen pixels, centred.
  EXPECT_EQ(ui::uiPixelScale(*root, {3000, 1440}), 2.0f);
  EXPECT_EQ(ui::screenToUi(*root, {1500 + 200, 720 - 100}, {3000, 1440}), eng::Vec2(100, 50));
  EXPECT_EQ(ui::uiToScreen(*root, {100, 50}, {3000, 1440}), eng::Vec2(1700, 620));
  // A zero-sized window never divides by zero.
  eng::Vec2 p = ui::screenToUi(*root, {1, 1}, {0, 0});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(UiTest, PositionsAndSizesFollowParentsAndTheirScales) {
  auto* row = child("Row", {100, -50});
  row->transform().setLocalScale({0.5f, 0.5f, 0.5f});
  auto* icon = child("Icon", {40, 20}, row);
  EXPECT_EQ(ui::uiPosition(*icon), eng::Vec2(120, -40));
  EXPECT_EQ(ui::uiScale(*icon), eng::Vec2(0.5f, 0.5f));
  ui::Rect r = ui::uiRect(*icon, {100, 60});
  EXPECT_EQ(r.min, eng::Vec2(95, -55));
  EXPECT_EQ(r.max, eng::Vec2(145, -25));
  // The root's own placement is the origin.
  rootObj->transform().setLocalPosition({500, 500, 0});
  EXPECT_EQ(ui::uiPosition(*icon), eng::Vec2(120, -40));
}

TEST_F(UiTest, TapOnAButtonRunsItsHandler) {
  auto* b = button("Start", {0, 0}, {200, 80});
  b->onClick.push_back({rec, "Pressed"});
  tap({90, 30});
  EXPECT_EQ(rec->clicks, 1);
  tap({150, 0});  // outside
  EXPECT_EQ(rec->clicks, 1);
  EXPECT_TRUE(ui::touchAt(*rootObj, {0, 0}));
  EXPECT_EQ(rec->clicks, 2);
  EXPECT_FALSE(ui::touchAt(*rootObj, {400, 0}));
}

TEST_F(UiTest, ButtonWithItsTouchAreaOffGetsNoClick) {
  auto* b = button("Skill", {0, 0}, {100, 100});
  b->onClick.push_back({rec, "Pressed"});
  auto* area = b->getComponent<ui::TouchArea>();
  area->setEnabled(false);
  tap({0, 0});
  EXPECT_FALSE(ui::touchAt(*rootObj, {0, 0}));
  EXPECT_EQ(rec->clicks, 0);

  // Switched off while the finger is down: the release is not a click either.
  area->setEnabled(true);
  touch(0, eng::TouchPhase::Began, {0, 0});
  EXPECT_TRUE(b->pressed());
  area->setEnabled(false);
  touch(0, eng::TouchPhase::Ended, {0, 0});
  noTouches();
  EXPECT_EQ(rec->clicks, 0);
  EXPECT_FALSE(b->pressed());

  area->setEnabled(true);
  tap({0, 0});
  EXPECT_EQ(rec->clicks, 1);
}

TEST_F(UiTest, ReleaseAwayFromTheButtonOrALostTouchIsNoClick) {
  auto* b = button("Start", {0, 0}, {100, 100});
  b->onClick.push_back({rec, "Pressed"});
  drag({0, 0}, {300, 0});
  EXPECT_EQ(rec->clicks, 0);
  // The host stops reporting the touch (the window lost focus).
  touch(0, eng::TouchPhase::Began, {0, 0});
  noTouches();
  EXPECT_FALSE(b->pressed());
  touch(0, eng::TouchPhase::Ended, {0, 0});
  EXPECT_EQ(rec->clicks, 0);
  // A button hidden while held gets no click.
  touch(1, eng::TouchPhase::Began, {0, 0});
  b->gameObject().setActive(false);
  touch(1, eng::TouchPhase::Ended, {0, 0});
  b->gameObject().setActive(true);
  noTouches();
  EXPECT_EQ(rec->clicks, 0);
}

TEST_F(UiTest, TopMostTouchAreaWins) {
  auto* low = button("Low", {0, 0}, {200, 200}, nullptr, 1);
  auto* high = button("High", {50, 0}, {200, 200}, nullptr, 5);
  auto* later = button("Later", {-50, 0}, {200, 200}, nullptr, 1);
  EXPECT_EQ(ui::hitTest(*rootObj, {0, 0}), &high->gameObject());      // highest depth
  EXPECT_EQ(ui::hitTest(*rootObj, {-120, 0}), &later->gameObject());  // equal depth: later sibling
  EXPECT_EQ(ui::hitTest(*rootObj, {1000, 0}), nullptr);
  high->gameObject().setActive(false);
  EXPECT_EQ(ui::hitTest(*rootObj, {0, 0}), &later->gameObject());
  later->getComponent<ui::TouchArea>()->setEnabled(false);
  EXPECT_EQ(ui::hitTest(*rootObj, {0, 0}), &low->gameObject());

  // A child is over its parent at equal depth; a depth-less child takes its parent's.
  auto* panel = child("Popup", {0, 0});
  panel->addComponent<ui::Sprite>()->depth = 10;
  panel->addComponent<ui::TouchArea>()->size = {400, 400};  // blocks what lies under it
  auto* close = child("Close", {100, 100}, panel);
  close->addComponent<ui::TouchArea>()->size = {40, 40};
  auto* closeButton = close->addComponent<ui::Button>();
  closeButton->depth = 10;
  closeButton->onClick.push_back({rec, "Pressed"});
  low->onClick.push_back({rec, "Pressed"});
  EXPECT_EQ(ui::hitTest(*rootObj, {100, 100}), close);
  EXPECT_EQ(ui::hitTest(*rootObj, {0, 0}), panel);
  tap({0, 0});
  EXPECT_EQ(rec->clicks, 0);  // the popup's background took it
  tap({100, 100});
  EXPECT_EQ(rec->clicks, 1);
}

TEST_F(UiTest, TwoComponentsSharingAHandlerNameAreEachCalledByTheirOwnBinding) {
  auto* other = handlers->addComponent<OtherRecorder>();
  auto* second = world.createObject("Second")->addComponent<Recorder>();
  second->who = "second";
  button("A", {-200, 0}, {100, 100})->onClick.push_back({rec, "Pressed"});
  button("B", {0, 0}, {100, 100})->onClick.push_back({other, "Pressed"});
  button("C", {200, 0}, {100, 100})->onClick.push_back({second, "Pressed"});
  tap({0, 0});
  EXPECT_EQ(uitest::calls(), (std::vector<std::string>{"other:Pressed"}));
  tap({200, 0});
  tap({-200, 0});
  EXPECT_EQ(uitest::calls(), (std::vector<std::string>{"other:Pressed", "second:Pressed", "rec:Pressed"}));
}

TEST_F(UiTest, BadBindingsAreLoggedAndTheOthersStillRun) {
  auto* gone = world.createObject("Gone")->addComponent<Recorder>();
  auto* b = button("B", {0, 0}, {100, 100});
  b->onClick = {{gone, "Pressed"}, {rec, "NoSuchMethod"}, {rec, "Value"},
                {rec, "Throws"},   {{}, "Pressed"},       {rec, "Pressed"}};
  world.destroy(&gone->gameObject());
  noTouches();
  tap({0, 0});
  EXPECT_EQ(rec->clicks, 1);
  EXPECT_TRUE(rec->values.empty());
  EXPECT_TRUE(logged("no method NoSuchMethod"));
  EXPECT_TRUE(logged("does not take an argument"));
  EXPECT_TRUE(logged("handler failed"));
  EXPECT_TRUE(logged("has no target"));
}

// A handler that closes the whole UI (the view switches) or removes its button.
class Closer : public eng::Component {
 public:
  eng::GameObject* hide = nullptr;
  eng::GameObject* remove = nullptr;
  void Close() {
    if (hide) hide->setActive(false);
    if (remove) eng::destroy(remove);
  }
  ENG_METHODS(Closer, ENG_METHOD(Close))
};

TEST_F(UiTest, AHandlerThatHidesTheUiLetsGoOfTheOtherFingers) {
  auto* stickObj = child("Joystick", {-400, -200});
  auto* stick = stickObj->addComponent<input::Joystick>();
  stick->onMoveEnd.push_back({rec, "MoveEnd"});
  auto* closer = handlers->addComponent<Closer>();
  closer->hide = rootObj;
  auto* b = button("Exit", {300, 0}, {100, 100});
  closer->remove = &b->gameObject();
  b->onClick = {{closer, "Close"}, {rec, "Pressed"}};

  world.input().touches = {{0, screenOf({-330, -200}), eng::TouchPhase::Began},
                           {1, screenOf({300, 0}), eng::TouchPhase::Began}};
  world.frame(0.02f);
  world.frame(0.02f);
  EXPECT_TRUE(stick->moving());
  world.input().touches = {{0, screenOf({-330, -200}), eng::TouchPhase::Moved},
                           {1, screenOf({300, 0}), eng::TouchPhase::Ended}};
  world.frame(0.02f);
  EXPECT_EQ(rec->clicks, 1);  // the second binding still ran
  EXPECT_FALSE(rootObj->activeSelf());
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(rec->moveEnds, 1);
  rootObj->setActive(true);
  noTouches();
  EXPECT_EQ(rec->moveEnds, 1);
}

TEST_F(UiTest, TwoFingersPressTwoButtonsAtOnce) {
  auto* a = button("A", {-200, 0}, {100, 100});
  auto* b = button("B", {200, 0}, {100, 100});
  a->onClick.push_back({rec, "Pressed"});
  b->onClick.push_back({rec, "Pressed"});
  world.input().touches = {{0, screenOf({-200, 0}), eng::TouchPhase::Began},
                           {1, screenOf({200, 0}), eng::TouchPhase::Began}};
  world.frame(1.0f / 60);
  EXPECT_TRUE(a->pressed() && b->pressed());
  world.input().touches = {{0, screenOf({-200, 0}), eng::TouchPhase::Stationary},
                           {1, screenOf({200, 0}), eng::TouchPhase::Ended}};
  world.frame(1.0f / 60);
  EXPECT_EQ(rec->clicks, 1);
  EXPECT_TRUE(a->pressed());
  world.input().touches = {{0, screenOf({-200, 0}), eng::TouchPhase::Ended}};
  world.frame(1.0f / 60);
  EXPECT_EQ(rec->clicks, 2);
}

TEST_F(UiTest, DrawListIsByDepthThenHierarchyAndClipsScrollContent) {
  auto* back = child("Back", {0, 0})->addComponent<ui::Sprite>();
  auto* front = child("Front", {0, 0})->addComponent<ui::Label>();
  front->depth = 3;
  auto* mid = child("Mid", {0, 0})->addComponent<ui::Sprite>();
  auto* hidden = child("Hidden", {0, 0})->addComponent<ui::Sprite>();
  hidden->gameObject().setActive(false);
  auto* off = child("Off", {0, 0})->addComponent<ui::Sprite>();
  off->setEnabled(false);
  auto* list = child("List", {0, 100});
  auto* panel = list->addComponent<ui::ScrollPanel>();
  panel->size = {200, 100};
  auto* item = child("Item", {0, 0}, child("Content", {0, 0}, list))->addComponent<ui::Sprite>();
  auto* inner = child("Inner root", {0, 0});  // draws its own hierarchy
  inner->addComponent<ui::Root>();
  auto* innerSprite = child("Inner sprite", {0, 0}, inner)->addComponent<ui::Sprite>();

  auto items = ui::drawList(*rootObj);
  std::vector<ui::Widget*> order;
  for (auto& d : items) order.push_back(d.widget);
  EXPECT_EQ(order, (std::vector<ui::Widget*>{back, mid, panel, item, front}));
  ASSERT_EQ(ui::drawList(*inner).size(), 1u);
  EXPECT_EQ(ui::drawList(*inner)[0].widget, innerSprite);
  EXPECT_FALSE(items[2].clipped);  // the panel itself is not clipped by itself
  ASSERT_TRUE(items[3].clipped);
  EXPECT_EQ(items[3].clip.min, eng::Vec2(-100, 50));
  EXPECT_EQ(items[3].clip.max, eng::Vec2(100, 150));

  front->alpha = 0.5f;
  front->color = eng::Color{1, 0, 0, 0.5f};
  EXPECT_EQ(front->drawColor(), (eng::Color{1, 0, 0, 0.25f}));
  front->alpha = 3.0f;
  EXPECT_EQ(front->drawColor().a, 1.0f);
}

class ScrollTest : public UiTest {
 protected:
  // A vertical list of five 100-pixel cards in a 300 x 100 panel at the origin.
  ScrollTest() {
    auto* list = child("List", {0, 0});
    panel = list->addComponent<ui::ScrollPanel>();
    panel->size = {300, 100};
    panel->snap = 100;
    panel->minScroll = 0;
    panel->maxScroll = 400;
    list->addComponent<ui::TouchArea>()->size = {300, 100};
    content = child("Content", {0, 0}, list);
    grid = content->addComponent<ui::Grid>();
    grid->arrangement = ui::Grid::Arrangement::Vertical;
    grid->cellHeight = 100;
    for (int i = 0; i < 5; ++i) {
      auto* b = button("Card" + std::to_string(i), {0, 0}, {300, 100}, content);
      b->onClick.push_back({rec, "Pressed"});
      cards.push_back(b);
    }
    grid->reposition();
  }
  ui::ScrollPanel* panel;
  eng::GameObject* content;
  ui::Grid* grid;
  std::vector<ui::Button*> cards;
};

TEST_F(ScrollTest, ContentOutsideThePanelCannotBeTouched) {
  EXPECT_EQ(ui::hitTest(*rootObj, {0, 0}), &cards[0]->gameObject());
  EXPECT_EQ(ui::hitTest(*rootObj, {0, -100}), nullptr);  // card 1 is there, but clipped
  panel->clip = false;
  EXPECT_EQ(ui::hitTest(*rootObj, {0, -100}), &cards[1]->gameObject());
}

TEST_F(ScrollTest, ADragScrollsInsteadOfClickingAndSpringsToASnapPoint) {
  touch(0, eng::TouchPhase::Began, {0, 0});
  for (int y = 30; y <= 130; y += 50) touch(0, eng::TouchPhase::Moved, {0, float(y)});
  EXPECT_FLOAT_EQ(panel->scrollPosition(), 130);  // the content follows the finger
  touch(0, eng::TouchPhase::Ended, {0, 130});
  noTouches();
  EXPECT_EQ(rec->clicks, 0);
  auto* spring = panel->getComponent<ui::SpringPanel>();
  ASSERT_NE(spring, nullptr);
  EXPECT_TRUE(spring->enabled());
  EXPECT_EQ(spring->target, eng::Vec2(0, 100));
  world.runFor(2.0f);
  EXPECT_FLOAT_EQ(panel->scrollPosition(), 100);
  EXPECT_FALSE(spring->enabled());  // arrived
  EXPECT_EQ(ui::hitTest(*rootObj, {0, 0}), &cards[1]->gameObject());
  tap({0, 0});
  EXPECT_EQ(rec->clicks, 1);

  // Past the end it springs back into the range; a small wobble is still a click.
  drag({0, 0}, {0, 900});
  world.runFor(2.0f);
  EXPECT_FLOAT_EQ(panel->scrollPosition(), 400);
  drag({0, 0}, {0, 6});
  EXPECT_EQ(rec->clicks, 2);
}

TEST_F(ScrollTest, ADisabledSpringStopsWhereItIsAndADisabledPanelDoesNotScroll) {
  drag({0, 0}, {0, 240});
  auto* spring = panel->getComponent<ui::SpringPanel>();
  ASSERT_NE(spring, nullptr);
  // Code places the content itself (the roster jumps to a free slot).
  spring->setEnabled(false);
  content->transform().setLocalPosition({0, 300, 0});
  world.runFor(1.0f);
  EXPECT_FLOAT_EQ(panel->scrollPosition(), 300);

  panel->setEnabled(false);
  drag({0, 0}, {0, -200});
  EXPECT_FLOAT_EQ(panel->scrollPosition(), 300);
  EXPECT_EQ(rec->clicks, 0);  // ended far away from the card it began on
}

}  // namespace

// ---- the desktop's ways into a list: the wheel, the arrow keys, a tap ----

class ListTest : public UiTest {
 protected:
  ListTest() {
    auto* list = child("List", {0, 0});
    panel = list->addComponent<ui::ScrollPanel>();
    panel->size = {300, 300};
    panel->snap = 100;
    panel->minScroll = 0;
    panel->maxScroll = 400;
    panel->arrowKeys = true;
    panel->centreOnTap = true;
    list->addComponent<ui::TouchArea>()->size = {300, 300};
    content = child("Content", {0, 0}, list);
    auto* grid = content->addComponent<ui::Grid>();
    grid->arrangement = ui::Grid::Arrangement::Vertical;
    grid->cellHeight = 100;
    for (int i = 0; i < 5; ++i) {
      auto* item = child("Item" + std::to_string(i), {0, 0}, content);
      item->addComponent<ui::Sprite>()->size = {300, 90};
      item->addComponent<ui::TouchArea>()->size = {300, 90};
      items.push_back(item);
    }
    grid->reposition();
  }
  void wheel(eng::Vec2 uiPos, float steps) {
    world.input().hasPointer = true;
    world.input().pointer = screenOf(uiPos);
    world.input().wheel = {0, steps};
    world.frame(1.0f / 60);
  }
  void press(const std::string& key, int times = 1) {
    world.input().keysPressed.assign(times, key);
    world.frame(1.0f / 60);
  }
  // Where the list comes to rest.
  float rest() {
    world.runFor(2.0f);
    return panel->scrollPosition();
  }

  ui::ScrollPanel* panel;
  eng::GameObject* content;
  std::vector<eng::GameObject*> items;
};

TEST_F(ListTest, TheWheelOverAListMovesItAnItemPerStep) {
  struct Turn {
    eng::Vec2 at;
    float steps;
    float rest;
  };
  const Turn turns[] = {
      {{0, 50}, -1, 100},    // toward the user: what lies further down comes up
      {{0, -120}, 1, 0},     // and back, over any part of the list
      {{0, 0}, -0.4f, 0},    // a smooth wheel: part of a step waits for the rest
      {{0, 0}, -0.7f, 100},  // (a tenth left over)
      {{0, 0}, 1, 0},        // turned back: a whole step back
      {{0, 0}, -9, 400},     // not past the end
      {{400, 0}, 3, 400},    // beside the list: nothing
  };
  for (const Turn& t : turns) {
    wheel(t.at, t.steps);
    EXPECT_FLOAT_EQ(rest(), t.rest) << t.steps << " at " << t.at.x << ", " << t.at.y;
  }
  // Steps in quick succession add up while the list is still moving.
  wheel({0, 0}, 1);
  wheel({0, 0}, 1);
  EXPECT_FLOAT_EQ(rest(), 200);
  // No pointer over the window: the wheel goes nowhere.
  world.input().wheel = {0, -1};
  world.input().hasPointer = false;
  world.frame(1.0f / 60);
  EXPECT_FLOAT_EQ(rest(), 200);
}

TEST_F(ListTest, ArrowKeysMoveTheListWhileNothingCoversItAndNoFieldTakesThem) {
  press("down");
  EXPECT_FLOAT_EQ(rest(), 100);
  press("down", 2);  // a key held down repeats
  EXPECT_FLOAT_EQ(rest(), 300);
  press("up");
  EXPECT_FLOAT_EQ(rest(), 200);
  press("left");  // not along a vertical list
  EXPECT_FLOAT_EQ(rest(), 200);

  auto* fieldObj = child("Field", {0, 300});
  fieldObj->addComponent<ui::TouchArea>()->size = {200, 40};
  auto* field = fieldObj->addComponent<ui::Input>();
  tap({0, 300});
  ASSERT_TRUE(field->focused());
  press("down");
  EXPECT_FLOAT_EQ(rest(), 200) << "the keys belong to the focused field";
  field->blur();

  auto* cover = button("Cover", {0, 0}, {400, 400}, nullptr, 50);
  press("down");
  EXPECT_FLOAT_EQ(rest(), 200) << "a panel over the list keeps the keys from it";
  cover->gameObject().setActive(false);
  press("down");
  EXPECT_FLOAT_EQ(rest(), 300);
}

TEST_F(ListTest, ATapOnAnItemBringsItToTheCentreAndAButtonInTheListJustClicks) {
  tap({0, -100});
  EXPECT_FLOAT_EQ(rest(), 100);
  EXPECT_EQ(ui::hitTest(*rootObj, {0, 0}), items[1]);
  tap({0, 100});
  EXPECT_FLOAT_EQ(rest(), 0);
  tap({0, 0});
  EXPECT_FLOAT_EQ(rest(), 0) << "the item at the centre stays";

  auto* b = items[2]->addComponent<ui::Button>();
  b->onClick.push_back({rec, "Pressed"});
  tap({0, -100});  // item 2 is not there yet: item 1
  EXPECT_FLOAT_EQ(rest(), 100);
  tap({0, -100});
  EXPECT_EQ(rec->clicks, 1);
  EXPECT_FLOAT_EQ(rest(), 100) << "a button's tap is its own";
}

// ---- popups ----

class PopupTest : public UiTest {
 protected:
  PopupTest() {
    under = button("Under", {0, 0}, {1200, 700}, nullptr, 1);
    under->onClick.push_back({rec, "Pressed"});
    dismissed = handlers->addComponent<Recorder>();
    dismissed->who = "dismiss";
    panel = child("Popup", {0, 0});
    auto* picture = panel->addComponent<ui::Sprite>();
    picture->size = {400, 300};
    picture->depth = 10;
    panel->addComponent<ui::TouchArea>()->size = {400, 300};
    popup = panel->addComponent<ui::Popup>();
    popup->size = {400, 300};
    popup->depth = 9;
    popup->onDismiss.push_back({dismissed, "Pressed"});
    inside = button("Inside", {100, -100}, {100, 50}, panel, 11);
    auto* insideRec = handlers->addComponent<Recorder>();
    insideRec->who = "inside";
    inside->onClick.push_back({insideRec, "Pressed"});
  }
  ui::Button* under;
  Recorder* dismissed;
  eng::GameObject* panel;
  ui::Popup* popup;
  ui::Button* inside;
};

TEST_F(PopupTest, AShownPopupTakesEveryTouchOutsideItsContentAndATapOutsideDismissesIt) {
  tap({500, 300});  // over the button under it
  EXPECT_EQ(uitest::calls(), (std::vector<std::string>{"dismiss:Pressed"}));
  tap({0, 0});  // on the panel itself
  tap({100, -100});
  EXPECT_EQ(uitest::calls(), (std::vector<std::string>{"dismiss:Pressed", "inside:Pressed"}));
  // Only a touch that begins and ends outside is a tap outside.
  drag({0, 0}, {500, 300});
  drag({500, 300}, {0, 0});
  EXPECT_EQ(dismissed->clicks, 1);
  // Hidden, it takes nothing, and what lies under it is back in reach.
  panel->setActive(false);
  tap({500, 300});
  EXPECT_EQ(rec->clicks, 1);
  EXPECT_EQ(dismissed->clicks, 1);
  // The backdrop is drawn over what lies under it, the panel over the backdrop.
  panel->setActive(true);
  std::vector<std::string> order;
  for (const ui::DrawItem& item : ui::drawList(*rootObj))
    if (dynamic_cast<ui::Popup*>(item.widget))
      order.push_back("backdrop");
    else
      order.push_back(item.widget->gameObject().name());
  EXPECT_EQ(order, (std::vector<std::string>{"Under", "backdrop", "Popup", "Inside"}));
}

TEST_F(PopupTest, TheBackKeyDismissesTheTopMostPopupOnlyAndNothingWithoutOne) {
  auto* second = child("Second", {300, 0});
  second->addComponent<ui::TouchArea>()->size = {200, 200};
  auto* top = second->addComponent<ui::Popup>();
  top->size = {200, 200};
  top->depth = 20;
  top->onDismiss.push_back({rec, "Pressed"});
  world.input().keysPressed = {"escape"};
  world.frame(1.0f / 60);
  EXPECT_EQ(uitest::calls(), (std::vector<std::string>{"rec:Pressed"}));
  second->setActive(false);
  world.input().keysPressed = {"escape"};
  world.frame(1.0f / 60);
  EXPECT_EQ(dismissed->clicks, 1);
  panel->setActive(false);
  world.input().keysPressed = {"escape"};
  world.frame(1.0f / 60);
  EXPECT_EQ(uitest::calls().size(), 2u) << "the Back key with no popup shown does nothing";
  EXPECT_EQ(ui::topPopup(*rootObj), nullptr);
}
