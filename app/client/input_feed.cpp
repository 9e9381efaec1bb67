/*
 * Collects SDL events between frames and turns them into one snapshot of input per frame. handle
 * sorts events into touch tracks, key lists, wheel steps and typed text; apply copies these out,
 * then clears what lasts a single frame, while held keys, live touches and the pointer carry over.
 * apply also stores the screen size and pixel scale with which handle converts later positions, so
 * events are converted with the values of the preceding apply.
 */
#include "app/client/input_feed.h"

#include <algorithm>

namespace client {

std::string keyName(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LEFT:
      return "left";
    case SDL_SCANCODE_RIGHT:
      return "right";
    case SDL_SCANCODE_UP:
      return "up";
    case SDL_SCANCODE_DOWN:
      return "down";
    case SDL_SCANCODE_SPACE:
      return "space";
    case SDL_SCANCODE_ESCAPE:
      return "escape";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return "return";
    case SDL_SCANCODE_BACKSPACE:
      return "backspace";
    case SDL_SCANCODE_TAB:
      return "tab";
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return "shift";
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return "ctrl";
    default:
      break;
  }
  // SDL numbers the letter scancodes in a row, so C lies 2 after A and gives 'a' + 2, "c".
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return std::string(1, static_cast<char>('a' + (sc - SDL_SCANCODE_A)));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return std::string(1, static_cast<char>('1' + (sc - SDL_SCANCODE_1)));
  // SDL places 0 after 9 rather than before 1, so the range above can't cover it.
  if (sc == SDL_SCANCODE_0) return "0";
  return {};
}

InputFeed::Track* InputFeed::find(int id) {
  // Released tracks are skipped, so a new press with the same id before the next apply starts its
  // own track instead of reviving the one that still has to report Ended.
  for (auto& t : tracks_)
    if (t.id == id && !t.up) return &t;
  return nullptr;
}

int InputFeed::fingerId(SDL_FingerID f) {
  for (auto& [sdl, id] : fingers_)
    if (sdl == f) return id;
  // The counter only grows, so a finger that lifts and lands again gets a new id even if SDL
  // reuses its own.
  fingers_.emplace_back(f, nextFinger_++);
  return fingers_.back().second;
}

void InputFeed::touchDown(int id, eng::Vec2 pos) {
  // A second down for a live id just moves it, which keeps at most one unreleased track per id.
  if (Track* t = find(id)) {
    t->pos = pos;
    return;
  }
  tracks_.push_back({id, pos});
}

void InputFeed::touchMove(int id, eng::Vec2 pos) {
  if (Track* t = find(id)) {
    if (!(t->pos == pos)) t->moved = true;
    t->pos = pos;
  }
}

void InputFeed::touchUp(int id, eng::Vec2 pos) {
  if (Track* t = find(id)) {
    t->pos = pos;
    // The track stays in the list until apply has reported Ended; later moves no longer find it.
    t->up = true;
  }
}

void InputFeed::wheel(eng::Vec2 steps, eng::Vec2 pos) {
  wheel_ = wheel_ + steps;
  pointer_ = pos;
  hasPointer_ = true;
}

void InputFeed::setTextFocus(bool focused) {
  if (focused == textFocus_) return;
  textFocus_ = focused;
  if (focused)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

bool InputFeed::handle(const SDL_Event& e) {
  auto mousePos = [&](int x, int y) { return eng::Vec2{x * pixelScale_, y * pixelScale_}; };
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_MOUSEBUTTONDOWN:
      // SDL also sends mouse events made from touches, marked with this id; taking them would
      // report one finger twice, as its own touch and as touch 0.
      if (e.button.which != SDL_TOUCH_MOUSEID) {
        pointer_ = mousePos(e.button.x, e.button.y);
        hasPointer_ = true;
        if (e.button.button == SDL_BUTTON_LEFT) touchDown(0, pointer_);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) {
        pointer_ = mousePos(e.motion.x, e.motion.y);
        hasPointer_ = true;
        touchMove(0, pointer_);
      }
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) {
        // A flipped wheel reports opposite signs, so a y of -1 is turned back into +1 here.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        wheel_ = wheel_ + eng::Vec2{e.wheel.preciseX * flip, e.wheel.preciseY * flip};
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        touchUp(0, mousePos(e.button.x, e.button.y));
      break;
    case SDL_FINGERDOWN:
      // Finger positions arrive as fractions of the window: x = 0.5 on a screen 1280 pixels wide
      // becomes 640.
      touchDown(fingerId(e.tfinger.fingerId), {e.tfinger.x * screen_.x, e.tfinger.y * screen_.y});
      break;
    case SDL_FINGERMOTION:
      touchMove(fingerId(e.tfinger.fingerId), {e.tfinger.x * screen_.x, e.tfinger.y * screen_.y});
      break;
    case SDL_FINGERUP: {
      int id = fingerId(e.tfinger.fingerId);
      touchUp(id, {e.tfinger.x * screen_.x, e.tfinger.y * screen_.y});
      fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                    [&](auto& f) { return f.first == e.tfinger.fingerId; }),
                     fingers_.end());
      break;
    }
    case SDL_KEYDOWN: {
      if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) backspace_ = true;
      if (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)
        enter_ = true;
      std::string k = keyName(e.key.keysym.scancode);
      if (k.empty()) break;
      // System repeats are added here too, while held_ takes a name once, at the first press.
      pressed_.push_back(k);
      if (!e.key.repeat && std::find(held_.begin(), held_.end(), k) == held_.end()) held_.push_back(k);
      break;
    }
    case SDL_KEYUP: {
      std::string k = keyName(e.key.keysym.scancode);
      held_.erase(std::remove(held_.begin(), held_.end(), k), held_.end());
      break;
    }
    case SDL_TEXTINPUT:
      if (textFocus_) text_ += e.text.text;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys and buttons let go while the window is away are never reported up.
        held_.clear();
        for (auto& t : tracks_) t.up = true;
      }
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) hasPointer_ = false;
      break;
    default:
      break;
  }
  return true;
}

void InputFeed::apply(eng::InputState& input, eng::Vec2 screenSize, float pixelScale) {
  screen_ = screenSize;
  pixelScale_ = pixelScale;
  input.screenSize = screenSize;
  input.touches.clear();
  // Touches that ended were reported Ended last frame: they go now.
  for (auto& t : tracks_) {
    eng::Touch out;
    out.id = t.id;
    out.position = t.pos;
    // Began wins over up: a tap that starts and ends between two calls is reported Began now and
    // Ended at the next call.
    if (t.began)
      out.phase = eng::TouchPhase::Began;
    else if (t.up)
      out.phase = eng::TouchPhase::Ended;
    else
      out.phase = t.moved ? eng::TouchPhase::Moved : eng::TouchPhase::Stationary;
    input.touches.push_back(out);
  }
  // This must run before began is cleared below, or such a short tap would be dropped without its
  // Ended.
  tracks_.erase(
      std::remove_if(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.up && !t.began; }),
      tracks_.end());
  for (auto& t : tracks_) {
    t.began = false;
    t.moved = false;
  }
  // Letters (and digits) belong to a focused text input.
  auto typed = [&](const std::string& k) { return textFocus_ && k.size() == 1; };
  // A letter filtered out here stays in held_, so it counts again if it is still down when the
  // focus goes; longer names such as "left" pass even with focus.
  input.keysDown.clear();
  for (const auto& k : held_)
    if (!typed(k)) input.keysDown.push_back(k);
  input.keysPressed.clear();
  for (const auto& k : pressed_)
    if (!typed(k)) input.keysPressed.push_back(k);
  pressed_.clear();
  input.wheel = wheel_;
  wheel_ = {};
  input.hasPointer = hasPointer_;
  input.pointer = pointer_;
  input.textTyped = textFocus_ ? std::move(text_) : std::string();
  // A moved-from string has unspecified content, so it is emptied explicitly.
  text_.clear();
  input.enterPressed = enter_;
  input.backspacePressed = backspace_ && textFocus_;
  enter_ = backspace_ = false;
}

}  // namespace client
