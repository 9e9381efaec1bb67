/*
 * Tests how settings are layered from files, the command line and values set by the program, and
 * how they are read back with a type and a default. The settings are shared by the whole process,
 * so the fixture points the user's configuration folder at a temporary one and afterwards restores
 * both the environment and the loaded values. Tests write small JSON files there, load them and
 * look up dotted keys. Later layers win key by key, and a value that is missing or does not fit
 * its type gives the caller's default.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>

#include "platform/settings/settings.h"

namespace {

std::filesystem::path freshDir() {
  std::random_device rd;
  // The random suffix keeps test processes that run at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("mazerace-settings-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = freshDir();
    // The text is copied before setenv, which may invalidate the pointer getenv returned. hadXdg
    // is kept apart from it because a variable set to nothing is not the same as one that was
    // never set.
    const char* x = std::getenv("XDG_CONFIG_HOME");
    hadXdg = x != nullptr;
    if (x) oldXdg = x;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  void TearDown() override {
    if (hadXdg)
      ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    // Comes after the environment is restored, so that init() reads the usual folders again.
    // reset() is needed as well, because values set by a test outlive a plain reload.
    settings::reset();
    settings::init();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path write(const std::string& name, const std::string& text) {
    auto p = dir / name;
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(p) << text;
    return p;
  }
  std::filesystem::path dir;
  bool hadXdg = false;
  std::string oldXdg;
};

// The build copies config/settings.json next to the programs; every value the
// system needs is there, in the form the consumers expect.
TEST_F(SettingsTest, TheShippedFileHoldsEveryValueTheSystemNeeds) {
  ASSERT_TRUE(std::filesystem::exists(settings::shippedDir() / "settings.json"));
  ASSERT_TRUE(settings::init());
  EXPECT_TRUE(std::regex_match(settings::get<std::string>("net.appId", ""),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
  EXPECT_TRUE(std::regex_match(settings::get<std::string>("store.keyText", ""), std::regex("[A-Za-z]{16}")));
  EXPECT_EQ(settings::get<std::string>("store.keyNameIv", "").size(), 16u);
  // The default lies outside the accepted range, so a missing key fails here instead of passing
  // unnoticed. The other lookups in this test choose their defaults the same way.
  int secret = settings::get<int>("game.secretKey", -1);
  EXPECT_GE(secret, 100);
  EXPECT_LE(secret, 999);
  for (const char* k : {"ads.appId", "ads.interstitialUnit", "ads.rewardedUnit", "nick.host"})
    EXPECT_FALSE(settings::get<std::string>(k, "").empty()) << k;
  EXPECT_GT(settings::get<float>("ads.placeholderSeconds", 0), 0);
  EXPECT_GT(settings::get<int>("server.userLimit", 0), 0);
  auto regions = settings::getStringMap("net.regions");
  for (const char* r : {"us", "eu", "jp", "asia", "au", "kr", "sa", "usw"})
    EXPECT_EQ(regions.count(r), 1u) << r;
  // The client asks the nickname service the play command starts, and trusts
  // the certificate that service shows.
  EXPECT_EQ(settings::get<std::string>("nick.host", ""),
            "localhost:" + std::to_string(settings::get<int>("nickd.port", 0)));
  EXPECT_EQ(settings::filePath("web.caFile"), settings::filePath("nickd.cert"));
  EXPECT_FALSE(settings::filePath("nickd.db").empty());
  EXPECT_FALSE(settings::filePath("nickd.key").empty());
}

// The shipped settings name files of the build tree's run folder; an
// operator's file names them where they are.
TEST_F(SettingsTest, ARelativeFileNameIsTakenFromTheFolderHoldingBinAndShare) {
  ASSERT_TRUE(settings::mergeText(R"({"f":{"rel":"run/x.pem","abs":"/srv/x.pem","empty":""}})"));
  // Two levels up from the shipped folder: were that /x/share/app, the file would be /x/run/x.pem.
  // An absolute name is used as it stands.
  EXPECT_EQ(settings::filePath("f.rel"), settings::shippedDir().parent_path().parent_path() / "run/x.pem");
  EXPECT_EQ(settings::filePath("f.abs"), "/srv/x.pem");
  EXPECT_TRUE(settings::filePath("f.empty").empty());
  EXPECT_TRUE(settings::filePath("f.missing").empty());
}

TEST_F(SettingsTest, LaterLayersMergeOverEarlierOnesKeyByKey) {
  auto base = write("a.json",
                    R"({"net":{"appId":"x","regions":{"us":"h1:1","eu":"h2:2"}},"server":{"userLimit":5}})");
  // Names only one region, so merging has to go down into nested objects: "us" survives from the
  // first file while "eu" is replaced, and userLimit goes from 5 to 7.
  auto over = write("b.json", R"({"net":{"regions":{"eu":"h3:3"}},"server":{"userLimit":7,"extra":true}})");
  ASSERT_TRUE(settings::loadFiles({base, over}));
  EXPECT_EQ(settings::get<std::string>("net.appId", ""), "x");
  auto regions = settings::getStringMap("net.regions");
  EXPECT_EQ(regions["us"], "h1:1");
  EXPECT_EQ(regions["eu"], "h3:3");
  EXPECT_EQ(settings::get<int>("server.userLimit", 0), 7);
  EXPECT_TRUE(settings::get<bool>("server.extra", false));
  // Beats the files' 7, and also the 5 of the base file when that is loaded again below.
  settings::set("server.userLimit", 9);
  EXPECT_EQ(settings::get<int>("server.userLimit", 0), 9);
  // Values set by the program outlive a reload of the files.
  ASSERT_TRUE(settings::loadFiles({base}));
  EXPECT_EQ(settings::get<int>("server.userLimit", 0), 9);
}

TEST_F(SettingsTest, MissingKeysAndWrongTypesGiveTheDefault) {
  // Each value is wrong for some type: 2.5 is not whole, 9999999999 is above the int limit of
  // 2147483647, and -1 has no unsigned form.
  ASSERT_TRUE(settings::mergeText(R"({"a":{"n":3,"f":2.5,"s":"t","big":9999999999,"neg":-1}})"));
  EXPECT_EQ(settings::get<int>("a.missing", 11), 11);
  EXPECT_EQ(settings::get<int>("a.s", 11), 11);
  EXPECT_EQ(settings::get<int>("a.f", 11), 11);    // no silent truncation
  EXPECT_EQ(settings::get<int>("a.big", 11), 11);  // does not fit
  EXPECT_EQ(settings::get<unsigned>("a.neg", 4u), 4u);
  EXPECT_FLOAT_EQ(settings::get<float>("a.n", 0), 3.0f);  // an integer serves a float
  // The path goes on below a number, which counts as a missing key and not as an error.
  EXPECT_EQ(settings::get("a.n.deeper", "d"), "d");
  EXPECT_EQ(settings::get("a.s", "d"), "t");
  // Text that is valid JSON but not an object is refused like broken text, as there are no keys to
  // merge.
  EXPECT_FALSE(settings::mergeText("[1]"));
  EXPECT_FALSE(settings::mergeText("{broken"));
}

TEST_F(SettingsTest, TheInstallFileAndTheCommandLineOverrideTheShippedValues) {
  // SetUp made dir/config the configuration folder, so this is the install file that init() finds.
  // It gives userLimit 3 and the flag file 4; the flag wins, while nick.host, which only the
  // install file changes, stays.
  write("config/mazerace/settings.json", R"({"server":{"userLimit":3},"nick":{"host":"install:1"}})");
  auto flagFile = write("flag.json", R"({"server":{"userLimit":4}})");
  std::string a0 = "prog", a1 = "--settings", a2 = flagFile.string(), a3 = "--data-dir", a4 = "/srv/c1",
              a5 = "--seconds", a6 = "2";
  // init() edits this array and argc in place. The strings own the characters the array points to,
  // so they must live as long as it does.
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), nullptr};
  int argc = 7;
  ASSERT_TRUE(settings::init(argc, argv));
  EXPECT_EQ(settings::get<int>("server.userLimit", 0), 4);
  EXPECT_EQ(settings::get("nick.host", ""), "install:1");
  EXPECT_EQ(settings::get("store.dataDir", ""), "/srv/c1");
  EXPECT_FALSE(settings::get("net.appId", "").empty());  // still the shipped one
  // Two flags with a value each take four of the seven entries, and the closing null moves up to
  // index 3.
  ASSERT_EQ(argc, 3);  // the flags it took are gone, the others stay in order
  EXPECT_STREQ(argv[1], "--seconds");
  EXPECT_STREQ(argv[2], "2");
  EXPECT_EQ(argv[3], nullptr);
}

TEST_F(SettingsTest, AnUnreadableFileIsReportedByNameAndTheOtherLayersStay) {
  write("config/mazerace/settings.json", "{not json");
  std::string error;
  // A broken layer makes init() return false, yet the shipped values are loaded and can be used.
  EXPECT_FALSE(settings::init(&error));
  EXPECT_NE(error.find("settings.json"), std::string::npos);
  EXPECT_FALSE(settings::get("net.appId", "").empty());
  std::string a0 = "prog", a1 = "--settings", a2 = (dir / "absent.json").string();
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  int argc = 3;
  // Without the broken install file, the second failure can come only from the file named on the
  // command line.
  std::filesystem::remove(dir / "config/mazerace/settings.json");
  EXPECT_FALSE(settings::init(argc, argv, &error));
  EXPECT_NE(error.find("absent.json"), std::string::npos);
}

}  // namespace
