// A headless client for the game core's tests: one world on a 0.02 s fixed
// step, an in-memory store with fixed secure-store keys, an offline-capable
// multiplayer client, and the log kept for checks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/SoundManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "platform/ui/ui.h"
#include "tests/support/game_fixture.h"

namespace coretest {

using gamefixture::kStep;

class CoreTest : public gamefixture::OfflineClient {
 protected:
  CoreTest() : OfflineClient("core", 7, "CoreTestKeyTextA", "core-test-iv-16b") {}

  eng::GameObject* object(const char* name, eng::GameObject* parent = nullptr) {
    return world.createObject(name, parent ? &parent->transform() : nullptr);
  }
  // A label object under the UI root (made on first use).
  ui::Label* label(const char* name) {
    if (!uiRoot) {
      uiRoot = object("UI");
      uiRoot->addComponent<ui::Root>();
    }
    return object(name, uiRoot)->addComponent<ui::Label>();
  }
  SoundManager* soundManager() {
    if (!sound) {
      auto* o = object("SoundManager");
      o->addComponent<eng::AudioSource>();
      sound = o->addComponent<SoundManager>();
    }
    return sound;
  }
  LangManager* langManager() {
    if (!lang) lang = object("LangManager")->addComponent<LangManager>();
    return lang;
  }

  eng::GameObject* uiRoot = nullptr;
  SoundManager* sound = nullptr;
  LangManager* lang = nullptr;
};

// Clips of the tests: names with lengths, registered once.
inline const eng::AudioClip* testClip(const char* name, float length = 0.5f) {
  if (!eng::AudioClips::find(name)) eng::AudioClips::add(name, length);
  return eng::AudioClips::find(name);
}

}  // namespace coretest
