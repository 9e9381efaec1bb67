// The same race, shorter, against the real room server program on loopback,
// with every client its own headless program driven by a script (the walk
// through the joystick is the autopilot's).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/headless_process.h"
#include "tests/support/redis_process.h"
#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own: the clients' settings and data directories.
struct Scratch {
  Scratch() {
    root = fs::temp_directory_path() / ("mazerace-loopback-" + std::to_string(::getpid()));
    fs::create_directories(root);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

// Every region of the clients' table leads to the test's server.
std::string clientSettings(const std::string& address) {
  std::string regions;
  for (const char* r : {"us", "eu", "jp", "asia", "au", "kr", "sa", "usw"})
    regions += std::string(regions.empty() ? "" : ",") + "\"" + r + "\":\"" + address + "\"";
  return "{\"net\":{\"regions\":{" + regions + "}}}";
}

// Waits until the program has printed a line starting with the prefix.
bool printed(harness::HeadlessProcess& p, const std::string& prefix, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (!p.line(prefix).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(Loopback, ClientProgramsRaceOnTheRealServer) {
  harness::ServerProcess server;
  ASSERT_TRUE(server.started());
  Scratch dir;
  const fs::path settings = dir.root / "client.json";
  std::ofstream(settings) << clientSettings(server.address());

  // Game seconds run four times as fast as the wall clock; the network is real.
  auto client = [&](const char* name, const std::string& script) {
    return std::make_unique<harness::HeadlessProcess>(
        std::vector<std::string>{"--settings", settings.string(), "--data-dir", (dir.root / name).string(),
                                 "--realtime", "--speed", "4", "--step-timeout", "90", "--script", script});
  };
  auto runner =
      client("runner", "room; maze; spawn; start; key 1; box 1; chat hello maze; players 3; wait 1");
  ASSERT_TRUE(printed(*runner, "room ", 15)) << runner->transcript();
  auto watcher =
      client("watcher", "room; maze; spawn; players 2; see-move 6; hear hello maze; players 3; wait 1");
  // The late joiner comes once the runner is through the first box.
  ASSERT_TRUE(printed(*runner, "said ", 60)) << runner->transcript();
  auto late = client("late", "room; maze; players 2; spawn; players 3; wait 3");

  EXPECT_EQ(runner->wait(60), 0) << runner->transcript();
  EXPECT_EQ(watcher->wait(30), 0) << watcher->transcript();
  EXPECT_EQ(late->wait(30), 0) << late->transcript();

  EXPECT_NE(runner->line("room ").find("master=1"), std::string::npos) << "the first client makes the room";
  const std::string room = runner->line("room ").substr(0, runner->line("room ").find(" players"));
  EXPECT_EQ(watcher->line("room ").rfind(room, 0), 0u) << "one room";
  EXPECT_EQ(late->line("room ").rfind(room, 0), 0u) << "the late joiner finds the same room";
  const std::string maze = runner->line("maze ");
  ASSERT_FALSE(maze.empty());
  EXPECT_EQ(watcher->line("maze "), maze) << "every client builds the master's maze";
  EXPECT_EQ(late->line("maze "), maze);
  EXPECT_FALSE(runner->line("opened the box of stage 1").empty());
  const std::string me = runner->line("spawned ").substr(8);
  EXPECT_EQ(watcher->line("saw "), watcher->line("saw " + me)) << "the watcher saw the runner move";
  EXPECT_FALSE(watcher->line("heard " + me + ": hello maze").empty());
  // A normal start reads as one: the random join that finds no room yet and
  // the maze carver's own diagnostics stay off the console.
  for (auto* p : {runner.get(), watcher.get(), late.get()}) {
    EXPECT_EQ(p->transcript().find("OnJoinRandomFailed"), std::string::npos) << p->transcript();
    EXPECT_EQ(p->transcript().find("info: start\n"), std::string::npos) << p->transcript();
  }
  EXPECT_TRUE(server.stop()) << "the server stops cleanly";
}

// Without --realtime a script runs on the game's own clock, far faster than
// the network: a step that times out before the connection could even fail
// (nothing answers here) says what is missing.
TEST(Loopback, AStepThatTimesOutOnTheGameClockSaysTheNetworkNeedsRealtime) {
  std::string address;
  {
    harness::ServerProcess gone;
    ASSERT_TRUE(gone.started());
    address = gone.address();
  }
  Scratch dir;
  const fs::path settings = dir.root / "client.json";
  std::ofstream(settings) << clientSettings(address);
  harness::HeadlessProcess fast({"--settings", settings.string(), "--data-dir", (dir.root / "fast").string(),
                                 "--step-timeout", "20", "--script", "room"});
  EXPECT_EQ(fast.wait(30), 1) << fast.transcript();
  EXPECT_FALSE(fast.line("script failed at step 1 (room): timed out").empty()) << fast.transcript();
  EXPECT_NE(
      fast.transcript().find("the network runs on the wall clock: against a room server add --realtime"),
      std::string::npos)
      << fast.transcript();

  harness::HeadlessProcess help({"--help"});
  EXPECT_EQ(help.wait(10), 0);
  EXPECT_FALSE(help.line("usage: mazerace-headless").empty()) << help.transcript();
}

// A whole race of three client programs on the real server: through every
// tunnel to the goal one after the other, the end wait, the next maze.
// Three client programs race a whole maze, each entering through the server
// address it is given; the players reach the goal in turn. What each printed
// goes to *transcripts.
void raceTheWholeMaze(const std::vector<std::string>& entries,
                      std::vector<std::string>* transcripts = nullptr) {
  Scratch dir;
  auto settingsFor = [&](size_t i) {
    const fs::path settings = dir.root / ("client" + std::to_string(i) + ".json");
    std::ofstream(settings) << clientSettings(entries[i % entries.size()]);
    return settings.string();
  };

  // Ten game seconds to a wall second. The players reach the goal in turn, each
  // once it has seen the flags of those before it; none of them dies on the way.
  auto client = [&](size_t i, const char* name, const std::string& toGoal, bool watch) {
    std::vector<std::string> args{
        "--settings",
        settingsFor(i),
        "--data-dir",
        (dir.root / name).string(),
        "--realtime",
        "--speed",
        "10",
        "--step-timeout",
        "600",
        "--script",
        "room; maze; spawn; invincible; start; race; " + toGoal + "; flags 3; next; wait 3"};
    if (watch) args.push_back("--watch");
    return std::make_unique<harness::HeadlessProcess>(args);
  };
  auto first = client(0, "first", "goal", true);
  ASSERT_TRUE(printed(*first, "room ", 15)) << first->transcript();
  auto second = client(1, "second", "flags 1; goal", false);
  auto third = client(2, "third", "flags 2; goal", false);

  EXPECT_EQ(first->wait(120), 0) << first->transcript();
  EXPECT_EQ(second->wait(30), 0) << second->transcript();
  EXPECT_EQ(third->wait(30), 0) << third->transcript();

  std::vector<harness::HeadlessProcess*> all{first.get(), second.get(), third.get()};
  std::vector<std::string> names;
  for (auto* p : all) names.push_back(p->line("spawned ").substr(8));
  if (transcripts)
    for (auto* p : all) transcripts->push_back(p->transcript());
  const std::string maze = first->line("maze ");
  const std::string next = first->line("next maze ");
  ASSERT_FALSE(next.empty()) << first->transcript();
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(names[i]);
    auto roomName = [](const std::string& line) { return line.substr(0, line.find(" players=")); };
    EXPECT_EQ(roomName(all[i]->line("room ")), roomName(first->line("room "))) << "one room";
    EXPECT_EQ(all[i]->line("maze "), maze) << "one maze";
    EXPECT_FALSE(all[i]->line("through stage 8").empty());
    EXPECT_FALSE(all[i]
                     ->line("finished " + names[i] + " rank " + std::to_string(i + 1) +
                            (i == 0 ? " (Map/Flag)" : " (Map/Flag2)"))
                     .empty())
        << all[i]->transcript();
    EXPECT_FALSE(all[i]->line("flags 1. " + names[0] + " 2. " + names[1] + " 3. " + names[2]).empty())
        << "the three flags by rank";
    EXPECT_EQ(all[i]->line("next maze "), next) << "the master's next maze on every client";
  }
  EXPECT_NE(next.substr(5), maze) << "a new maze";
  // The first client's view of the race: every gate pass of every player, the
  // finish and the end-of-race reminder.
  for (const std::string& n : names)
    for (const char* gate : {"first", "second", "third", "fourth", "fifth", "sixth", "seventh"})
      EXPECT_FALSE(first->line(std::string("info: ") + n + " has passed the " + gate + " stage").empty())
          << n << ", gate " << gate;
  EXPECT_FALSE(first->line("alert: " + names[0] + " has passed through the maze").empty());
  EXPECT_FALSE(first->line("notice: " + names[0] + " has cleared the maze").empty());
  EXPECT_FALSE(first->line("rank board:").empty());
}

TEST(Loopback, ClientProgramsRaceTheWholeMazeOnTheRealServer) {
  harness::ServerProcess server;
  ASSERT_TRUE(server.started());
  raceTheWholeMaze({server.address()});
  EXPECT_TRUE(server.stop()) << "the server stops cleanly";
}

// The region's room directory sends the clients that enter through the other
// process to the room's process before they join.
TEST(Loopback, ClientProgramsRaceTheWholeMazeInARegionOfTwoProcesses) {
  if (!harness::RedisProcess::available())
    GTEST_SKIP() << "redis-server is not installed (scripts/packages.txt lists it): no region test";
  harness::RedisProcess redis;
  ASSERT_TRUE(redis.started()) << redis.transcript();
  harness::ServerProcess a("{}", {"--redis", redis.address()}), b("{}", {"--redis", redis.address()});
  ASSERT_TRUE(a.started() && b.started());
  std::vector<std::string> said;
  raceTheWholeMaze({a.address(), b.address()}, &said);
  ASSERT_EQ(said.size(), 3u);
  EXPECT_NE(said[1].find("the room is served by " + a.address()), std::string::npos)
      << "the second client entered through the other process\n"
      << said[1];
  EXPECT_TRUE(a.stop() && b.stop()) << "both processes stop cleanly";
}

}  // namespace
