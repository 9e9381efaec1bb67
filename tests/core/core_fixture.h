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

namespace coretest {

inline constexpr float kStep = 0.02f;

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.setLogSink([this](eng::LogLevel l, std::string_view m) {
      if (l >= eng::LogLevel::Warning) logged.emplace_back(m);
      if (l == eng::LogLevel::Error) errors.emplace_back(m);
    });
    ASSERT_TRUE(store::secure::testing::useKeys("CoreTestKeyTextA", "core-test-iv-16b"));
    store::openInMemory(world);
    net::configure(world, net::ClientConfig{});
  }
  void TearDown() override { store::secure::testing::clear(); }

  // One frame of one fixed step.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  void runSeconds(float s) { step(static_cast<int>(s / kStep + 0.5f)); }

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

  eng::World world{eng::WorldConfig{"core", kStep, 1.0f / 3, 7, false}};
  eng::World::Scope scope{world};
  std::vector<std::string> logged;  // warnings and errors
  std::vector<std::string> errors;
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
