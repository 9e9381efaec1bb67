// Short sounds on a pool of audio sources that grows when every source is busy,
// the clips of the game, and the two volume settings ("SoundVolume" scales every
// sound through the listener, "MusicVolume" the music source alone).
#pragma once

#include "platform/engine/engine.h"

namespace ui {
class Slider;
}

class SoundManager : public eng::Component {
 public:
  static eng::WorldStatic<eng::Ref<SoundManager>> SM;

  // Music, played by the game manager on its own source.
  const eng::AudioClip* MusicMenu = nullptr;
  const eng::AudioClip* Music1 = nullptr;
  const eng::AudioClip* Music2 = nullptr;
  const eng::AudioClip* Music3 = nullptr;
  const eng::AudioClip* Music4 = nullptr;
  const eng::AudioClip* MusicEnd = nullptr;
  // Sounds.
  const eng::AudioClip* Level = nullptr;
  const eng::AudioClip* ButtonSound = nullptr;
  const eng::AudioClip* ButtonSound2 = nullptr;
  const eng::AudioClip* SkillButton = nullptr;
  const eng::AudioClip* Pick = nullptr;
  const eng::AudioClip* Chat = nullptr;
  const eng::AudioClip* Grade = nullptr;
  const eng::AudioClip* GradeFail = nullptr;
  const eng::AudioClip* GradeSucess = nullptr;
  // The music source as the volume setting sees it (the scene binds it to the
  // game manager's music source too).
  eng::Ref<eng::AudioSource> Music;

  void onStart() override;

  // Plays a clip once on the first idle source of this object, adding a source
  // when all are busy; the pool never shrinks.
  void PlayAudio(const eng::AudioClip* clip);

  void Levelup() { PlayAudio(Level); }
  void PickChar() { PlayAudio(Pick); }
  void ButtonAudio() { PlayAudio(ButtonSound); }
  void ButtonAudio2() { PlayAudio(ButtonSound2); }
  void ButtonSkill() { PlayAudio(SkillButton); }

  void setSoundVolume(float f);
  void setMusicVolume(float f);

  ENG_METHODS(SoundManager, ENG_METHOD(Levelup), ENG_METHOD(PickChar), ENG_METHOD(ButtonAudio),
              ENG_METHOD(ButtonAudio2), ENG_METHOD(ButtonSkill), ENG_METHOD(setSoundVolume),
              ENG_METHOD(setMusicVolume))

 private:
  static void PlayOn(eng::AudioSource& source, const eng::AudioClip* clip);
};

// A volume slider: shows the stored volume when created (it does not apply it;
// the game manager applies both stored volumes at start-up).
class UI_SoundSlider : public eng::Component {
 public:
  bool Music = false;
  eng::Ref<ui::Slider> US;
  void onCreate() override;
};

// The options popup: open and close, the chat list shown or hidden, logout.
class UI_OptionButton : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Pop;
  eng::Ref<eng::GameObject> ChatList;  // carries the chat's text list
  eng::Ref<eng::GameObject> ChatGrid;
  eng::Ref<eng::GameObject> OpenButton;

  void onStart() override;
  void Open();
  void Close();
  void COpen();
  void CClose();
  void Logout();

  ENG_METHODS(UI_OptionButton, ENG_METHOD(Open), ENG_METHOD(Close), ENG_METHOD(COpen), ENG_METHOD(CClose),
              ENG_METHOD(Logout))
};
