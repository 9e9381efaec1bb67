// A world with its own store in a fresh directory, and fixed secure-store keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"

namespace storetest {

inline constexpr const char* kKeyText = "TestKeyTextAbcde";
inline constexpr const char* kNameIv = "0123456789abcdef";

// Two random draws in the name keep tests that run side by side out of each other's directories.
inline std::filesystem::path freshDir() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("mazerace-store-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

// A file that cannot be opened reads as "", the same as an empty one.
inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // caller goes on; old content is replaced.
  std::ofstream(p, std::ios::binary) << text;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = freshDir();
    world.setLogSink([this](eng::LogLevel l, std::string_view m) {
      if (l >= eng::LogLevel::Warning) logged.emplace_back(m);
    });
    // The keys go in before the store opens; the assertion leaves SetUp on failure, so open never
    // runs without them.
    ASSERT_TRUE(store::secure::testing::useKeys(kKeyText, kNameIv));
    store::open(world, dir);
  }
  void TearDown() override {
    store::secure::testing::clear();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Opens the directory again in a new world, as the next run of the program would.
  std::unique_ptr<eng::World> reopen(store::OpenReport* report = nullptr) {
    auto w = std::make_unique<eng::World>(eng::WorldConfig{"reopened", 0.02f, 1.0f / 3, 1, false});
    auto r = store::open(*w, dir);
    if (report) *report = r;
    return w;
  }

  std::filesystem::path dir;
  eng::World world{eng::WorldConfig{"store", 0.02f, 1.0f / 3, 1, false}};
  // Declared after world, so it starts once the world exists and ends before the world is
  // destroyed.
  eng::World::Scope scope{world};
  std::vector<std::string> logged;
};

}  // namespace storetest
