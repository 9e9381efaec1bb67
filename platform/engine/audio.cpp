/*
 * Clips live in one process-wide table, while each source stores only a flag, a start time and a
 * count, and whether it still plays is worked out from the frame clock when asked.
 */
#include "platform/engine/audio.h"

#include <unordered_map>

#include "platform/engine/world.h"

namespace eng {

namespace {
std::unordered_map<std::string, AudioClip>& clips() {
  static std::unordered_map<std::string, AudioClip> c;
  return c;
}
}  // namespace

void AudioClips::add(std::string name, float length) {
  // Adding a name again overwrites the entry in place, so pointers from find stay valid and see
  // the new length.
  clips()[name] = AudioClip{name, length};
}

const AudioClip* AudioClips::find(std::string_view name) {
  auto it = clips().find(std::string(name));
  return it == clips().end() ? nullptr : &it->second;
}

void AudioSource::onCreate() {
  if (playOnAwake && clip) play();
}

void AudioSource::play() {
  playing_ = clip != nullptr;
  startedAt_ = world().frameTime();
  ++playCount_;
}

void AudioSource::stop() {
  playing_ = false;
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip) return false;
  if (loop) return true;
  return world().frameTime() - startedAt_ < clip->length;
}

double AudioSource::playTime() const {
  return world().frameTime() - startedAt_;
}

}  // namespace eng
