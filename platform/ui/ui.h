// The UI widget layer: widgets are components on scene objects under a UI root.
//
// A UI object's local position is in UI pixels relative to its parent (the root
// is a 1280 x 720 virtual screen, origin at its centre, y up). Panels are plain
// objects shown and hidden with setActive. The game code sets widget state; the
// windowed client draws it. Touches and clicks reach the top-most enabled touch
// area under them (highest depth; later siblings win ties).
//
// Texts are UTF-8. Labels understand colour markup: "[rrggbb]" switches the
// colour of the text that follows; "{0}" placeholders are filled by the caller
// (ui::format).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace ui {

// A handler bound in the scene: a component and the name of one of its methods.
struct Binding {
  eng::Ref<eng::Component> target;
  std::string method;
};
// Calls every binding with the argument; a missing target or method is logged.
void fire(const std::vector<Binding>& bindings, const eng::Value& arg = {});

// Base of everything drawn: size in UI pixels, colour, draw order.
class Widget : public eng::Component {
 public:
  eng::Vec2 size{100, 40};
  eng::Color color = eng::Color::white();
  int depth = 0;
  // Opacity multiplied with the colour's alpha.
  float alpha = 1.0f;
};

// A run of text in one colour, after markup parsing.
struct TextRun {
  std::string text;
  eng::Color color;
};
// Splits "[rrggbb]" colour tags out of a text. Anything in brackets that is not
// six hexadecimal digits stays text.
std::vector<TextRun> parseMarkup(std::string_view text, eng::Color base = eng::Color::white());
// The text without its colour tags.
std::string stripMarkup(std::string_view text);
// Replaces "{0}", "{1}", ... with the arguments.
std::string format(std::string_view pattern, const std::vector<std::string>& args);
// Number of characters (code points) in a UTF-8 text.
size_t charCount(std::string_view utf8);

class Label : public Widget {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  std::vector<TextRun> runs() const { return parseMarkup(text_, color); }
  float fontSize = 24;
  bool singleLine = false;
  enum class Align { Left, Center, Right } align = Align::Center;

 private:
  std::string text_;
};

// A picture by sprite name; with fill < 1 a radial dial covers the rest.
class Sprite : public Widget {
 public:
  std::string sprite;
  float fill = 1.0f;  // 0..1
  bool radialFill = false;
};

// The touchable area of a button, slider or input (centred on its object).
// Switching it off means no press arrives.
class TouchArea : public eng::Component {
 public:
  eng::Vec2 size{100, 40};
};

class Button : public Widget {
 public:
  std::vector<Binding> onClick;
  // Runs the bindings (a touch or click on the touch area does this).
  void click();
};

class Slider : public Widget {
 public:
  float value() const { return value_; }
  // Sets the value (0..1) and fires onChange with it.
  void setValue(float v);
  std::vector<Binding> onChange;  // methods taking one float

 private:
  float value_ = 1.0f;
};

// A scrolling list of lines.
class TextList : public Widget {
 public:
  int maxLines = 50;
  void add(std::string line);
  void clear() { lines_.clear(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

class Input : public Widget {
 public:
  std::string text;
  size_t characterLimit = 0;      // 0: none
  std::vector<Binding> onSubmit;  // methods taking one string
  // Submits the text to the bindings.
  void submit();
  bool focused = false;
};

// Lays its children out in rows and columns (in child order).
class Grid : public Widget {
 public:
  float cellWidth = 100, cellHeight = 100;
  int maxPerLine = 0;  // 0: one row
  bool repositionOnEnable = true;
  void reposition();
  void onEnable() override;
};

// A panel whose content scrolls; dragging moves its children.
class ScrollPanel : public Widget {
 public:
  eng::Vec2 offset{};
  bool vertical = true;
};

// Springs a scroll panel to a target offset; can be disabled.
class SpringPanel : public eng::Component {
 public:
  eng::Vec2 target{};
  float strength = 8.0f;
};

// The UI root: marks the top of the UI hierarchy and feeds touches to it.
class Root : public eng::Component {
 public:
  eng::Vec2 virtualSize{1280, 720};
  void onUpdate() override;  // reads eng::InputState touches
};

// Screen position (pixels, top-left origin) to UI position of a root.
eng::Vec2 screenToUi(const Root& root, eng::Vec2 screen, eng::Vec2 screenSize);
// The UI position of an object's centre (sum of local positions up to its root).
eng::Vec2 uiPosition(const eng::GameObject& obj);
// The top-most enabled touch area at a UI position under a root, or null.
eng::GameObject* hitTest(eng::GameObject& root, eng::Vec2 uiPos);
// Presses whatever is under a UI position (tests and tools use this).
bool touchAt(eng::GameObject& root, eng::Vec2 uiPos);

}  // namespace ui
