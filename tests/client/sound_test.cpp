// Synthesised clips and the mixer, without an audio device.
#include <gtest/gtest.h>

#include <cmath>

#include "app/client/sound.h"
#include "platform/engine/engine.h"

namespace {

// Gives the largest absolute sample in the half-open range from `from` to `to`. The end is clamped
// to the vector's size, so the default SIZE_MAX means the whole rest, and an empty range gives 0.
float peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float m = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) m = std::max(m, std::fabs(s[i]));
  return m;
}

TEST(Synth, EveryClipNameGivesItsOwnAudibleSoundOfItsLength) {
  const char* names[] = {"Button",     "Button2",   "SkillButton",      "Pick",        "Chat",
                         "Grade",      "GradeFail", "GradeSuccess",     "LevelUp",     "Alert",
                         "CountTick",  "Coin",      "Footstep",         "PlayerHit",   "PlayerDie",
                         "KeyBoxOpen", "KeyPick",   "RotateBlockSlide", "SomethingNew"};
  std::vector<std::vector<float>> made;
  for (const char* n : names) {
    // A request for 0.4 s must give the length exactly: at 48000 samples a second that is 19200
    // samples.
    client::ClipPcm pcm = client::synthesizeClip(n, 0.4f);
    EXPECT_FALSE(pcm.music) << n;
    EXPECT_EQ(pcm.samples.size(), static_cast<size_t>(0.4 * client::kSampleRate)) << n;
    // The lower bound catches a clip that is silent or barely audible, the upper one a clip that
    // goes past full scale.
    EXPECT_GT(peak(pcm.samples), 0.3f) << n;
    EXPECT_LE(peak(pcm.samples), 1.0f) << n;
    made.push_back(pcm.samples);
  }
  // The indices follow the order of `names`: 0 and 1 are Button and Button2, two names that differ
  // by one character, and 3 is Pick.
  EXPECT_NE(made[0], made[1]);
  EXPECT_EQ(client::synthesizeClip("Pick", 0.4f).samples, made[3]) << "the same name makes the same sound";
}

TEST(Synth, MusicLoopsAreLongAndJoinUp) {
  client::ClipPcm m = client::synthesizeClip("Music2", 32.0f);
  EXPECT_TRUE(m.music);
  EXPECT_EQ(m.samples.size(), static_cast<size_t>(32 * client::kSampleRate));
  // Sound in every second of it.
  for (int s = 0; s < 32; ++s)
    EXPECT_GT(peak(m.samples, s * client::kSampleRate, (s + 1) * client::kSampleRate), 0.05f)
        << "second " << s;
  // The loop point does not click: the last and first samples are both quiet.
  EXPECT_LT(std::fabs(m.samples.back() - m.samples.front()), 0.2f);
  EXPECT_NE(client::synthesizeClip("MusicMenu", 32.0f).samples, m.samples);
}

// A clip with the constant level 0.5. What the mixer puts out then depends on its gain alone, so a
// ramp or a cut shows directly in single output samples.
std::shared_ptr<const client::ClipPcm> tone(float seconds) {
  auto pcm = std::make_shared<client::ClipPcm>();
  pcm->samples.assign(static_cast<size_t>(seconds * client::kSampleRate), 0.5f);
  return pcm;
}

TEST(Mixer, ListenerVolumeScalesEverythingAndZeroSilences) {
  client::Mixer mixer;
  std::vector<float> out(2 * 2048);
  mixer.update({{1, tone(1), 0, 1.0f, true}}, 1.0f);
  // mix overwrites the buffer, so `peak` sees the second block only. The first one leaves the gain
  // time to reach its new value, which matters most below, where the result must be exactly 0.
  mixer.mix(out.data(), 2048);
  mixer.mix(out.data(), 2048);
  float loud = peak(out);
  EXPECT_GT(loud, 0.3f);
  // The voice keeps key 1, so this changes the volume of a sound that is already playing rather
  // than starting another.
  mixer.update({{1, tone(1), 0, 1.0f, true}}, 0.0f);
  mixer.mix(out.data(), 2048);
  mixer.mix(out.data(), 2048);
  EXPECT_EQ(peak(out), 0.0f);
}

TEST(Mixer, SoundThatStopsFadesOutInsteadOfClicking) {
  client::Mixer mixer;
  std::vector<float> out(2 * 1024);
  mixer.update({{7, tone(2), 0, 1.0f, false}}, 1.0f);
  mixer.mix(out.data(), 1024);
  mixer.mix(out.data(), 1024);
  // The buffer holds two interleaved channels, so frame n starts at index 2 * n. This is the first
  // channel of the last frame in the block.
  float playing = out[2 * 1023];
  EXPECT_GT(playing, 0.2f);
  // A voice missing from the list is not dropped on the spot. The mixer plays it for one more
  // block while ramping it down, and after that block it no longer counts as active.
  mixer.update({}, 1.0f);  // the source stopped
  mixer.mix(out.data(), 1024);
  EXPECT_GT(out[0], 0.0f) << "it does not cut off at once";
  EXPECT_LT(out[2 * 1023], 1e-6f) << "it is silent by the end of the block";
  EXPECT_EQ(mixer.activeVoices(), 0u);
}

TEST(Mixer, OneShotEndsAtItsLastSampleAndIsNotRestarted) {
  client::Mixer mixer;
  std::vector<float> out(2 * 4800);
  auto clip = tone(0.05f);  // 2400 samples
  mixer.update({{3, clip, 0, 1.0f, false}}, 1.0f);
  mixer.mix(out.data(), 4800);
  // The 2400-sample clip ends inside this block of 4800 frames: frame 2000 is still sound, and
  // frame 3000 must be exact silence.
  EXPECT_GT(std::fabs(out[2 * 2000]), 0.1f);
  EXPECT_EQ(out[2 * 3000], 0.0f);
  EXPECT_EQ(mixer.activeVoices(), 0u);
  // The scene still says it plays (the frame clock lags the mixer): an ended
  // one-shot is not begun again from the start.
  mixer.update({{3, clip, 0.06, 1.0f, false}}, 1.0f);
  // The offset of 0.06 s lies past the clip's 0.05 s, and key 3 is the one that has already ended,
  // so the voice has nothing left to play.
  mixer.mix(out.data(), 4800);
  EXPECT_EQ(peak(out), 0.0f);
}

}  // namespace

namespace {

TEST(ClipLibrary, MusicIsMadeAwayFromTheFrameAndEffectsAtOnce) {
  client::ClipLibrary lib;
  EXPECT_NE(lib.get("Button", 0.15f), nullptr);
  // A null result means "not yet", so a caller has to ask again later. finishPending waits for the
  // outstanding clips, which spares the test from polling.
  EXPECT_EQ(lib.get("Music1", 32.0f), nullptr) << "music is still being made";
  lib.finishPending();
  auto m = lib.get("Music1", 32.0f);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->music);
  // The pointers are compared, not the samples: the library hands out the clip it has kept.
  EXPECT_EQ(lib.get("Music1", 32.0f), m) << "made once";
}

TEST(Voices, PlayingSourcesOfTheSceneBecomeVoicesWithTheirVolume) {
  eng::AudioClips::add("Pick", 1.0f);
  eng::World world(eng::WorldConfig{"voices", 0.02f, 1.0f / 3, 5, false});
  eng::World::Scope scope(world);
  auto* o = world.createObject("Sound");
  auto* playing = o->addComponent<eng::AudioSource>();
  playing->clip = eng::AudioClips::find("Pick");
  playing->volume = 0.25f;
  playing->play();
  // This source has a clip but was never played, so it must not become a voice.
  auto* idle = o->addComponent<eng::AudioSource>();
  idle->clip = eng::AudioClips::find("Pick");
  client::ClipLibrary lib;
  std::vector<client::VoiceState> voices;
  client::collectVoices({playing, idle}, lib, voices);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_FLOAT_EQ(voices[0].volume, 0.25f);
  uint64_t key = voices[0].key;
  world.frame(0.5f);
  // The same vector is passed again and still holds one entry, so collectVoices replaces its
  // contents instead of appending.
  client::collectVoices({playing, idle}, lib, voices);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].key, key) << "the same sound keeps its key";
  EXPECT_NEAR(voices[0].offset, 0.5, 1e-6);
  playing->play();  // started again: a new sound
  client::collectVoices({playing, idle}, lib, voices);
  EXPECT_NE(voices[0].key, key);
  // The clip lasts 1 s and the second play began just before this frame, so 1.5 s takes it past
  // its end.
  world.frame(1.5f);
  client::collectVoices({playing, idle}, lib, voices);
  EXPECT_TRUE(voices.empty()) << "a one-shot is over after its clip's length";
}

}  // namespace
