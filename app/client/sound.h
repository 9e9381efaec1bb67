// The client's sound: every clip is synthesised by the program from its name
// (short effects and music loops), and a mixer plays what the scene's audio
// sources play, scaled by their volumes and the listener volume.
//
// The main thread hands the mixer the list of playing voices once per frame;
// SDL's audio thread mixes from that list. A voice that leaves the list (its
// source stopped, was disabled or went away) fades out over a few milliseconds
// so that it ends without a click.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {
class AudioSource;
}

namespace client {

constexpr int kSampleRate = 48000;

// Mono samples at kSampleRate in -1 .. 1.
struct ClipPcm {
  std::vector<float> samples;
  bool music = false;
};

// Is this clip name a music loop ("Music1", "MusicMenu", "bgm...")?
bool isMusicName(std::string_view name);
// Makes the samples of a clip from its name: the same name always gives the
// same sound. Effects last `length` seconds (kept within 0.05 .. 6 s); music
// loops last 8 to 32 s and join up seamlessly at their end.
ClipPcm synthesizeClip(std::string_view name, float length, int rate = kSampleRate);

// Clips made once per name and kept. Music takes a moment to make, so it is
// made on a worker thread: get() gives null until it is ready (the music then
// starts where the game's clock says it is), effects are made at once.
class ClipLibrary {
 public:
  ~ClipLibrary();
  std::shared_ptr<const ClipPcm> get(std::string_view name, float length);
  size_t size() const { return clips_.size(); }
  // Waits for music still being made (tests).
  void finishPending();

 private:
  std::unordered_map<std::string, std::shared_ptr<const ClipPcm>> clips_;
  std::unordered_map<std::string, std::future<std::shared_ptr<const ClipPcm>>> pending_;
};

struct VoiceState {
  uint64_t key = 0;  // the same sound keeps its key from frame to frame
  std::shared_ptr<const ClipPcm> pcm;
  double offset = 0;  // seconds since the clip started
  float volume = 1;
  bool loop = false;
};

class Mixer {
 public:
  explicit Mixer(int rate = kSampleRate) : rate_(rate) {}
  // Main thread: the voices that play now and the listener volume.
  void update(std::vector<VoiceState> voices, float listenerVolume);
  // Audio thread: adds nothing, writes frames of interleaved stereo floats.
  void mix(float* out, int frames);
  // Voices sounding in the mixer (playing or fading out), for tests and stats.
  size_t activeVoices() const;

 private:
  struct Playing {
    VoiceState state;
    double cursor = 0;  // samples into the clip
    float gain = 0;     // the volume now, ramped towards the target
    float target = 0;
    bool ending = false;
  };
  int rate_;
  mutable std::mutex mutex_;
  std::vector<VoiceState> pending_;
  float pendingMaster_ = 1;
  bool hasPending_ = false;
  std::vector<Playing> playing_;  // audio thread only
  float master_ = 1, masterTarget_ = 1;
};

// Builds the voice list of a frame from the scene's audio sources.
void collectVoices(const std::vector<eng::AudioSource*>& sources, ClipLibrary& clips,
                   std::vector<VoiceState>& out);

// The SDL audio device that feeds from a mixer; silent (and logged) when the
// machine has no audio device.
class AudioDevice {
 public:
  ~AudioDevice();
  bool open(Mixer& mixer);
  void close();
  bool isOpen() const { return device_ != 0; }

 private:
  uint32_t device_ = 0;
  Mixer* mixer_ = nullptr;
};

}  // namespace client
