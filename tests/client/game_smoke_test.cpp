// The game client program itself, as the play command starts it: under a
// virtual display, connected to a real room server on loopback, scripted as a
// player plays (close the nickname popup, press Start, steer the on-screen
// joystick into the maze once the fence is gone); its last frame is checked
// for the maze around the player.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "app/client/png_file.h"
#include "app/client/virtual_display.h"
#include "picture_check.h"
#include "tests/support/child_process.h"
#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs a program with its output kept in a file too; killed when it overruns the time.
ProgramRun runProgram(const std::vector<std::string>& args, const fs::path& log, int seconds) {
  ProgramRun r;
  harness::ChildProcess child;
  child.start(args);
  if (!child.waitExit(seconds)) {
    child.kill();
    r.output = "(killed after " + std::to_string(seconds) + " s)\n";
  }
  child.finishReading();
  r.status = child.exitCode();
  r.output += child.transcript();
  std::ofstream(log) << child.transcript();
  return r;
}

TEST(GameClientSmoke, PlayCommandsClientShowsTheMazeFromTheRoomServerWithoutGlErrors) {
  client::VirtualDisplay display;
  std::string err;
  ASSERT_TRUE(display.start(1280, 720, &err)) << err;
  harness::ServerProcess server;
  ASSERT_TRUE(server.started());

  fs::path dir = fs::path(MAZE_BINARY_DIR) / "tests" / "client_game";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Every region of the table at the test's server.
  fs::path settings = dir / "settings.json";
  {
    std::ofstream f(settings);
    f << "{\"net\": {\"regions\": {";
    const char* codes[] = {"us", "eu", "jp", "asia", "au", "kr", "sa", "usw"};
    for (int i = 0; i < 8; ++i)
      f << (i ? ", " : "") << "\"" << codes[i] << "\": \"" << server.address() << "\"";
    f << "}}}";
  }
  fs::path shot = fs::path(MAZE_BINARY_DIR) / "tests" / "client_game.png";
  fs::remove(shot);
  std::string bin = std::string(MAZE_BINARY_DIR) + "/bin/mazerace";
  ProgramRun r = runProgram(
      {bin, "--settings", settings.string(), "--data-dir", (dir / "data").string(), "--hidden", "--seed", "7",
       "--frames", "1200", "--screenshot", shot.string(), "--script",
       "at 3 click Close; at 4 click StartButton; from 14 to 16 axis -0.7 0.7; from 16 to 18 axis 0 1; "
       "from 18 to 19 axis 1 0; from 19 to 20 axis 0 1"},
      dir / "client.log", 240);
  std::cout << "screenshot: " << shot.string() << "\n";
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("1200 frames, 0 GL errors"), std::string::npos) << r.output;
  EXPECT_TRUE(server.logged("connect")) << "the client reached the room server";

  int w = 0, h = 0;
  std::vector<uint8_t> px;
  ASSERT_TRUE(client::readPng(shot.string(), w, h, px)) << r.output;
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  auto share = clienttest::shareOf(px, w, h, 0x1b2433);
  // The camera follows the player into the first stage (the seed fixes the
  // maze and the spawn place, so the scripted stick finds the entrance).
  EXPECT_LT(share.background, 0.6) << "the maze fills the view";
  EXPECT_GT(share.grey, 0.15) << "the stone-grey walls of the first stage";
  EXPECT_GT(share.pale, 0.03) << "the first stage's floor tiles";
  EXPECT_GT(share.white, 0.002) << "the UI's texts";
  EXPECT_GT(share.distinct, 300) << "lit, not flat";
}

}  // namespace
