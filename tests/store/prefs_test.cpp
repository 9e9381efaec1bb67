/*
 * Exercises the plain preference store from single typed entries up to files that are damaged,
 * unreadable or being written by another process. Prefs acts on the store of the current world: a
 * test sets entries, saves, then opens the same directory from a second world and enters that
 * world's scope to read what reached the disk. A save writes a temporary file and renames it over
 * the old one, and a hook just before the rename lets tests kill or pause it there. Opening
 * reports whether the file was loaded, salvaged or moved aside, and whether saving is possible.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "platform/store/prefs_file.h"
#include "store_fixture.h"

namespace {

using store::Prefs;
using storetest::StoreTest;

// An entry has one type at a time. Reading it as another type gives the caller's default and does
// not convert: LangType holds the int 2, yet getFloat returns 9.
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

// The values are picked to strain the text form: the smallest int, a float compared for exact
// equality at 1e-30, and a string with quotes, a backslash and non-ASCII letters.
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
  // Without this scope the reads would go to the first world, which still holds the values in
  // memory, and would prove nothing about the file.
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
  // The inner scope has ended, so this reads the first world again and must find 1, not the 3
  // saved by the other.
  EXPECT_EQ(Prefs::getInt("LangType"), 1);
  std::filesystem::remove_all(otherDir);
}

// JSON has no form for NaN or infinity. A refused write leaves the entry as it was, here 0.5,
// creates no new one and logs once, so two refusals give two lines.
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
  // The death test runs the block in a child process, so the hook and the new values vanish with
  // it and the parent's store is untouched. Exit code 3 proves that the save got as far as the
  // hook, and _exit ends the process without the usual clean-up, much as a kill would.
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
  // The temporary file left by the dead child must not make the store treat its own file as
  // damaged.
  EXPECT_TRUE(report.movedAside.empty());
  eng::World::Scope s(*next);
  EXPECT_EQ(Prefs::getString("Channel"), "old");
  EXPECT_FALSE(Prefs::hasKey("LangType"));
}

// The files beside the store's own.
std::vector<std::filesystem::path> besides(const std::filesystem::path& dir) {
  // The order of a directory listing is unspecified, so callers compare the count or a list of
  // one.
  std::vector<std::filesystem::path> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != store::kFileName) out.push_back(e.path());
  return out;
}

TEST_F(StoreTest, ADamagedFileIsSalvagedEntryByEntryAndKeptAsideAsFound) {
  // A file the store wrote, cut short after its "Channel" entry, inside the next one.
  const std::string whole = store::writePrefsFile(
      {{"Channel", std::string("room")}, {"LangType", 2}, {"MusicVolume", 0.43f}, {"SoundVolume", 0.5f}});
  // The quoted name is 10 characters long, so adding 14 cuts four characters past it, inside that
  // entry's value. This relies on the writer placing "Channel" before "LangType".
  const std::string cut = whole.substr(0, whole.find("\"LangType\"") + 14);
  const std::string head = "{\"format\":\"mazerace-prefs\",\"version\":1,\"entries\":{";
  struct Case {
    const char* what;
    std::string text;
    std::map<std::string, store::PrefValue> kept;  // what the store then holds
    std::vector<std::string> setAside;             // names in the file's "aside"
  };
  // An entry that is valid JSON of the wrong shape can be set aside under its name, as with
  // 4294967296, which is 2^32 and no int. An entry broken off by the end of the text is not listed
  // there. The random bytes are given an explicit length of 10, because the leading NUL would
  // otherwise end the string at once.
  const Case cases[] = {
      {"a mistyped int",
       head + "\"LangType\":{\"int\":\"1\"},\"Channel\":{\"string\":\"room\"}}}",
       {{"Channel", std::string("room")}},
       {"LangType"}},
      {"an int beyond 32 bits",
       head + "\"a\":{\"int\":4294967296},\"b\":{\"float\":0.5}}}",
       {{"b", 0.5f}},
       {"a"}},
      {"two members and an unknown type",
       head + "\"a\":{\"int\":1,\"float\":2},\"b\":{\"long\":3},\"c\":{\"int\":-3}}}",
       {{"c", -3}},
       {"a", "b"}},
      {"entries that are no objects",
       head + "\"a\":7,\"b\":[1],\"c\":{\"string\":\"x\"}}}",
       {{"c", std::string("x")}},
       {"a", "b"}},
      {"cut short", cut, {{"Channel", std::string("room")}}, {}},
      {"cut inside the first entry", head + "\"a\":{\"in", {}, {}},
      {"empty", "", {}, {}},
      {"random bytes", std::string("\x00\x01garbage\xff", 10), {}, {}},
      {"another version", "{\"format\":\"mazerace-prefs\",\"version\":2,\"entries\":{}}", {}, {}},
      {"another format", "{\"format\":\"other\",\"version\":1,\"entries\":{\"a\":{\"int\":1}}}", {}, {}},
      {"an array", "[1,2,3]", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the directory between cases, since the previous one leaves its store file and the
    // copy it moved aside, and the check for exactly one neighbour would count them.
    for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    storetest::writeFile(dir / store::kFileName, c.text);
    logged.clear();
    store::OpenReport report = store::open(world, dir);
    EXPECT_TRUE(report.ok);
    // One line is logged for each damaged file, however many of its entries are set aside.
    EXPECT_EQ(logged.size(), 1u);
    // The file as found is kept, byte for byte.
    ASSERT_FALSE(report.movedAside.empty());
    EXPECT_EQ(storetest::readFile(report.movedAside), c.text);
    EXPECT_EQ(besides(dir), std::vector<std::filesystem::path>{report.movedAside});
    EXPECT_EQ(report.setAside, static_cast<int>(c.setAside.size()));
    // The defaults 99 and "?" occur in no case, so an entry that was lost can't pass for one that
    // was kept.
    for (const auto& [key, value] : c.kept) {
      SCOPED_TRACE(key);
      if (auto* i = std::get_if<int>(&value)) EXPECT_EQ(Prefs::getInt(key, 99), *i);
      if (auto* f = std::get_if<float>(&value)) EXPECT_EQ(Prefs::getFloat(key, 99), *f);
      if (auto* t = std::get_if<std::string>(&value)) EXPECT_EQ(Prefs::getString(key, "?"), *t);
    }
    for (const auto& key : c.setAside) EXPECT_FALSE(Prefs::hasKey(key)) << key;
    // With nothing kept and nothing set aside, no new file is written, so there is nothing for the
    // checks of a salvaged file to read.
    if (c.kept.empty() && c.setAside.empty()) {
      EXPECT_FALSE(report.loaded);
      EXPECT_FALSE(std::filesystem::exists(dir / store::kFileName)) << "nothing to salvage: moved aside";
      continue;
    }
    // Salvaged and saved at once: the file now reads whole, the entries that
    // did not read stand in its "aside", and they stay there through saves.
    EXPECT_TRUE(report.loaded);
    // In the first case "LangType" also stands in the aside. Setting it shows that a live entry
    // and a set-aside text of the same name can exist together, and that the save keeps both.
    Prefs::setInt("LangType", 1);
    ASSERT_TRUE(Prefs::save());
    store::FileRead again = store::readPrefsFile(storetest::readFile(dir / store::kFileName));
    EXPECT_EQ(again.state, store::FileRead::Whole);
    std::vector<std::string> aside;
    for (const auto& [key, text] : again.aside) aside.push_back(key);
    EXPECT_EQ(aside, c.setAside);
    logged.clear();
    // The new world opens the file that was just saved. An empty log and no moved file show that
    // set-aside entries do not count as damage.
    auto next = reopen(&report);
    EXPECT_TRUE(report.movedAside.empty()) << "a second start finds nothing damaged";
    EXPECT_TRUE(logged.empty());
    eng::World::Scope s(*next);
    EXPECT_EQ(Prefs::getInt("LangType"), 1);
    for (const auto& [key, value] : c.kept) EXPECT_TRUE(Prefs::hasKey(key)) << key;
  }
}

TEST_F(StoreTest, AnEntryThatFailsToReadAgainKeepsBothTextsAside) {
  storetest::writeFile(
      dir / store::kFileName,
      "{\"format\":\"mazerace-prefs\",\"version\":1,\"entries\":{\"LangType\":{\"int\":\"one\"}}}");
  store::open(world, dir);
  // The salvaged file, damaged once more in the same entry.
  auto doc = nlohmann::json::parse(storetest::readFile(dir / store::kFileName));
  // Only the live entry is replaced in the parsed document, so the aside from the first opening is
  // written back with it.
  doc["entries"]["LangType"] = {{"int", "two"}};
  storetest::writeFile(dir / store::kFileName, doc.dump());
  store::open(world, dir);
  store::FileRead r = store::readPrefsFile(storetest::readFile(dir / store::kFileName));
  // The first text keeps the plain name and the second gets "#2", so a later failure of the same
  // entry does not overwrite the earlier text.
  EXPECT_EQ(r.aside, (store::Aside{{"LangType", "{\"int\":\"one\"}"}, {"LangType#2", "{\"int\":\"two\"}"}}));
}

// As root every file can be read: the store is then opened by an unprivileged
// user, in a directory that user may write, so that a save could replace it.
TEST_F(StoreTest, AFileThatCannotBeReadIsNeverOverwritten) {
  const std::string text =
      "{\"format\":\"mazerace-prefs\",\"version\":1,\"entries\":{\"LangType\":{\"int\":3}}}";
  storetest::writeFile(dir / store::kFileName, text);
  std::filesystem::permissions(dir / store::kFileName, std::filesystem::perms::none);
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  // The child's exit code carries the result: 2 when the privileges could not be dropped, 0 when
  // the opening reported failure and the save was refused, 1 otherwise. The group is changed
  // before the user, because after setuid the process would no longer be allowed to change it.
  EXPECT_EXIT(
      {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        eng::World w(eng::WorldConfig{"unprivileged", 0.02f, 1.0f / 3, 1, false});
        store::OpenReport report = store::open(w, dir);
        eng::World::Scope s(w);
        Prefs::setInt("LangType", 1);
        const bool saved = Prefs::save();
        ::_exit(!report.ok && !saved ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The parent needs its read permission back before it can compare the contents.
  std::filesystem::permissions(dir / store::kFileName, std::filesystem::perms::owner_all);
  EXPECT_EQ(storetest::readFile(dir / store::kFileName), text);
}

// A save that was killed leaves its temporary file; one that runs holds it.
TEST_F(StoreTest, AtStartTheTemporaryFilesOfKilledSavesGoAndALiveSavesFileStays) {
  Prefs::setString("Channel", "old");
  ASSERT_TRUE(Prefs::save());
  // This child dies just before its rename and leaves the first of two orphaned temporary files.
  EXPECT_EXIT(
      {
        store::testing::setBeforeRenameHook([](const std::filesystem::path&) { ::_exit(3); });
        Prefs::save();
      },
      ::testing::ExitedWithCode(3), "");
  // A file under this very process's id that nothing writes: its writer died
  // and the id was given out again.
  storetest::writeFile(dir / (std::string(store::kFileName) + ".tmp-" + std::to_string(::getpid()) + "-999"),
                       "left");
  ASSERT_EQ(besides(dir).size(), 2u);

  // A live writer, held between writing its temporary file and the rename.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // The read blocks inside the save, so the process stays alive and keeps its temporary file in
    // use while the parent opens the store. A failing pipe ends the child with code 4, which the
    // status check would show.
    store::testing::setBeforeRenameHook([&](const std::filesystem::path&) {
      char c = 1;
      if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(4);
    });
    Prefs::setString("Channel", "new");
    ::_exit(Prefs::save() ? 0 : 1);
  }
  char c = 0;
  // Blocks until the child has reached the hook; without this wait the count of three files would
  // depend on timing.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(besides(dir).size(), 3u);

  store::OpenReport report;
  auto next = reopen(&report);
  // Both orphans go, although one of them carries the id of this running process. An id that is in
  // use is therefore not enough to keep a file.
  EXPECT_EQ(report.leftoversRemoved, 2);
  const auto left = besides(dir);
  ASSERT_EQ(left.size(), 1u);
  // Searching with rfind from position 0 tests for a prefix, since the file name goes on after the
  // process id.
  EXPECT_EQ(left[0].filename().string().rfind(store::kFileName + (".tmp-" + std::to_string(writer)), 0), 0u)
      << "the live writer's file stays";

  // Releases the writer, whose rename must still work after another world has opened and tidied
  // the directory.
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "its save went through";
  EXPECT_TRUE(besides(dir).empty());
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  // Opened anew, because the previous world read the file before the writer replaced it.
  auto last = reopen();
  eng::World::Scope s(*last);
  EXPECT_EQ(Prefs::getString("Channel"), "new");
}

// A path that is not a regular file counts as unreadable: opening reports failure, entries still
// go to memory, and a save is refused and leaves the directory in place.
TEST_F(StoreTest, ADirectoryInPlaceOfTheFileMakesTheStoreReadOnly) {
  std::filesystem::create_directory(dir / store::kFileName);
  store::OpenReport report = store::open(world, dir);
  EXPECT_FALSE(report.ok);
  Prefs::setInt("LangType", 1);
  EXPECT_FALSE(Prefs::save());
  EXPECT_TRUE(std::filesystem::is_directory(dir / store::kFileName));
}

// A store that was never opened keeps entries in memory, but each save returns false and only the
// first one warns. After openInMemory the store starts empty and a save counts as a success.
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
  // Copied into a string, because the pointer from getenv may no longer be valid once setenv
  // changes the variable.
  std::string saved = oldXdg ? oldXdg : "";
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_DATA_HOME", "/var/lib/somewhere", 1);
  EXPECT_EQ(store::dataDir(), std::filesystem::path("/var/lib/somewhere/mazerace"));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);  // the XDG rules take absolute paths only
  ::setenv("HOME", "/home/player", 1);
  EXPECT_EQ(store::dataDir(), std::filesystem::path("/home/player/.local/share/mazerace"));
  // The setting wins even while both environment variables are set, and it is used as given,
  // without "mazerace" added.
  settings::set("store.dataDir", "/srv/clients/c1");
  EXPECT_EQ(store::dataDir(), std::filesystem::path("/srv/clients/c1"));
  settings::set("store.dataDir", "");
  ::setenv("HOME", home.c_str(), 1);
  // The environment belongs to the whole process, so later tests would see these changes. A
  // variable that was absent is removed again and not set to an empty text, which would be a
  // different state.
  if (oldXdg)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
