/*
 * Plays short clips on a growing pool of sources, stores the volume settings and runs the options
 * popup. Volume changes are stored and applied at once, to the listener for sounds and to the
 * music source for music. The popup restores its chat state at start and records each change to
 * it.
 */
#include "core/SoundManager.h"

#include <utility>

#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

eng::WorldStatic<eng::Ref<SoundManager>> SoundManager::SM;

void SoundManager::onStart() {
  SM = this;
}

void SoundManager::PlayAudio(const eng::AudioClip* clip) {
  for (auto* source : gameObject().getComponents<eng::AudioSource>()) {
    // Busy sources are passed over, so a new clip does not cut off one still playing.
    if (!source->isPlaying()) {
      PlayOn(*source, clip);
      return;
    }
  }
  PlayOn(*gameObject().addComponent<eng::AudioSource>(), clip);
}

void SoundManager::PlayOn(eng::AudioSource& source, const eng::AudioClip* clip) {
  source.playOnAwake = false;
  source.clip = clip;
  // Pooled sources are reused, so the settings are written again for every clip.
  source.volume = 1.0f;
  source.play();
}

void SoundManager::setSoundVolume(float f) {
  store::Prefs::setFloat("SoundVolume", f);
  store::Prefs::save();
  world().audio().listenerVolume = f;
}

void SoundManager::setMusicVolume(float f) {
  store::Prefs::setFloat("MusicVolume", f);
  store::Prefs::save();
  if (Music) Music->volume = f;
}

void UI_SoundSlider::onCreate() {
  if (!US) return;
  float v =
      Music ? store::Prefs::getFloat("MusicVolume", 0.43f) : store::Prefs::getFloat("SoundVolume", 1.0f);
  // Only show the value: the change handlers would store and apply it again.
  auto handlers = std::exchange(US->onChange, {});
  US->setValue(v);
  US->onChange = std::move(handlers);
}

void UI_OptionButton::onStart() {
  // Restores the chat state half a second after the start; with nothing stored the chat opens.
  invoke(store::Prefs::getInt("ChatOpen", 1) != 0 ? "COpen" : "CClose", 0.5f);
}

void UI_OptionButton::Open() {
  if (Pop) Pop->setActive(true);
}

void UI_OptionButton::Close() {
  if (Pop) Pop->setActive(false);
}

void UI_OptionButton::COpen() {
  if (ChatList) ChatList->setActive(true);
  if (ChatGrid) ChatGrid->setActive(true);
  if (OpenButton) OpenButton->setActive(false);
  store::Prefs::setInt("ChatOpen", 1);
}

void UI_OptionButton::CClose() {
  if (ChatList) {
    // Empties the text as well, so a reopened chat does not bring back the old lines.
    if (auto* list = ChatList->getComponent<ui::TextList>()) list->clear();
    ChatList->setActive(false);
  }
  if (ChatGrid) ChatGrid->setActive(false);
  if (OpenButton) OpenButton->setActive(true);
  store::Prefs::setInt("ChatOpen", 0);
}

void UI_OptionButton::Logout() {
  store::Prefs::setInt("LoginType", 0);
  // Saved before the boot scene loads, so the restart finds the new value.
  store::Prefs::save();
  eng::loadScene(0);
}
