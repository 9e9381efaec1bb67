// The windowed client under a virtual display (Xvfb with Mesa's software GL).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/client/client_app.h"
#include "app/client/png_file.h"
#include "app/client/test_scene.h"
#include "app/client/virtual_display.h"
#include "picture_check.h"
#include "platform/ads/ads.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui.h"

namespace {

class ClientSmoke : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new client::VirtualDisplay;
    std::string err;
    started_ = display_->start(1280, 720, &err);
    if (!started_) error_ = err;
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  static client::VirtualDisplay* display_;
  static bool started_;
  static std::string error_;
};
client::VirtualDisplay* ClientSmoke::display_ = nullptr;
bool ClientSmoke::started_ = false;
std::string ClientSmoke::error_;

TEST_F(ClientSmoke, TestSceneRendersWithoutGlErrors) {
  ASSERT_TRUE(started_) << error_;
  client::ClientOptions o;
  o.hidden = true;
  o.frames = 120;
  o.screenshot = std::string(MAZE_BINARY_DIR) + "/tests/client_test_scene.png";
  o.buildScene = [](eng::World& w) { client::buildTestScene(w); };
  client::ClientResult r = client::runClient(o);
  std::cout << "screenshot: " << o.screenshot << "\n";
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.glErrors, 0);
  EXPECT_EQ(r.frames, 120);
  EXPECT_LE(r.lastStats.drawCalls, 100);
  EXPECT_GE(r.lastStats.batchesDrawn + r.lastStats.batchesCached, 1);

  int w = 0, h = 0;
  std::vector<uint8_t> px;
  ASSERT_TRUE(client::readPng(o.screenshot, w, h, px));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  auto share = clienttest::shareOf(px, w, h, 0x1b2433);
  EXPECT_LT(share.background, 0.5) << "the maze fills most of the view";
  EXPECT_GT(share.red, 0.05) << "brick walls";
  EXPECT_GT(share.green, 0.03) << "grass floor";
  EXPECT_GT(share.blue, 0.005) << "the blue button";
  EXPECT_GT(share.white, 0.002) << "texts";
  EXPECT_GT(share.distinct, 500) << "lit and textured, not flat";
}

TEST_F(ClientSmoke, GlesContextRendersTheSameScene) {
  ASSERT_TRUE(started_) << error_;
  client::ClientOptions o;
  o.hidden = true;
  o.gles = true;
  o.frames = 30;
  o.screenshot = std::string(MAZE_BINARY_DIR) + "/tests/client_test_scene_gles.png";
  o.buildScene = [](eng::World& w) { client::buildTestScene(w); };
  client::ClientResult r = client::runClient(o);
  std::cout << "screenshot: " << o.screenshot << " (" << r.renderer << ")\n";
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.glErrors, 0);
}

// A character model on a UI card (as the roster shows them): drawn over its
// card, and cut by the scroll panel it lies in.
TEST_F(ClientSmoke, ModelOnAUiCardIsDrawnOverItAndInsideItsClip) {
  ASSERT_TRUE(started_) << error_;
  client::ClientOptions o;
  o.hidden = true;
  o.frames = 5;
  o.screenshot = std::string(MAZE_BINARY_DIR) + "/tests/client_ui_model.png";
  o.buildScene = [](eng::World& w) {
    auto* root = w.createObject("UI");
    root->addComponent<ui::Root>();
    auto* list = w.createObject("List", &root->transform());
    auto* panel = list->addComponent<ui::ScrollPanel>();
    panel->size = {300, 300};
    auto card = [&](const char* name, float y, eng::Color model) {
      auto* c = w.createObject(name, &list->transform());
      c->transform().setLocalPosition({0, y, 0});
      auto* back = c->addComponent<ui::Sprite>();
      back->sprite = "ui:box";
      back->size = {140, 140};
      back->color = eng::Color::hex(0x203040);
      auto* m = w.createObject("Model", &c->transform());
      m->transform().setLocalPosition({0, 0, -40});
      m->transform().setLocalScale({180, 180, 180});
      auto* r = m->addComponent<eng::MeshRenderer>();
      r->shape = eng::MeshShape::Sphere;
      r->color = model;
    };
    card("Shown", 0, eng::Color::hex(0xff2020));
    card("ScrolledAway", 200, eng::Color::hex(0x20ff20));  // most of it pokes out of the panel
  };
  client::ClientResult r = client::runClient(o);
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.glErrors, 0);
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  ASSERT_TRUE(client::readPng(o.screenshot, w, h, px));
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
  const uint8_t* centre = at(w / 2, h / 2);
  EXPECT_GT(centre[0], 150) << "the red model shows over its card";
  EXPECT_LT(centre[1], 90);
  // The panel ends 150 UI units above the centre: the green model's part
  // beyond it is cut, the part inside shows.
  float s = h / 720.0f;
  const uint8_t* outside = at(w / 2, static_cast<int>(h / 2 - 200 * s));
  const uint8_t* inside = at(w / 2, static_cast<int>(h / 2 - 130 * s));
  EXPECT_LT(outside[1], 100) << "cut by the scroll panel";
  EXPECT_GT(inside[1], inside[0] + 20) << "inside the panel it shows";
}

// The game's own scenes in a language of each script the game writes besides
// Latin (Hangul, Japanese, Thai), as the device's language picks it: the menu
// is drawn with its texts, and each language draws them differently.
TEST_F(ClientSmoke, MenuIsDrawnInKoreanJapaneseAndThai) {
  ASSERT_TRUE(started_) << error_;
  struct Case {
    const char* locale;
    const char* shot;
  };
  const Case cases[] = {{"ko_KR.UTF-8", "client_menu_korean.png"},
                        {"ja_JP.UTF-8", "client_menu_japanese.png"},
                        {"th_TH.UTF-8", "client_menu_thai.png"}};
  // The shipped settings, as the program starts with them (no room server
  // runs at their address here: the client falls back to single-player).
  ASSERT_TRUE(settings::loadFiles({std::filesystem::path(MAZE_SOURCE_DIR) / "config" / "settings.json"}));
  std::vector<std::vector<uint8_t>> pictures;
  for (const Case& c : cases) {
    // The client reads the device's language from the locale, as a person's desktop sets it.
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(v);
    setenv("LANG", c.locale, 1);
    client::ClientOptions o;
    o.hidden = true;
    o.frames = 330;  // past the connection's fall-back to single-player
    o.randomSeed = 5;
    std::string data = std::string(MAZE_BINARY_DIR) + "/tests/client_menu_data";
    std::filesystem::remove_all(data);
    o.dataDir = data;
    o.script = "at 3 click Close";  // the first-nickname popup
    o.screenshot = std::string(MAZE_BINARY_DIR) + "/tests/" + c.shot;
    client::ClientResult r = client::runClient(o);
    std::cout << "screenshot: " << o.screenshot << "\n";
    ASSERT_EQ(r.exitCode, 0) << c.locale << ": " << r.error;
    EXPECT_EQ(r.glErrors, 0) << c.locale;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(client::readPng(o.screenshot, w, h, px));
    auto share = clienttest::shareOf(px, w, h, 0x1b2433);
    EXPECT_GT(share.white, 0.004) << c.locale << ": the menu's texts";
    EXPECT_GT(share.green, 0.02) << c.locale << ": the start buttons";
    pictures.push_back(std::move(px));
  }
  unsetenv("LANG");
  settings::reset();
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
}

TEST_F(ClientSmoke, ShownAdCoversTheGameWithThePlaceholder) {
  ASSERT_TRUE(started_) << error_;
  client::ClientOptions o;
  o.hidden = true;
  o.frames = 60;
  o.screenshot = std::string(MAZE_BINARY_DIR) + "/tests/client_ad_screen.png";
  o.buildScene = [](eng::World& w) { client::buildTestScene(w); };
  bool shown = false;
  o.afterFrame = [&](eng::World&, long f) {
    if (f == 2) ads::initialize([](bool) {});
    if (f == 4)
      ads::loadRewarded("test-unit", [&](ads::AdPtr ad, std::optional<ads::LoadError>) {
        if (ad) {
          ad->show([](const ads::Reward&) {});
          shown = true;
        }
      });
  };
  client::ClientResult r = client::runClient(o);
  std::cout << "screenshot: " << o.screenshot << "\n";
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.glErrors, 0);
  ASSERT_TRUE(shown);
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  ASSERT_TRUE(client::readPng(o.screenshot, w, h, px));
  auto share = clienttest::shareOf(px, w, h, 0x0a0d14);
  EXPECT_LT(share.red, 0.01) << "no brick wall shows through";
  EXPECT_LT(share.green, 0.01) << "no floor shows through";
  EXPECT_GT(share.white, 0.002) << "the placeholder's texts";
  EXPECT_GT(share.yellow, 0.0005) << "its AD mark";
}

}  // namespace
