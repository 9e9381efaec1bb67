// The windowed client under a virtual display (Xvfb with Mesa's software GL).
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "app/client/client_app.h"
#include "app/client/png_file.h"
#include "app/client/test_scene.h"
#include "app/client/virtual_display.h"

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
}

}  // namespace
