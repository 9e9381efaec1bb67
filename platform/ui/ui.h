// The UI widget layer: widgets are components on scene objects under a UI root.
//
// A UI object's local position is in UI pixels relative to its parent (the root
// is a 1280 x 720 virtual screen, origin at its centre, y up); local scales
// multiply down the hierarchy, rotations are ignored. Panels are plain objects
// shown and hidden with setActive. The game code sets widget state; the windowed
// client draws it (drawList gives the order and the rectangles). Touches and
// clicks reach the top-most enabled touch area under them (highest depth; later
// in the hierarchy wins ties), the same order in which the widgets are drawn.
// A shown Popup is modal: everything drawn before it is out of reach.
//
// Desktop input (ui::Root reads it from eng::InputState): the mouse wheel
// scrolls the scroll panel under the pointer; the arrow keys scroll a panel
// that asks for them while nothing covers it; the Back key (Escape) dismisses
// the top-most shown Popup and does nothing while none is shown.
//
// Texts are UTF-8 and lengths count characters (code points), not bytes. Labels
// understand colour markup: "[rrggbb]" switches the colour of the text that
// follows; "{0}" placeholders are filled by the caller (ui::format).
//
// What each widget shows (the renderer's contract):
//   Label     its text in coloured runs (runs()), font size, alignment, fitted
//             to size: shrunk when it would not fit (down to a legible
//             size), then wrapped to size.x where a line may break (a
//             single-line label is not wrapped); with an outline when
//             outline has any alpha (texts over the 3D view)
//   Sprite    the picture named by sprite; with fill < 1 only that part of it
//             (a radial dial when radialFill, else a bar from the left)
//   Slider    a bar filled to value()
//   TextList  the last whole lines that fit in size.y, newest at the bottom,
//             each with colour markup, wrapped to size.x; outlined as a Label
//   Input     a text field showing text (or, when the object carries a Label, the
//             Label shows it); a caret while focused()
//   Joystick  (platform/input) a base of radius and a knob at knobOffset()
//   Popup     a backdrop of its colour over the whole screen, covering what is
//             drawn before it (the panel's own picture is a Sprite beside it)
//   Button, Grid, ScrollPanel draw nothing themselves: put a Sprite and a Label
//   on the object. A Button reports pressed() while a touch holds it.
// Every widget is drawn with drawColor() (colour times alpha). Content under a
// ScrollPanel with clip is drawn only inside the panel's rectangle, and can be
// touched only there.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace ui {

// A handler bound in the scene: a component and the name of one of its methods.
// Method tables are per class, so two components may share a handler name.
struct Binding {
  eng::Ref<eng::Component> target;
  std::string method;
};
// Calls every binding with the argument; a missing target or method, or one that
// takes another argument type, is logged and skipped. A handler that throws is
// logged and the others still run.
void fire(const std::vector<Binding>& bindings, const eng::Value& arg = {});

// An axis-aligned rectangle in UI pixels.
struct Rect {
  eng::Vec2 min, max;
  static Rect centred(eng::Vec2 centre, eng::Vec2 size);
  bool contains(eng::Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
  Rect intersect(const Rect& o) const;
  eng::Vec2 centre() const { return (min + max) * 0.5f; }
  eng::Vec2 size() const { return max - min; }
};

// Base of everything drawn: size in UI pixels, colour, draw order.
class Widget : public eng::Component {
 public:
  eng::Vec2 size{100, 40};
  eng::Color color = eng::Color::white();
  int depth = 0;
  // Opacity multiplied with the colour's alpha.
  float alpha = 1.0f;

  // The colour to draw with: color, its alpha multiplied by alpha (clamped to 0..1).
  eng::Color drawColor() const;

  // Touches that begin on this object's touch area (ui::Root sends them; the id
  // tells fingers apart). touchEnded says whether it ended over the same touch
  // area; a touch taken over by a scroll panel or lost by the host ends with false.
  virtual void touchBegan(int /*id*/, eng::Vec2 /*uiPos*/) {}
  virtual void touchMoved(int /*id*/, eng::Vec2 /*uiPos*/) {}
  virtual void touchEnded(int /*id*/, eng::Vec2 /*uiPos*/, bool /*over*/) {}
  // Widgets that follow a drag themselves (sliders, the joystick) keep it from
  // the scroll panel around them.
  virtual bool takesDrag() const { return false; }
};

// A run of text in one colour, after markup parsing.
struct TextRun {
  std::string text;
  eng::Color color;
};
// Splits "[rrggbb]" colour tags out of a text (upper or lower case digits; the
// tag keeps the base alpha). Anything in brackets that is not six hexadecimal
// digits stays text, and so does an unclosed bracket. Empty runs are left out.
std::vector<TextRun> parseMarkup(std::string_view text, eng::Color base = eng::Color::white());
// The text without its colour tags.
std::string stripMarkup(std::string_view text);
// A text from another player made safe to put into a line with colour markup:
// every "[" becomes "(" and every "]" becomes ")", so no tag of its own can
// recolour the line. Chat texts and player names go through it.
std::string escapeMarkup(std::string_view text);
// Replaces "{0}", "{1}", ... with the arguments, in one pass (an argument's own
// braces are not expanded). A placeholder without an argument stays as it is.
std::string format(std::string_view pattern, const std::vector<std::string>& args);
// Number of characters (code points) in a UTF-8 text; a malformed byte counts as one.
size_t charCount(std::string_view utf8);
// The first n characters of a UTF-8 text.
std::string_view firstChars(std::string_view utf8, size_t n);
// The text without its last character.
std::string_view dropLastChar(std::string_view utf8);

class Label : public Widget {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  // The text as coloured runs; in single-line mode line breaks read as spaces.
  std::vector<TextRun> runs() const;
  float fontSize = 24;
  bool singleLine = false;
  enum class Align { Left, Center, Right } align = Align::Center;
  // The colour of a thin outline round the letters; none while its alpha is 0.
  eng::Color outline{0, 0, 0, 0};

 private:
  std::string text_;
};

// A picture by sprite name; with fill < 1 only part of it shows (fill dials).
class Sprite : public Widget {
 public:
  std::string sprite;
  float fill = 1.0f;  // 0..1; the renderer clamps
  bool radialFill = false;
};

// The touchable area of an object (centred on it, scaled with it). Switching it
// off (setEnabled(false)) means no press arrives; with no bindings it still
// stops touches from reaching what lies under it.
class TouchArea : public eng::Component {
 public:
  eng::Vec2 size{100, 40};
};

class Button : public Widget {
 public:
  std::vector<Binding> onClick;
  // Runs the bindings (a touch that begins and ends on the touch area does this;
  // a disabled Button takes the touch and runs nothing).
  void click();
  // A touch holds the button down (for the pressed look).
  bool pressed() const { return !pressedBy_.empty(); }

  void touchBegan(int id, eng::Vec2 uiPos) override;
  void touchEnded(int id, eng::Vec2 uiPos, bool over) override;
  void onDisable() override { pressedBy_.clear(); }

 private:
  std::vector<int> pressedBy_;
};

// A modal panel, on the panel's object with the panel's size. While it is shown
// nothing drawn before it can be touched: it takes every touch outside the
// widgets drawn after it (its own content). A tap that begins and ends outside
// its rectangle, or the Back key while it is the top-most Popup, dismisses it:
// onDismiss fires (the scene binds it to what the panel's close button does).
class Popup : public Widget {
 public:
  Popup() { color = eng::Color(0, 0, 0, 0.45f); }
  std::vector<Binding> onDismiss;
  void dismiss();

  void touchBegan(int id, eng::Vec2 uiPos) override;
  void touchEnded(int id, eng::Vec2 uiPos, bool over) override;
  void onDisable() override { outsideBy_.clear(); }

 private:
  std::vector<int> outsideBy_;  // touches that began outside the panel
};
// The top-most shown Popup under a root, or null.
Popup* topPopup(eng::GameObject& root);

// A horizontal bar with a value 0..1; touching or dragging it sets the value.
class Slider : public Widget {
 public:
  float value() const { return value_; }
  // Sets the value (clamped to 0..1) and, when it changed, fires onChange with it.
  // A value that is not a number is ignored.
  void setValue(float v);
  std::vector<Binding> onChange;  // methods taking one float

  void touchBegan(int id, eng::Vec2 uiPos) override;
  void touchMoved(int id, eng::Vec2 uiPos) override;
  bool takesDrag() const override { return true; }

 private:
  float value_ = 1.0f;
};

// A list of lines, newest last; the oldest go once there are more than maxLines.
class TextList : public Widget {
 public:
  int maxLines = 50;  // 0: no limit
  float fontSize = 20;
  eng::Color outline{0, 0, 0, 0};  // as Label::outline
  void add(std::string line);
  void clear() { lines_.clear(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// A one-line text field. A touch on it focuses it (a touch elsewhere takes the
// focus away); while focused, ui::Root types eng::InputState::textTyped into it
// (control characters dropped, at most characterLimit characters), backspace
// erases the last character and enter submits.
class Input : public Widget {
 public:
  std::string text;
  size_t characterLimit = 0;   // characters, 0: none
  bool clearOnSubmit = false;  // empty the field after a submit
  float fontSize = 24;
  std::vector<Binding> onSubmit;  // methods taking one string
  // Submits the text to the bindings and takes the focus away.
  void submit();
  // Adds typed text, keeping to the character limit.
  void type(std::string_view utf8);
  void backspace();

  bool focused() const;
  void focus();
  void blur();

  void touchBegan(int id, eng::Vec2 uiPos) override;
  void onDisable() override { blur(); }
  void onUpdate() override;  // mirrors the text into a Label on the same object

 private:
  std::string shown_;
};
// The focused text input of the current world, or null. While one is focused the
// keyboard belongs to it (the joystick ignores the keys).
Input* focusedInput();

// Lays its children out in cells (in child order): Horizontal fills a row left
// to right, then the next row below; Vertical fills a column downwards, then the
// next column to the right. The first cell is at the grid's own position.
class Grid : public Widget {
 public:
  float cellWidth = 100, cellHeight = 100;
  int maxPerLine = 0;  // 0: one line
  enum class Arrangement { Horizontal, Vertical } arrangement = Arrangement::Horizontal;
  bool hideInactive = false;  // inactive children take no cell
  bool repositionOnEnable = true;
  void reposition();
  void onEnable() override;
  void onStart() override;
};

// A panel whose content (its children) scrolls along one axis. A drag that
// starts on something inside it and moves further than dragThreshold scrolls it
// (the touched button then gets no click); when the drag ends, the content
// springs to rest on a multiple of snap and inside [minScroll, maxScroll].
// The mouse wheel over it moves the rest position by one snap (or wheelStep
// when it does not snap) per step; with arrowKeys, so do the arrow keys along
// its axis while the top-most touch area at its centre is its own. With
// centreOnTap, a tap on a piece of its content that does nothing with the tap
// itself (no button, input or slider there) brings that piece to the panel's
// centre. A step forward shows what lies further down (or right).
// A disabled ScrollPanel does not scroll, but still clips.
class ScrollPanel : public Widget {
 public:
  bool vertical = true;
  bool clip = true;
  float snap = 0;                      // > 0: rest positions are multiples of it
  float minScroll = 0, maxScroll = 0;  // rest range of scrollPosition(), when max > min
  float dragThreshold = 10;            // UI pixels
  float wheelStep = 40;                // UI pixels per step when it does not snap
  bool arrowKeys = false;
  bool centreOnTap = false;
  // The content's position along the axis: the first child's local x or y.
  float scrollPosition() const;
  // Moves every child along the axis.
  void scroll(float delta);
  // Where the content comes to rest from here (snap and range applied).
  float restPosition() const;
  // A drag ended: springs the content to its rest position (through the
  // SpringPanel on this object, made when missing).
  void release();
  // Springs the content to rest at a position (snap and range applied).
  void springTo(float position);
  // Moves the rest position by steps forward (negative: back) and springs
  // there; steps add up while the content is still on its way.
  void step(float steps);
  // The wheel turned by steps toward the user (or right): whole steps move a
  // snapping panel, parts of one wait for the rest.
  void wheelBy(float steps);
  // Brings an object of the content to the panel's centre (as near as the
  // snap and the range allow).
  void centreOn(const eng::GameObject& item);

 private:
  float settled(float position) const;  // snap and range applied
  float target() const;                 // where the content is going
  float wheelLeft_ = 0;
};

// Moves the content of the scroll panel on its object (every child, keeping
// their spacing) until the first child's local position reaches target, then
// disables itself. Disabling it stops the motion where it is.
class SpringPanel : public eng::Component {
 public:
  eng::Vec2 target{};
  float strength = 8.0f;  // per second; higher is faster
  // Sets the target and enables the spring.
  void begin(eng::Vec2 to);
  void onUpdate() override;
};

// The UI root: marks the top of the UI hierarchy and feeds touches and keys to it.
class Root : public eng::Component {
 public:
  eng::Vec2 virtualSize{1280, 720};
  void onUpdate() override;  // reads eng::InputState touches and typed text
  void onDisable() override;

  // The state of a touch that began under this root.
  struct TouchState {
    eng::Ref<eng::GameObject> target;  // the touch area's object it began on
    eng::Vec2 start, last;             // UI positions
    eng::Ref<ScrollPanel> scroller;    // set once a scroll panel took the drag
  };

 private:
  void wheelAndKeys(const eng::InputState& in);
  std::map<int, TouchState> touches_;
};

// Keeps an object by an edge of the window. The virtual screen is fitted into
// the window keeping its shape, so a window of another shape leaves the root
// room beyond its virtual size along one axis (a 4:3 window: above and below).
// The object moves by half of that room times side (-1: to the left or down,
// 1: to the right or up, 0: stays), and the widgets and the touch area on it
// grow by stretch times the room (a column whose top keeps by the window's
// top while its foot stays: side.y 0.5, stretch.y 0.5). Its position and sizes as the scene
// set them are kept when it is first placed; the scene moves an anchored
// object through setHome.
class Anchor : public eng::Component {
 public:
  eng::Vec2 side{0, 0};
  eng::Vec2 stretch{0, 0};
  void onEnable() override { apply(); }
  void onUpdate() override { apply(); }
  // Places the object for the current screen size.
  void apply();
  // A new position for the object as the scene would set it (for the window shape of the virtual screen).
  void setHome(eng::Vec3 local);

 private:
  bool homed_ = false;
  eng::Vec3 home_{};
  std::vector<std::pair<eng::Ref<Widget>, eng::Vec2>> sizes_;
  eng::Vec2 areaSize_{};
  eng::Vec2 placedFor_{-1, -1};
};

// Screen position (pixels, top-left origin, y down) to UI position of a root and
// back. The virtual screen is fitted into the window, centred, keeping its shape.
eng::Vec2 screenToUi(const Root& root, eng::Vec2 screen, eng::Vec2 screenSize);
eng::Vec2 uiToScreen(const Root& root, eng::Vec2 ui, eng::Vec2 screenSize);
// Screen pixels per UI pixel.
float uiPixelScale(const Root& root, eng::Vec2 screenSize);
// The room a window leaves the root beyond its virtual size, in UI pixels (see Anchor).
eng::Vec2 extraRoom(const Root& root, eng::Vec2 screenSize);
// The UI position of an object's centre and its accumulated scale (x, y), up to
// but not including the object that carries the Root.
eng::Vec2 uiPosition(const eng::GameObject& obj);
eng::Vec2 uiScale(const eng::GameObject& obj);
// The rectangle of a size centred on an object, scaled with it.
Rect uiRect(const eng::GameObject& obj, eng::Vec2 size);

// One widget to draw, in order (back to front).
struct DrawItem {
  Widget* widget;
  Rect rect;             // the widget's rectangle in UI pixels
  bool clipped = false;  // inside a clipping scroll panel:
  Rect clip;             // only this part is visible
};
// The enabled widgets of the active objects under a root, back to front: by
// depth, and in hierarchy order (parents before children, earlier siblings first)
// at equal depth.
std::vector<DrawItem> drawList(eng::GameObject& root);
// The top-most enabled touch area at a UI position under a root, or null.
eng::GameObject* hitTest(eng::GameObject& root, eng::Vec2 uiPos);
// Presses and releases whatever is under a UI position, as a quick tap does
// (tests and tools use this). False when nothing is there.
bool touchAt(eng::GameObject& root, eng::Vec2 uiPos);

}  // namespace ui
