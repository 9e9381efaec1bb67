// Audio state: clips by name, sources on objects, one listener.
//
// The engine layer keeps what plays and how loud; the windowed client mixes the
// sound from it (clips are synthesised there by name). Headless, a source plays
// for its clip's length.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/object.h"

namespace eng {

// A sound clip: a name the mixer knows and its length in seconds.
struct AudioClip {
  std::string name;
  float length = 0.5f;
  bool operator==(const AudioClip& o) const { return name == o.name; }
};

// Clips registered by scene data; a name not registered yields null.
class AudioClips {
 public:
  static void add(std::string name, float length);
  static const AudioClip* find(std::string_view name);
};

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;

  // Plays the clip from its start.
  void play();
  void stop();
  bool isPlaying() const;
  // Seconds since the clip started (for the mixer).
  double playTime() const;
  // Increases every time play() starts the clip anew (for the mixer).
  unsigned playCount() const { return playCount_; }

  void onCreate() override;

 private:
  bool playing_ = false;
  double startedAt_ = 0;
  unsigned playCount_ = 0;
};

// Marks the object that hears; its position is the listener's position.
class AudioListener : public Component {};

// Per-world audio settings.
class AudioState {
 public:
  float listenerVolume = 1.0f;  // scales every sound, music included
};

}  // namespace eng
