/*
 * Follows the stored-key names from their placeholders through a login, with two worlds side by
 * side. The names share one prefix: "?1Gold" before login becomes "P12345Gold" once LoadPrefsImsi
 * is given "P12345". They are looked up in the current world, so a World::Scope must be open
 * before they are read.
 */
#include <gtest/gtest.h>

#include "core/PrefsManager.h"
#include "platform/engine/engine.h"

namespace {

TEST(PrefsManagerKeys, BeforeLoginTheKeysAreThePlaceholdersAndLoginSetsThemPerWorld) {
  eng::World a(eng::WorldConfig{"a", 0.02f, 1.0f / 3, 1, false});
  eng::World b(eng::WorldConfig{"b", 0.02f, 1.0f / 3, 1, false});
  {
    eng::World::Scope s(a);
    EXPECT_EQ(*PrefsManager::PrefsKey, "?");
    EXPECT_EQ(*PrefsManager::PrefsGold, "?1Gold");
    EXPECT_EQ(*PrefsManager::PrefsLv, "?1Lv");
    EXPECT_EQ(*PrefsManager::Prefsex, "?1ex");
    EXPECT_EQ(*PrefsManager::PrefsCL, "?1CharacterList");
    // NickCount is joined to the bare prefix and so lacks the 1 that "?1Gold" carries.
    EXPECT_EQ(*PrefsManager::PrefsKey + "NickCount", "?NickCount");
    EXPECT_EQ(*PrefsManager::PlayerName, "X");
    EXPECT_FALSE(PrefsManager::PM);

    auto* pm = eng::createObject("PrefsManager")->addComponent<PrefsManager>();
    a.frame(1.0f / 60);
    EXPECT_EQ(PrefsManager::PM.get().get(), pm);
    pm->LoadPrefsAccount();  // keeps the names
    EXPECT_EQ(*PrefsManager::PrefsGold, "?1Gold");
    ASSERT_TRUE(pm->call("LoadPrefsImsi", std::string("P12345")));
    EXPECT_EQ(*PrefsManager::PrefsKey, "P12345");
    EXPECT_EQ(*PrefsManager::PrefsGold, "P12345Gold");
    EXPECT_EQ(*PrefsManager::PrefsLv, "P12345Lv");
    EXPECT_EQ(*PrefsManager::Prefsex, "P12345ex");
    EXPECT_EQ(*PrefsManager::PrefsCL, "P12345CharacterList");
    // Loading the account again after login must not bring the placeholders back.
    pm->LoadPrefsAccount();
    EXPECT_EQ(*PrefsManager::PrefsCL, "P12345CharacterList");
  }
  eng::World::Scope s(b);
  EXPECT_EQ(*PrefsManager::PrefsGold, "?1Gold");  // another client's player is untouched
  EXPECT_FALSE(PrefsManager::PM);
}

}  // namespace
