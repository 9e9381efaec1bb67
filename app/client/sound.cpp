/*
 * Makes the game's sounds from their names and plays them through SDL. A clip's name selects a
 * recipe and its hash varies it; the resulting samples are cached and shared read-only. The game
 * side lists the playing sources as voices and hands the list to the mixer, which the audio
 * callback drains on SDL's own thread. The mixer's mutex guards what the two threads share: the
 * pending list, the playing voices and the master volume. The mixer must outlive the open device,
 * since the callback holds a bare pointer to it.
 */
#include "app/client/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "app/client/picture.h"
#include "platform/engine/audio.h"
#include "platform/engine/world.h"

namespace client {

namespace {

constexpr double kTau = 6.283185307179586;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
bool has(const std::string& s, std::string_view w) {
  return s.find(w) != std::string::npos;
}

// Note 69 is 440 Hz and 12 notes double the pitch, so 57 gives 220 Hz. The note is a double to
// allow steps smaller than a semitone.
double midiHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Deterministic noise.
struct Noise {
  uint32_t state;
  // A state of 0 would stay 0 through the shifts and xors, so a zero seed is replaced by 1.
  explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The low 24 bits run from 0 to 16777215, which the division and offset map to -1 to 1.
    return (state & 0xffffff) / 8388607.5f - 1.0f;
  }
};

float osc(int wave, double phase) {
  // Only the fraction of the phase counts, so callers may let it grow without wrapping it.
  double p = phase - std::floor(phase);
  switch (wave) {
    case 0:
      return static_cast<float>(std::sin(kTau * p));
    case 1:
      return p < 0.5 ? 0.6f : -0.6f;  // square, softened
    case 2:
      return static_cast<float>(4 * std::fabs(p - 0.5) - 1);  // triangle
    default:
      return static_cast<float>((2 * p - 1) * 0.5);  // saw, softened
  }
}

// Attack and exponential decay envelope.
float env(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return static_cast<float>(t / attack);
  // After the attack the level falls to about 0.37 of its peak for every decay seconds that pass.
  return static_cast<float>(std::exp(-(t - attack) / decay));
}

struct Buffer {
  std::vector<float> s;
  int rate;
  // At least one sample is allocated, so length() is above zero and can be divided by.
  Buffer(double seconds, int r) : s(static_cast<size_t>(std::max(1.0, seconds * r)), 0.0f), rate(r) {}
  double length() const { return static_cast<double>(s.size()) / rate; }
  // A tone from `start` with a pitch glide from hz0 to hz1.
  void tone(double start, double dur, double hz0, double hz1, int wave, float amp, double attack,
            double decay) {
    size_t i0 = static_cast<size_t>(std::max(0.0, start * rate));
    size_t i1 = std::min(s.size(), static_cast<size_t>((start + dur) * rate));
    double phase = 0;
    for (size_t i = i0; i < i1; ++i) {
      double t = static_cast<double>(i - i0) / rate;
      double k = dur > 0 ? t / dur : 0;
      double hz = hz0 + (hz1 - hz0) * k;
      // Phase is summed sample by sample instead of computed as hz * t, which keeps the wave
      // continuous while the pitch glides.
      phase += hz / rate;
      float release = static_cast<float>(std::min(1.0, (dur - t) * 200));  // no click at the end
      // Sounds are added, not stored, so overlapping calls mix. The sum may pass 1 here;
      // normalize() brings it down at the end.
      s[i] += osc(wave, phase) * amp * env(t, attack, decay) * release;
    }
  }
  // Filtered noise; cutoff 0..1 (one-pole low-pass coefficient).
  void noise(double start, double dur, float amp, double attack, double decay, float cutoff, uint32_t seed) {
    Noise n(seed);
    size_t i0 = static_cast<size_t>(std::max(0.0, start * rate));
    size_t i1 = std::min(s.size(), static_cast<size_t>((start + dur) * rate));
    float lp = 0;
    for (size_t i = i0; i < i1; ++i) {
      double t = static_cast<double>(i - i0) / rate;
      // A cutoff of 1 would pass the noise unchanged; smaller values follow it more slowly and
      // sound duller.
      lp += cutoff * (n.next() - lp);
      float release = static_cast<float>(std::min(1.0, (dur - t) * 200));
      s[i] += lp * amp * env(t, attack, decay) * release;
    }
  }
  void normalize(float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent buffer is left alone, since the gain would divide by zero or blow up rounding
    // residue.
    if (m > 1e-6f) {
      float g = peak / m;
      for (float& v : s) v *= g;
    }
  }
};

// ---- effects ----
void effect(Buffer& b, const std::string& n, uint32_t h) {
  // The first matching branch wins and words match anywhere in the name, so order matters.
  // "button2" must come before "button", and "gradefail" before the plain "grade", or the special
  // sounds would never be reached. The name must already be in lower case.
  double L = b.length();
  if (has(n, "button2")) {
    b.tone(0, 0.06, 660, 520, 2, 0.8f, 0.002, 0.02);
  } else if (has(n, "button") || has(n, "click") || has(n, "tap")) {
    b.tone(0, 0.05, 1250, 1000, 0, 0.8f, 0.001, 0.015);
    b.noise(0, 0.01, 0.2f, 0.0005, 0.003, 0.5f, h);
  } else if (has(n, "skill")) {
    b.noise(0, L, 0.6f, 0.02, L * 0.4, 0.15f, h);
    b.tone(0, L, 300, 1200, 3, 0.35f, 0.01, L * 0.5);
  } else if (has(n, "gradesucess") || has(n, "success") || has(n, "clear") || has(n, "finish") ||
             has(n, "win")) {
    // The notes start a sixth of the clip apart and all ring to its end, building up a chord.
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
      b.tone(i * L / 6, L - i * L / 6, midiHz(notes[i]), midiHz(notes[i]), 1, 0.4f, 0.005, L / 3);
  } else if (has(n, "gradefail") || has(n, "fail") || has(n, "death") || has(n, "die") || has(n, "lose")) {
    const int notes[] = {67, 63, 60};
    for (int i = 0; i < 3; ++i)
      b.tone(i * L / 4, L / 3, midiHz(notes[i]), midiHz(notes[i] - 0.5), 3, 0.5f, 0.005, L / 5);
  } else if (has(n, "grade") || has(n, "roll")) {
    // The gap between knocks shrinks from 0.09 s at the start to about 0.04 s near the end, so the
    // roll speeds up. The seed moves with t to make each knock differ.
    for (double t = 0; t < L * 0.95; t += 0.09 * (1 - 0.6 * t / L))
      b.noise(t, 0.08, 0.7f, 0.001, 0.02, 0.35f, h + static_cast<uint32_t>(t * 1000));
  } else if (has(n, "level")) {
    const int notes[] = {60, 64, 67, 72, 76};
    for (int i = 0; i < 5; ++i)
      b.tone(i * L / 7, L / 3, midiHz(notes[i]), midiHz(notes[i]), 2, 0.5f, 0.004, L / 5);
  } else if (has(n, "pick") || has(n, "coin") || has(n, "gold") || has(n, "get")) {
    b.tone(0, 0.08, midiHz(83), midiHz(83), 1, 0.4f, 0.002, 0.05);
    b.tone(0.07, std::max(0.1, L - 0.07), midiHz(88), midiHz(88), 1, 0.4f, 0.002, L / 3);
  } else if (has(n, "chat") || has(n, "pop") || has(n, "message")) {
    b.tone(0, std::min(L, 0.12), 500, 900, 0, 0.8f, 0.002, 0.04);
  } else if (has(n, "key")) {
    for (int i = 0; i < 3; ++i)
      b.tone(i * 0.05, L - i * 0.05, midiHz(91 + i * 4), midiHz(91 + i * 4), 0, 0.4f, 0.002, L / 4);
  } else if (has(n, "explo") || has(n, "bomb") || has(n, "boom")) {
    b.noise(0, L, 1.0f, 0.003, L / 4, 0.08f, h);
    b.tone(0, L, 90, 40, 0, 0.6f, 0.003, L / 4);
  } else if (has(n, "hit") || has(n, "damage") || has(n, "hurt") || has(n, "attack")) {
    b.tone(0, L, 180, 70, 3, 0.6f, 0.002, L / 5);
    b.noise(0, L / 2, 0.5f, 0.001, L / 8, 0.25f, h);
  } else if (has(n, "jump") || has(n, "dash") || has(n, "fly")) {
    b.tone(0, L, 300, 900, 2, 0.6f, 0.005, L / 2);
  } else if (has(n, "alert") || has(n, "count") || has(n, "beep") || has(n, "start")) {
    b.tone(0, std::min(L, 0.25), 880, 880, 1, 0.4f, 0.003, 0.12);
  } else if (has(n, "gate") || has(n, "tunnel") || has(n, "open")) {
    b.tone(0, L, midiHz(76), midiHz(76), 0, 0.5f, 0.003, L / 3);
    // With the shortest clip, 0.05 s, the duration here is negative; the end then lies before the
    // start and tone() adds nothing.
    b.tone(0.06, L - 0.06, midiHz(83), midiHz(83), 0, 0.4f, 0.003, L / 3);
  } else if (has(n, "step") || has(n, "foot") || has(n, "walk")) {
    // A soft footfall: a dull knock and a little grit.
    b.tone(0, std::min(L, 0.12), 140, 70, 0, 0.6f, 0.002, 0.03);
    b.noise(0, std::min(L, 0.08), 0.25f, 0.001, 0.02, 0.2f, h);
  } else if (has(n, "slide") || has(n, "rotate") || has(n, "grind")) {
    // Stone sliding on stone.
    b.noise(0, L, 0.7f, 0.04, L * 0.6, 0.05f, h);
    b.tone(0, L, 70, 60, 3, 0.3f, 0.04, L * 0.6);
  } else if (has(n, "fire") || has(n, "burn")) {
    b.noise(0, L, 0.7f, 0.05, L / 2, 0.2f, h);
  } else if (has(n, "electric") || has(n, "spark") || has(n, "zap")) {
    b.tone(0, L, 120, 110, 3, 0.5f, 0.002, L / 3);
    b.noise(0, L, 0.4f, 0.002, L / 3, 0.9f, h);
  } else {
    // A name of its own: two notes picked from the name.
    double a = midiHz(64 + h % 20), c = midiHz(64 + (h >> 8) % 20);
    // Notes fall between 64 and 83 and waves between 0 and 2, taken from different bits of the
    // hash. The second note enters at L / 3 while the first still sounds until L / 2.
    b.tone(0, L / 2, a, a, static_cast<int>(h >> 16) % 3, 0.5f, 0.003, L / 5);
    b.tone(L / 3, L * 2 / 3, c, c, static_cast<int>(h >> 18) % 3, 0.5f, 0.003, L / 4);
  }
}

// ---- music ----
// A loop of whole bars: drums, bass, chords and a lead that the name's hash
// varies; the number in the name (depth in the maze) raises the tempo.
void music(Buffer& b, const std::string& n, uint32_t h) {
  int depth = 0;
  // The last digit found wins, so depth stays within 0 to 9.
  for (char c : n)
    if (c >= '0' && c <= '9') depth = c - '0';
  bool menu = has(n, "menu") || has(n, "lobby");
  bool end = has(n, "end") || has(n, "finish");
  double bpm = menu ? 96 : end ? 110 : 118 + depth * 8;
  double beat = 60.0 / bpm, bar = beat * 4;
  // For example, depth 3 asks for 142 bpm, a bar of 1.69 s. A 16 s buffer holds 9.47 of those,
  // rounded to 9, so the bar becomes 1.78 s and the real tempo 135 bpm.
  int bars = std::max(2, static_cast<int>(std::round(b.length() / bar)));
  // Fit the tempo so that the bars fill the buffer exactly: the loop joins up.
  bar = b.length() / bars;
  beat = bar / 4;
  int root = 57 + static_cast<int>(h % 5);                                               // A3 .. C#4
  static const int majorProg[4][3] = {{0, 4, 7}, {-5, -1, 2}, {-3, 0, 4}, {-7, -3, 0}};  // I V vi IV
  static const int minorProg[4][3] = {{0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}, {-5, -2, 2}};   // i VI VII v
  bool minor = !menu && !end && depth >= 3;
  const int(*prog)[3] = minor ? minorProg : majorProg;
  static const int scaleMajor[] = {0, 2, 4, 7, 9, 12, 14, 16};
  static const int scaleMinor[] = {0, 3, 5, 7, 10, 12, 15, 17};
  const int* scale = minor ? scaleMinor : scaleMajor;
  Noise pick(h);
  for (int k = 0; k < bars; ++k) {
    double t0 = k * bar;
    const int* chord = prog[k % 4];
    // Bass on every beat.
    for (int q = 0; q < 4; ++q) {
      // The bass sits an octave below the root, and odd beats add a fifth. Root 57 on the first
      // chord alternates between notes 45 and 52.
      double hz = midiHz(root - 12 + chord[0] + (q % 2 ? 7 : 0));
      b.tone(t0 + q * beat, beat * 0.9, hz, hz, 2, 0.35f, 0.005, beat * 0.6);
    }
    // Chord pad, or arpeggio when the music is faster.
    if (menu) {
      for (int v = 0; v < 3; ++v) {
        double hz = midiHz(root + chord[v]);
        b.tone(t0, bar, hz, hz, 0, 0.12f, 0.08, bar);
      }
    } else {
      for (int e = 0; e < 8; ++e) {
        // Steps through the chord notes, an octave higher in the second half of the bar: {0, 4, 7}
        // gives 0, 4, 7, 0, 16, 19, 12, 16.
        double hz = midiHz(root + 12 + chord[e % 3] + (e >= 4 ? 12 : 0));
        b.tone(t0 + e * beat / 2, beat / 2 * 0.9, hz, hz, 1, 0.07f, 0.003, beat * 0.3);
      }
    }
    // Lead: a phrase of eighth notes drawn from the scale, repeated every two bars.
    Noise phrase(h + static_cast<uint32_t>(k % 2) * 7919u);
    for (int e = 0; e < 8; ++e) {
      float r = phrase.next();
      if (r < -0.3f) continue;  // a rest
      // Rests have already taken the values below -0.3, so r maps to steps 2 to 7: -0.3 gives 2
      // and 1 gives 7. Moving the rest threshold therefore also changes which scale notes can
      // occur.
      int step = static_cast<int>((r + 1) * 3.99f);
      double hz = midiHz(root + 12 + scale[std::clamp(step, 0, 7)]);
      b.tone(t0 + e * beat / 2, beat / 2 * 0.95, hz, hz, end ? 1 : 2, 0.16f, 0.01, beat * 0.5);
    }
    // Drums.
    if (!menu || k % 2 == 1) {
      for (int q = 0; q < 4; ++q) {
        // Kick on even beats, snare on odd ones, and a hat halfway through each beat.
        double tb = t0 + q * beat;
        if (q % 2 == 0)
          b.tone(tb, 0.15, 150, 45, 0, 0.7f, 0.001, 0.06);  // kick
        else
          b.noise(tb, 0.12, 0.4f, 0.001, 0.05, 0.6f, h + k * 4 + q);               // snare
        b.noise(tb + beat / 2, 0.04, 0.15f, 0.0005, 0.012, 0.95f, h + k * 8 + q);  // hat
      }
    }
  }
  (void)pick;
}

}  // namespace

// This test also decides how long a clip may be and whether ClipLibrary builds it in the
// background, so a new word here changes all three.
bool isMusicName(std::string_view name) {
  std::string n = lower(name);
  return has(n, "music") || has(n, "bgm") || has(n, "theme") || has(n, "song");
}

// The result depends only on the lower-cased name, the length and the rate, and touches no shared
// state, which lets it run on a worker thread.
ClipPcm synthesizeClip(std::string_view name, float length, int rate) {
  std::string n = lower(name);
  uint32_t h = nameHash(n);
  ClipPcm out;
  out.music = isMusicName(n);
  // Must come before the clamp, which does not replace a NaN. An infinite or NaN length becomes
  // 0.5 s, which the music range then raises to 8 s.
  if (!std::isfinite(length)) length = 0.5f;
  double seconds = out.music ? std::clamp(static_cast<double>(length), 8.0, 32.0)
                             : std::clamp(static_cast<double>(length), 0.05, 6.0);
  Buffer b(seconds, rate);
  if (out.music) {
    music(b, n, h);
    b.normalize(0.7f);
  } else {
    effect(b, n, h);
    b.normalize(0.8f);
  }
  out.samples = std::move(b.s);
  return out;
}

ClipLibrary::~ClipLibrary() {
  finishPending();
}

void ClipLibrary::finishPending() {
  // get() on the future waits for its worker, so this blocks until all background clips are
  // finished.
  for (auto& [name, f] : pending_) clips_[name] = f.get();
  pending_.clear();
}

// The cache key is the name alone, so the length of the first request fixes the clip for later
// ones. Effects are built on the spot; music returns null until its worker is done, and the caller
// is expected to ask again.
std::shared_ptr<const ClipPcm> ClipLibrary::get(std::string_view name, float length) {
  std::string key(name);
  auto it = clips_.find(key);
  if (it != clips_.end()) return it->second;
  if (!isMusicName(name)) {
    auto pcm = std::make_shared<const ClipPcm>(synthesizeClip(name, length));
    clips_.emplace(key, pcm);
    return pcm;
  }
  auto p = pending_.find(key);
  if (p == pending_.end()) {
    // The lambda copies key and length because the caller's string_view may be gone before the
    // worker reads it. The future has to be stored: destroying one from std::async waits for the
    // task.
    pending_.emplace(key, std::async(std::launch::async, [key, length] {
                       return std::make_shared<const ClipPcm>(synthesizeClip(key, length));
                     }));
    return nullptr;
  }
  // A zero wait only polls, so the frame does not stall on a song in progress.
  if (p->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  // A future yields its value once, hence the entry moves from pending_ to clips_ right after.
  auto pcm = p->second.get();
  pending_.erase(p);
  clips_.emplace(key, pcm);
  return pcm;
}

// ---- mixer ----

void Mixer::update(std::vector<VoiceState> voices, float listenerVolume) {
  // The list replaces any earlier one that mix() has not picked up, so it must name every voice
  // that should sound, not just new ones.
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ = std::move(voices);
  pendingMaster_ = std::clamp(std::isfinite(listenerVolume) ? listenerVolume : 0.0f, 0.0f, 1.0f);
  hasPending_ = true;
}

size_t Mixer::activeVoices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return playing_.size();
}

void Mixer::mix(float* out, int frames) {
  std::fill(out, out + frames * 2, 0.0f);
  std::lock_guard<std::mutex> lock(mutex_);
  if (hasPending_) {
    hasPending_ = false;
    masterTarget_ = pendingMaster_;
    // All voices are marked as ending, then those named in the new list are unmarked. What remains
    // marked fades out, and a voice that returns in time resumes from its current gain.
    for (auto& p : playing_) p.ending = true;
    for (auto& v : pending_) {
      if (!v.pcm || v.pcm->samples.empty()) continue;
      auto it = std::find_if(playing_.begin(), playing_.end(),
                             [&](const Playing& p) { return p.state.key == v.key; });
      float vol = std::clamp(std::isfinite(v.volume) ? v.volume : 0.0f, 0.0f, 1.0f);
      if (it != playing_.end()) {
        it->ending = false;
        it->target = vol;
        it->state.loop = v.loop;
        continue;
      }
      Playing p;
      double len = static_cast<double>(v.pcm->samples.size());
      // A voice joins at its source's current position. At an offset of 2 s, a looped 1.5 s clip
      // starts at 0.5 s, while an unlooped one is already over and is skipped.
      p.cursor = std::max(0.0, v.offset) * rate_;
      if (v.loop)
        p.cursor = std::fmod(p.cursor, len);
      else if (p.cursor >= len)
        continue;
      // v is emptied by this move, so its offset, loop and volume are read beforehand. The shared
      // pointer it carries keeps the samples alive while they play.
      p.state = std::move(v);
      p.target = vol;
      p.gain = 0;
      playing_.push_back(std::move(p));
    }
  }
  const float step = 1.0f / 256;  // ramps take a little over 5 ms
  for (auto& p : playing_) {
    const auto& s = p.state.pcm->samples;
    size_t n = s.size();
    auto pos = static_cast<size_t>(p.cursor);
    // Volume changes, starts and stops all run through this one target. Gain moves by at most one
    // step per frame, which avoids clicks; from 0 to 0.5 takes 128 frames.
    float target = p.ending ? 0.0f : p.target;
    for (int f = 0; f < frames; ++f) {
      if (pos >= n) {
        if (!p.state.loop) break;
        pos = 0;
      }
      if (p.gain < target)
        p.gain = std::min(target, p.gain + step);
      else if (p.gain > target)
        p.gain = std::max(target, p.gain - step);
      float v = s[pos++] * p.gain;
      out[f * 2] += v;
      out[f * 2 + 1] += v;
    }
    p.cursor = static_cast<double>(pos);
  }
  playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                [](const Playing& p) {
                                  bool done = !p.state.loop && p.cursor >= p.state.pcm->samples.size();
                                  // An ending voice stays in the list until its gain reaches zero,
                                  // or the fade would be cut off.
                                  return done || (p.ending && p.gain <= 0.0f);
                                }),
                 playing_.end());
  // Listener volume and a soft limit on the sum.
  for (int f = 0; f < frames * 2; ++f) {
    // f / 2 turns the interleaved index into a frame number, so left and right get the same gain
    // while the master volume slides across the block.
    float t = static_cast<float>(f / 2) / frames;
    float m = master_ + (masterTarget_ - master_) * t;
    float v = out[f] * m;
    // Louder sums are pressed down more: 0.5 leaves as about 0.43 and 1 as about 0.77.
    out[f] = v / (1.0f + std::fabs(v) * 0.3f);
  }
  master_ = masterTarget_;
}

void collectVoices(const std::vector<eng::AudioSource*>& sources, ClipLibrary& clips,
                   std::vector<VoiceState>& out) {
  out.clear();
  for (eng::AudioSource* a : sources) {
    if (!a || !a->clip || !a->isPlaying()) continue;
    VoiceState v;
    // The play count is part of the key, so restarting a source gives a new voice that starts at
    // its own offset while the old one fades out.
    v.key = reinterpret_cast<uintptr_t>(a) * 1000003ull ^ (static_cast<uint64_t>(a->playCount()) << 40) ^
            reinterpret_cast<uintptr_t>(a->clip);
    v.pcm = clips.get(a->clip->name, a->clip->length);
    if (!v.pcm) continue;  // still being made
    // Music that took a while to build enters at the source's present time, not at its beginning.
    v.offset = a->playTime();
    v.volume = a->volume;
    v.loop = a->loop;
    out.push_back(std::move(v));
  }
}

// ---- device ----

namespace {
void audioCallback(void* user, Uint8* stream, int len) {
  auto* mixer = static_cast<Mixer*>(user);
  // len is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
  mixer->mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * 2));
}
}  // namespace

AudioDevice::~AudioDevice() {
  close();
}

bool AudioDevice::open(Mixer& mixer) {
  close();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    eng::logWarning(eng::cat("sound: no audio (", SDL_GetError(), "); the game runs silent"));
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = audioCallback;
  want.userdata = &mixer;
  // The final 0 allows no changes to the format, so SDL converts for the hardware and the callback
  // can rely on stereo floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    eng::logWarning(eng::cat("sound: no audio device (", SDL_GetError(), "); the game runs silent"));
    return false;
  }
  mixer_ = &mixer;
  // SDL opens devices paused; the callback gets going only with this call.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::close() {
  if (device_) {
    // Once this returns SDL no longer runs the callback, so the mixer may be destroyed afterwards.
    // Zeroing the id makes a second close() harmless.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  mixer_ = nullptr;
}

}  // namespace client
