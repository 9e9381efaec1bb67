// A player's profile in a real preferences file on disk, damaged between two
// runs of the program: each run opens the store from the file and starts the
// main scene, as the client does; what the first run keeps, the second finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "match/player/Player_Controller.h"
#include "platform/store/prefs_file.h"
#include "tests/lobby/lobby_fixture.h"
#include "tests/store/store_fixture.h"

namespace {

using lobbytest::kGuest;
using lobbytest::makeChar;
using store::Prefs;
using store::SecurePrefs;

constexpr int kGold = 777, kLevel = 7;

class DamagedProfile : public lobbytest::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    dir = storetest::freshDir();
    ASSERT_TRUE(store::secure::makeKeys("LobbyTestKeyText", "lobby-test-iv-16", keys));
  }
  void TearDown() override {
    store::close(world);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    MenuTest::TearDown();
  }

  std::filesystem::path file() const { return dir / store::kFileName; }
  std::string name(const std::string& key) const { return store::secure::cipherKeyName(keys, key); }
  std::string perPlayer(const std::string& suffix) const { return name(kGuest + suffix); }

  // One run of the program on the data directory.
  store::OpenReport run() {
    store::close(world);
    store::OpenReport r = store::open(world, dir);
    start();
    return r;
  }

  // A played profile, as the game saved it: guest, gold, level, exp, two
  // characters and a device setting.
  std::string playedProfile() {
    store::close(world);
    store::open(world, dir);
    SecurePrefs::SetString("Imsi", kGuest);
    SecurePrefs::SetInt(kGuest + std::string("Lv"), kLevel);
    SecurePrefs::SetInt(kGuest + std::string("ex"), 33);
    storeRoster({makeChar(5), makeChar(7)});
    Prefs::setInt("ChatOpen", 0);
    SecurePrefs::Save();
    start();
    setGold(kGold);
    return storetest::readFile(file());
  }

  // The stored text of an encrypted entry, made unreadable: 15 bytes are too
  // few for its IV.
  static std::string unreadable(const std::string& stored) {
    return stored.substr(0, 20) + stored.substr(stored.size() - 2);
  }

  // The names of a file's entries.
  static std::vector<std::string> names(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& [key, value] : store::readPrefsFile(text).entries) out.push_back(key);
    return out;
  }
  int roster() { return cm->getcharcount(); }
  int entries() { return static_cast<int>(store::readPrefsFile(storetest::readFile(file())).entries.size()); }

  // Presses the scene's button bound to the handler, as a touch would.
  bool press(const std::string& handler) {
    for (eng::GameObject* root : world.roots())
      for (ui::Button* b : root->getComponentsInChildren<ui::Button>(true))
        for (const ui::Binding& binding : b->onClick)
          if (binding.method == handler) {
            b->click();
            return true;
          }
    return false;
  }

  std::filesystem::path dir;
  store::secure::Keys keys;
};

TEST_F(DamagedProfile, EveryEntryThatReadsSurvivesWhatCannotIsKeptAsideAndTheGuestStays) {
  struct Case {
    const char* what;
    // The damaged file made from the healthy one, and the names of the entries
    // that it damages or loses.
    std::function<std::string(const std::string& healthy, std::set<std::string>& lost)> damage;
    std::vector<std::string> keptAside;  // encrypted entries whose damaged text is kept under key + "Kept"
    bool fileKeptAside;                  // the file as found is kept beside the store
  };
  auto entry = [&](const std::string& healthy, const std::string& key, auto&& change) {
    auto doc = nlohmann::json::parse(healthy);
    change(doc["entries"][key]);
    return doc.dump(1, '\t');
  };
  auto breakValue = [&](std::vector<std::string> suffixes) {
    return [&, suffixes](const std::string& healthy, std::set<std::string>& lost) {
      std::string text = healthy;
      for (const auto& suffix : suffixes) {
        const std::string key = suffix == "Imsi" ? name("Imsi") : perPlayer(suffix);
        lost.insert(key);
        text = entry(text, key, [](nlohmann::json& e) { e["string"] = unreadable(e["string"]); });
      }
      return text;
    };
  };
  const Case cases[] = {
      {"one bad plain entry",
       [&](const std::string& healthy, std::set<std::string>& lost) {
         lost.insert("ChatOpen");
         return entry(healthy, "ChatOpen", [](nlohmann::json& e) { e = {{"int", "zero"}}; });
       },
       {},
       true},
      {"a bad gold entry", breakValue({"Gold"}), {"Gold"}, false},
      {"bad level and exp", breakValue({"Lv", "ex"}), {"Lv", "ex"}, false},
      {"a broken guest id", breakValue({"Imsi"}), {"Imsi"}, false},
      {"a broken roster", breakValue({"CharacterList"}), {}, false},
      {"truncated after the guest id",
       [&](const std::string& healthy, std::set<std::string>& lost) {
         const size_t cut = healthy.find('}', healthy.find(name("Imsi"))) + 10;
         for (const auto& key : names(healthy))
           if (healthy.find('}', healthy.find("\"" + key + "\"")) >= cut) lost.insert(key);
         return healthy.substr(0, cut);
       },
       {},
       true},
      {"random bytes",
       [&](const std::string& healthy, std::set<std::string>& lost) {
         for (const auto& key : names(healthy)) lost.insert(key);
         std::mt19937 bytes(7);
         std::string text(300, '\0');
         for (char& c : text) c = static_cast<char>(bytes());
         return text;
       },
       {},
       true},
      {"empty",
       [&](const std::string& healthy, std::set<std::string>& lost) {
         for (const auto& key : names(healthy)) lost.insert(key);
         return std::string();
       },
       {},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    const std::string healthy = playedProfile();
    std::set<std::string> lost;
    const std::string damaged = c.damage(healthy, lost);
    storetest::writeFile(file(), damaged);
    const auto stored = store::readPrefsFile(damaged).entries;
    auto storedText = [&](const std::string& key) { return std::get<std::string>(stored.at(key)); };

    // First run on the damaged file.
    logged.clear();
    store::OpenReport report = run();
    EXPECT_EQ(!report.movedAside.empty(), c.fileKeptAside);
    if (c.fileKeptAside) {
      EXPECT_EQ(storetest::readFile(report.movedAside), damaged) << "kept byte for byte";
    }
    const bool sameGuest = !lost.count(name("Imsi"));
    if (sameGuest) {
      EXPECT_EQ(*PrefsManager::PrefsKey, kGuest);
    } else {
      EXPECT_TRUE(std::regex_match(*PrefsManager::PrefsKey, std::regex("P[0-9]{5}")) &&
                  *PrefsManager::PrefsKey != kGuest)
          << *PrefsManager::PrefsKey;
    }
    auto kept = [&](const std::string& suffix) { return sameGuest && !lost.count(perPlayer(suffix)); };
    EXPECT_EQ(gold(), kept("Gold") ? kGold : 0);
    EXPECT_EQ(gm->getLevel(), kept("Lv") ? kLevel : 1);
    EXPECT_EQ(roster(), kept("CharacterList") ? 2 : 1) << "else the starter";
    EXPECT_EQ(Prefs::getInt("ChatOpen", 1), lost.count("ChatOpen") ? 1 : 0);
    EXPECT_NE(cm->CurrentChar, "none") << "a character to race with";

    // The run earns gold and exp: what could not be read is kept aside, byte
    // for byte, before the new values are stored over it.
    gm->addGold(5);
    gm->addExp(5);
    runSeconds(1);
    EXPECT_FALSE(logged.empty()) << "the damage is reported";
    for (const auto& suffix : c.keptAside) {
      const std::string key = suffix == "Imsi" ? "Imsi" : kGuest + suffix;
      EXPECT_EQ(Prefs::getString(name(key + "Kept")), storedText(name(key))) << key;
    }
    if (lost.count(perPlayer("CharacterList")) && stored.count(perPlayer("CharacterList"))) {
      EXPECT_EQ(Prefs::getString(perPlayer("CharacterList")), storedText(perPlayer("CharacterList")))
          << "a roster that cannot be read is never written over";
    }
    const std::string guest = *PrefsManager::PrefsKey;
    const int goldThen = gold(), levelThen = gm->getLevel(), rosterThen = roster(), entriesThen = entries();
    EXPECT_EQ(goldThen, (kept("Gold") ? kGold : 0) + 5);

    // The second run finds what the first one left.
    logged.clear();
    report = run();
    EXPECT_TRUE(report.movedAside.empty());
    EXPECT_EQ(*PrefsManager::PrefsKey, guest) << "the same guest";
    EXPECT_EQ(gold(), goldThen);
    EXPECT_EQ(gm->getLevel(), levelThen);
    EXPECT_EQ(roster(), rosterThen);
    EXPECT_EQ(entries(), entriesThen) << "no entries of a throw-away guest";
  }
}

TEST_F(DamagedProfile, AReadOnlyRosterChargesNothingAndRacesWithTheStarter) {
  const std::string healthy = playedProfile();
  const std::string roster = perPlayer("CharacterList");
  auto doc = nlohmann::json::parse(healthy);
  const std::string broken = unreadable(doc["entries"][roster]["string"]);
  doc["entries"][roster]["string"] = broken;
  storetest::writeFile(file(), doc.dump());
  run();
  setGold(1000);

  // The draw, the grade-up and the delete refuse, with a text, before any gold moves.
  ASSERT_TRUE(press("CharPick"));
  EXPECT_TRUE(alerted(text("menu_pick_full")));
  EXPECT_TRUE(cm->pick);
  gm->OpenGradePanel();
  ASSERT_TRUE(press("CharGrade"));
  EXPECT_TRUE(alerted(CharacterManager::kReadOnlyText));
  EXPECT_TRUE(cm->gra);
  ASSERT_TRUE(press("DeleteChar"));
  ASSERT_TRUE(press("DeleteChar"));
  EXPECT_TRUE(frame->DontLabel->activeSelf()) << "the starter is the only character";
  ViewManager::VM->AlertText->Q.clear();
  cm->deletechar(1);  // the handler itself refuses too
  EXPECT_TRUE(alerted(CharacterManager::kReadOnlyText));
  runSeconds(2);
  EXPECT_EQ(gold(), 1000);
  EXPECT_EQ(Prefs::getString(roster), broken);

  // The starter, held in memory only, is selected and raced with.
  const std::string starter = CharacterManager::DefaultChar().toJson();
  EXPECT_EQ(card(1).charstring, starter);
  EXPECT_EQ(cm->CurrentChar, starter);
  ASSERT_TRUE(press("EndSButton"));
  step();
  ASSERT_TRUE(gm->PlayerTransform);
  const eng::ValueList& data = gm->PlayerTransform->getComponent<net::NetworkView>()->instantiationData();
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(std::get<std::string>(data[1]), starter);
}

}  // namespace
