#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "platform/store/prefs_file.h"
#include "store_fixture.h"

namespace {

using store::Prefs;
using storetest::StoreTest;

TEST_F(StoreTest, PlainEntriesAreTypedAndKeepTheirDefaults) {
  EXPECT_EQ(Prefs::getInt("LangType", -1), -1);
  EXPECT_FLOAT_EQ(Prefs::getFloat("MusicVolume", 0.43f), 0.43f);
  EXPECT_EQ(Prefs::getString("Channel", "none"), "none");
  Prefs::setInt("LangType", 2);
  Prefs::setFloat("SoundVolume", 0.25f);
  Prefs::setString("Channel", "room");
  EXPECT_EQ(Prefs::getInt("LangType"), 2);
  EXPECT_EQ(Prefs::getFloat("LangType", 9.0f), 9.0f);  // an int entry is not a float
  EXPECT_EQ(Prefs::getString("SoundVolume", "x"), "x");
  EXPECT_TRUE(Prefs::hasKey("Channel"));
  Prefs::setInt("Channel", 4);  // a new type replaces the entry
  EXPECT_EQ(Prefs::getString("Channel", "none"), "none");
  EXPECT_EQ(Prefs::getInt("Channel"), 4);
  Prefs::deleteKey("Channel");
  EXPECT_FALSE(Prefs::hasKey("Channel"));
}

TEST_F(StoreTest, SavedEntriesComeBackExactlyInTheNextRun) {
  Prefs::setInt("ServerSelect", -7);
  Prefs::setInt("big", std::numeric_limits<int>::min());
  Prefs::setFloat("MusicVolume", 0.43f);
  Prefs::setFloat("tiny", 1e-30f);
  Prefs::setString("Channel", "chan \"quoted\" \\ 한글");
  ASSERT_TRUE(Prefs::save());
  store::OpenReport report;
  auto next = reopen(&report);
  EXPECT_TRUE(report.ok);
  EXPECT_TRUE(report.loaded);
  eng::World::Scope s(*next);
  EXPECT_EQ(Prefs::getInt("ServerSelect"), -7);
  EXPECT_EQ(Prefs::getInt("big"), std::numeric_limits<int>::min());
  EXPECT_EQ(Prefs::getFloat("MusicVolume"), 0.43f);
  EXPECT_EQ(Prefs::getFloat("tiny"), 1e-30f);
  EXPECT_EQ(Prefs::getString("Channel"), "chan \"quoted\" \\ 한글");
  // Nothing is left beside the file.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) ++files, (void)e;
  EXPECT_EQ(files, 1);
}

TEST_F(StoreTest, EachWorldHasItsOwnStore) {
  Prefs::setInt("LangType", 1);
  eng::World other(eng::WorldConfig{"other", 0.02f, 1.0f / 3, 1, false});
  auto otherDir = storetest::freshDir();
  store::open(other, otherDir);
  {
    eng::World::Scope s(other);
    EXPECT_FALSE(Prefs::hasKey("LangType"));
    Prefs::setInt("LangType", 3);
    EXPECT_TRUE(Prefs::save());
  }
  EXPECT_EQ(Prefs::getInt("LangType"), 1);
  std::filesystem::remove_all(otherDir);
}

TEST_F(StoreTest, NonFiniteFloatsAreRefusedSoTheFileStaysReadable) {
  Prefs::setFloat("SoundVolume", 0.5f);
  Prefs::setFloat("SoundVolume", std::numeric_limits<float>::quiet_NaN());
  Prefs::setFloat("x", std::numeric_limits<float>::infinity());
  EXPECT_EQ(Prefs::getFloat("SoundVolume"), 0.5f);
  EXPECT_FALSE(Prefs::hasKey("x"));
  EXPECT_EQ(logged.size(), 2u);
}

// The child process dies between writing the temporary file and the rename,
// as a crash or power loss would; the old file must still read whole.
TEST_F(StoreTest, ASaveInterruptedBeforeTheRenameLeavesTheOldFileReadable) {
  Prefs::setString("Channel", "old");
  ASSERT_TRUE(Prefs::save());
  std::string before = storetest::readFile(dir / store::kFileName);
  EXPECT_EXIT(
      {
        store::testing::setBeforeRenameHook([](const std::filesystem::path&) { ::_exit(3); });
        Prefs::setString("Channel", "new");
        Prefs::setInt("LangType", 4);
        Prefs::save();
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(storetest::readFile(dir / store::kFileName), before);
  store::OpenReport report;
  auto next = reopen(&report);
  EXPECT_TRUE(report.loaded);
  EXPECT_TRUE(report.movedAside.empty());
  eng::World::Scope s(*next);
  EXPECT_EQ(Prefs::getString("Channel"), "old");
  EXPECT_FALSE(Prefs::hasKey("LangType"));
}

TEST_F(StoreTest, ADamagedFileIsKeptAsideAndReported) {
  const std::string damaged[] = {
      "{\"format\":\"mazerace-prefs\",\"version\":1,\"entries\":{\"a\":{\"int\":1}",  // cut short
      "",
      std::string("\x00\x01garbage", 9),
      "{\"format\":\"mazerace-prefs\",\"version\":1,\"entries\":{\"a\":{\"int\":\"1\"}}}",
      "{\"format\":\"mazerace-prefs\",\"version\":1,\"entries\":{\"a\":{\"int\":4294967296}}}",
      "{\"format\":\"mazerace-prefs\",\"version\":2,\"entries\":{}}",
      "[1,2,3]",
  };
  for (const auto& text : damaged) {
    SCOPED_TRACE(text);
    for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    storetest::writeFile(dir / store::kFileName, text);
    logged.clear();
    store::OpenReport report = store::open(world, dir);
    EXPECT_TRUE(report.ok);
    EXPECT_FALSE(report.loaded);
    ASSERT_FALSE(report.movedAside.empty());
    EXPECT_EQ(storetest::readFile(report.movedAside), text);
    EXPECT_FALSE(std::filesystem::exists(dir / store::kFileName));
    EXPECT_EQ(logged.size(), 1u);
    // The store starts empty and saves a fresh file; the damaged one stays.
    Prefs::setInt("LangType", 1);
    EXPECT_TRUE(Prefs::save());
    EXPECT_TRUE(std::filesystem::exists(report.movedAside));
  }
}

TEST_F(StoreTest, AFileThatCannotBeReadIsNeverOverwritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  storetest::writeFile(dir / store::kFileName,
                       "{\"format\":\"mazerace-prefs\",\"version\":1,\"entries\":{}}");
  std::filesystem::permissions(dir / store::kFileName, std::filesystem::perms::none);
  store::OpenReport report = store::open(world, dir);
  EXPECT_FALSE(report.ok);
  Prefs::setInt("LangType", 1);
  EXPECT_FALSE(Prefs::save());
  std::filesystem::permissions(dir / store::kFileName, std::filesystem::perms::owner_all);
}

TEST_F(StoreTest, ADirectoryInPlaceOfTheFileMakesTheStoreReadOnly) {
  std::filesystem::create_directory(dir / store::kFileName);
  store::OpenReport report = store::open(world, dir);
  EXPECT_FALSE(report.ok);
  Prefs::setInt("LangType", 1);
  EXPECT_FALSE(Prefs::save());
  EXPECT_TRUE(std::filesystem::is_directory(dir / store::kFileName));
}

TEST(StoreOpening, AnUnopenedStoreWorksInMemoryButReportsThatItSavesNothing) {
  eng::World w(eng::WorldConfig{"bare", 0.02f, 1.0f / 3, 1, false});
  int warnings = 0;
  w.setLogSink([&](eng::LogLevel l, std::string_view) { warnings += l == eng::LogLevel::Warning; });
  eng::World::Scope s(w);
  Prefs::setInt("LangType", 2);
  EXPECT_EQ(Prefs::getInt("LangType"), 2);
  EXPECT_FALSE(Prefs::save());
  EXPECT_FALSE(Prefs::save());
  EXPECT_EQ(warnings, 1);
  store::openInMemory(w);
  EXPECT_FALSE(Prefs::hasKey("LangType"));
  EXPECT_TRUE(Prefs::save());
}

TEST(StoreOpening, TheDataDirectoryFollowsTheSettingThenXdg) {
  settings::set("store.dataDir", "");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  std::string saved = oldXdg ? oldXdg : "";
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_DATA_HOME", "/var/lib/somewhere", 1);
  EXPECT_EQ(store::dataDir(), std::filesystem::path("/var/lib/somewhere/mazerace"));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);  // the XDG rules take absolute paths only
  ::setenv("HOME", "/home/player", 1);
  EXPECT_EQ(store::dataDir(), std::filesystem::path("/home/player/.local/share/mazerace"));
  settings::set("store.dataDir", "/srv/clients/c1");
  EXPECT_EQ(store::dataDir(), std::filesystem::path("/srv/clients/c1"));
  settings::set("store.dataDir", "");
  ::setenv("HOME", home.c_str(), 1);
  if (oldXdg)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
