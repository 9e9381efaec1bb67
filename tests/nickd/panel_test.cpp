// The game's nickname panels against the real nickname service: a name another
// player holds ends in "nickexist" on the panel, a free one is registered, and
// the service that scripts/play starts (scripts/nick-service, its certificate
// made with OpenSSL) serves the panel end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "lobby/NickButton.h"
#include "platform/settings/settings.h"
#include "tests/lobby/nick_fixture.h"
#include "tests/support/nickd_process.h"

namespace {

using NickPanel = lobbytest::NickPanelTest;

TEST_F(NickPanel, ANameAnotherPlayerHoldsEndsInNickexistAndAFreeOneIsRegistered) {
  harness::NickdProcess service;
  ASSERT_GT(service.port(), 0);
  useService(service.host(), service.caFile());
  harness::NickClient otherPlayer(service.caFile());
  ASSERT_EQ(otherPlayer.ask(service.host(), "add", "Carol"), "200 added");

  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(ServerManager::SM->NickName->activeSelf());
  ASSERT_TRUE(submit("Carol"));
  EXPECT_TRUE(alerted(text("nickexist")));
  EXPECT_EQ(storedNick(), "none");
  EXPECT_TRUE(ServerManager::SM->NickName->activeSelf()) << "the panel stays open";
  EXPECT_FALSE(ServerManager::SM->Loading->activeSelf());

  ASSERT_TRUE(submit("Dave"));
  EXPECT_TRUE(alerted("Dave" + text("nickcreate")));
  EXPECT_EQ(storedNick(), "Dave");
  EXPECT_FALSE(ServerManager::SM->NickName->activeSelf());
  EXPECT_EQ(service.storedNames(), (std::vector<std::string>{"Carol", "Dave"}));
}

// As a player gets it: the service started the way scripts/play starts it,
// reached under the shipped host name, trusted through the certificate the
// script made; a second registration of the same name is refused.
TEST_F(NickPanel, ThePlayCommandsServiceMakesANicknameUnique) {
  const auto run = std::filesystem::temp_directory_path() /
                   ("mazerace-play-run-" + std::to_string(std::random_device{}()));
  const std::string script = std::string(MAZE_SOURCE_DIR) + "/scripts/nick-service";
  ::setenv("MAZE_BIN", harness::programDir().c_str(), 1);
  auto runScript = [&](std::vector<std::string> args) {
    harness::ChildProcess p;
    args.insert(args.begin(), {"/bin/bash", script});
    EXPECT_TRUE(p.start(args));
    EXPECT_TRUE(p.waitExit(60));
    p.finishReading();
    return std::make_pair(p.exitCode(), p.transcript());
  };
  auto [status, out] = runScript({"start", run.string(), "--port", "0"});
  ASSERT_EQ(status, 0) << out;
  int port = 0;
  auto at = out.find("listening on port ");
  ASSERT_NE(at, std::string::npos) << out;
  port = std::atoi(out.c_str() + at + 18);
  ASSERT_GT(port, 0) << out;

  // The key is its owner's alone; the certificate is for localhost.
  struct stat key {};
  ASSERT_EQ(::stat((run / "nickd" / "key.pem").c_str(), &key), 0);
  EXPECT_EQ(key.st_mode & 077, 0u) << "key.pem mode " << std::oct << (key.st_mode & 0777);
  useService("localhost:" + std::to_string(port), run / "nickd" / "cert.pem");

  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(submit("Alice"));
  EXPECT_EQ(storedNick(), "Alice");
  EXPECT_TRUE(alerted("Alice" + text("nickcreate")));

  // The same player, now rich, tries to register the name again: it is taken.
  setGold(600);
  gm->LoadMyinfo();
  world.findIncludingInactive("NickChangePanel")->setActive(true);
  changer().OnChanged("Alice");
  ASSERT_TRUE(finish(changer()));
  EXPECT_TRUE(alerted(text("nickexist")));
  EXPECT_EQ(gold(), 600);

  std::string log;
  {
    std::ifstream f(run / "nickd.log");
    log.assign(std::istreambuf_iterator<char>(f), {});
  }
  EXPECT_NE(log.find(R"(check "Alice" 200 free)"), std::string::npos) << log;
  EXPECT_NE(log.find(R"(add "Alice" 200 added)"), std::string::npos) << log;
  EXPECT_NE(log.find(R"(check "Alice" 200 exist)"), std::string::npos) << log;

  // A second start finds it running; the stop ends it, and the names stay.
  auto [again, againOut] = runScript({"start", run.string(), "--port", "0"});
  EXPECT_EQ(again, 0);
  EXPECT_NE(againOut.find("running already"), std::string::npos) << againOut;
  int pid = 0;
  std::ifstream(run / "nickd.pid") >> pid;
  ASSERT_GT(pid, 0);
  auto [stopped, stopOut] = runScript({"stop", run.string()});
  EXPECT_EQ(stopped, 0) << stopOut;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(::kill(pid, 0), 0) << "the service has stopped";
  EXPECT_TRUE(std::filesystem::exists(run / "nickd" / "names.db"));
  std::error_code ec;
  std::filesystem::remove_all(run, ec);
}

}  // namespace
