// The room server program as its operator meets it: what it refuses to start
// on, what its log says about clients that send hostile texts, and the bounds
// it holds rooms and their caches to, on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/room_server.h"
#include "tests/server/raw_peer.h"
#include "tests/support/child_process.h"
#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;
using rawpeer::object;
using rawpeer::RawPeer;

const std::string kServer = std::string(MAZE_BINARY_DIR) + "/bin/mazerace-server";

fs::path scratchFile(const std::string& name, const std::string& text) {
  fs::path p = fs::temp_directory_path() / ("mazerace-operator-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(p) << text;
  return p;
}

struct Refusal {
  const char* what;
  std::vector<std::string> args;  // after the program; "@file" stands for a settings file of `file`
  std::string file;
  std::string message;  // a part of what it prints
};

TEST(ServerOperator, EachSettingOrOptionItCannotUseStopsItWithStatus2AndItsReason) {
  const std::vector<Refusal> cases = {
      {"a port past 65535",
       {"--port", "99999"},
       "",
       "--port is 99999; it takes a whole number from 0 to 65535"},
      {"a port that wrapped before", {"--port", "70000"}, "", "--port is 70000; it takes a whole number"},
      {"a negative port", {"--port", "-1"}, "", "--port is -1; it takes a whole number from 0 to 65535"},
      {"a port that is no number", {"--port", "abc"}, "", "--port is \"abc\"; it takes a whole number"},
      {"a user limit that is no number",
       {"--user-limit", "x"},
       "",
       "--user-limit is \"x\"; it takes a whole"},
      {"a user limit of 0",
       {"--user-limit", "0"},
       "",
       "--user-limit is 0; it takes a whole number from 1 to"},
      {"an option without its value", {"--port"}, "", "unknown option or missing value: --port"},
      {"an unknown option", {"--ports", "1"}, "", "unknown option or missing value: --ports"},
      {"a missing settings file",
       {"--settings", "/nonexistent/mazerace.json"},
       "",
       "cannot read settings file /nonexistent/mazerace.json: No such file or directory"},
      {"--settings without a file", {"--settings"}, "", "--settings needs a value"},
      {"a JSON syntax error",
       {"@file"},
       "{\n  \"server\": {\"port\": 1,}\n}\n",
       "is not valid JSON: syntax error at line 2, column 24"},
      {"a file that is no object", {"@file"}, "[1, 2]", "holds a list, not a JSON object"},
      {"a port typed as a text",
       {"@file"},
       R"({"server": {"port": "27600"}})",
       "server.port is \"27600\"; it takes a whole number from 0 to 65535"},
      {"a user limit past what the host holds",
       {"@file"},
       R"({"server": {"userLimit": 5000}})",
       "server.userLimit is 5000; it takes a whole number from 1 to " +
           std::to_string(server::kMaxUserLimit)},
      {"a fractional count",
       {"@file"},
       R"({"server": {"maxRoomsPerRegion": 2.5}})",
       "server.maxRoomsPerRegion is 2.5; it takes a whole number"},
      {"a silence below a second",
       {"@file"},
       R"({"server": {"maxSilence": 0}})",
       "server.maxSilence is 0; it takes a number from 1 to 3600"},
      {"a method list that is one text",
       {"@file"},
       R"({"server": {"allowedMethods": "Chat"}})",
       "server.allowedMethods is \"Chat\"; it takes a list of texts"},
      {"an application id that is no text (its value stays unshown)",
       {"@file"},
       R"({"server": {"appIds": [12345]}})",
       "server.appIds[0] is a number; it takes a text of 1 to 64 bytes"},
      {"a region with an address that is no text",
       {"@file"},
       R"({"net": {"regions": {"us": 27600}}})",
       "net.regions.us is 27600; it takes a text"},
      {"a region code too long for the wire",
       {"@file"},
       R"({"net": {"regions": {"a-very-long-region-code": "h:1"}}})",
       "net.regions has the key \"a-very-long-region-code\"; a key takes 1 to 16 bytes"},
      {"a bind address that does not resolve",
       {"@file"},
       R"({"server": {"bindAddress": "no-such-host.invalid"}})",
       "cannot resolve the bind address no-such-host.invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path file;
    std::vector<std::string> args{kServer};
    for (const auto& a : c.args) {
      if (a == "@file") {
        file = scratchFile("settings.json", c.file);
        args.insert(args.end(), {"--settings", file.string()});
      } else {
        args.push_back(a);
      }
    }
    harness::ChildProcess p;
    ASSERT_TRUE(p.start(args));
    ASSERT_TRUE(p.waitExit(10));
    p.finishReading();
    EXPECT_EQ(p.exitCode(), 2) << p.transcript();
    EXPECT_TRUE(p.logged(c.message)) << p.transcript();
    EXPECT_FALSE(p.logged("listening on port")) << p.transcript();
    if (!file.empty()) fs::remove(file);
  }
}

TEST(ServerOperator, HelpIsAnAnswerAndATakenPortSaysWhy) {
  harness::ChildProcess help;
  ASSERT_TRUE(help.start({kServer, "--help"}));
  ASSERT_TRUE(help.waitExit(10));
  help.finishReading();
  EXPECT_EQ(help.exitCode(), 0);
  EXPECT_TRUE(help.logged("usage: mazerace-server")) << help.transcript();

  harness::ServerProcess first;
  ASSERT_TRUE(first.started());
  harness::ChildProcess second;
  ASSERT_TRUE(second.start({kServer, "--port", std::to_string(first.port())}));
  ASSERT_TRUE(second.waitExit(10));
  second.finishReading();
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_TRUE(
      second.logged("cannot bind UDP 127.0.0.1:" + std::to_string(first.port()) + ": Address already in use"))
      << second.transcript();
}

// Room names, template paths, method names and version texts are the
// clients'; in the log they are quoted, so that none can start a line of its
// own or send a terminal an escape sequence.
TEST(ServerOperator, ClientTextsCannotForgeALogLineOrReachTheTerminalRaw) {
  harness::ServerProcess server(R"({"server": {"allowedMethods": ["Chat"]}})");
  ASSERT_TRUE(server.started());
  const std::string forged = "cut off: peer 1 (10.0.0.1:1): forged";
  RawPeer a(server.address());
  int actor = a.join("lobby\n" + forged + "\x1b[2J\x1b]0;owned\x07");
  ASSERT_NE(actor, 0);
  a.send(object(actor, 1, "Map/Fence\n" + forged, 10));
  a.send(object(actor, 2, "Player/Player", 10));
  netproto::Rpc call;
  call.f.viewId = actor * netproto::kViewIdsPerActor + 2;
  call.f.method = "Chat\r\n" + forged;
  call.f.arg = std::string("hi");
  a.send(call);
  a.serve(0.5);
  RawPeer b(server.address());
  b.send(netproto::Hello{netproto::kProtocolVersion, "eu", "not-an-app\n" + forged, "1.1"});
  b.serve(0.3);
  a.send(netproto::LeaveRoom{});
  a.serve(0.3);
  ASSERT_TRUE(server.stop());

  int quotedName = 0;
  for (const auto& line : server.lines()) {
    EXPECT_NE(line.rfind("cut off: peer 1 (10.0.0.1", 0), 0u) << "a forged line: " << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    EXPECT_EQ(line.find('\x07'), std::string::npos) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    if (line.find(R"(room "lobby\ncut off: peer 1)") != std::string::npos) ++quotedName;
  }
  EXPECT_GE(quotedName, 1) << "the room name shows quoted";
  EXPECT_TRUE(server.logged(R"(template "Map/Fence\ncut off)")) << "the refused template, quoted";
  EXPECT_TRUE(server.logged(R"(remote call "Chat\r\ncut off)")) << "the refused method, quoted";
}

// A handshake that never says hello writes no line of its own when it comes
// and at most its source's share when it times out.
TEST(ServerOperator, SilentConnectionsWriteAtMostTheirSourcesShareOfTheLog) {
  harness::ServerProcess server(R"({"server": {"handshakeTimeout": 0.3}})");
  ASSERT_TRUE(server.started());
  constexpr int kSilent = 100;
  std::vector<std::unique_ptr<netproto::ClientConnection>> silent;
  auto network = netproto::makeEnetNetwork();
  for (int i = 0; i < kSilent; ++i) silent.push_back(network->connect(server.address()));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto closed = [&] {
    int n = 0;
    for (auto& c : silent) {
      c->service();
      n += c->state() == netproto::ClientConnection::State::Closed;
    }
    return n;
  };
  while (closed() < kSilent && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(closed(), kSilent) << "every silent connection timed out";
  RawPeer honest(server.address());
  EXPECT_TRUE(honest.admit()) << "after them, a new player still gets in";
  ASSERT_TRUE(server.stop());
  int timedOut = 0, total = 0;
  for (const auto& line : server.lines()) {
    ++total;
    timedOut += line.rfind("timed out: ", 0) == 0;
    EXPECT_NE(line.rfind("connect: ", 0), 0u) << "no line for a connection as it comes";
  }
  EXPECT_EQ(timedOut, server::ServerLog::kLinesPerSource);
  // The rest is summed up as the server stops; the new player's admission came
  // after the source's share was used, so it is among them.
  EXPECT_TRUE(server.logged("held back: 41 more lines about 127.0.0.1 in the last"));
  EXPECT_TRUE(server.logged("(1 admitted, 40 timed out)"));
  EXPECT_LE(total, server::ServerLog::kLinesPerSource + 5)
      << "listening, admitted, held back, handshakes, stopped";
}

// A region holds at most maxRoomsPerRegion rooms and a source address makes at
// most maxRoomsPerAddress of them; the one refused learns why by its own cause,
// not by the user limit's 32757, and the log names the limit.
TEST(ServerOperator, RoomLimitsRefuseWithTheirOwnCauseAndALoggedReason) {
  struct Limit {
    const char* settings;
    const char* logged;
  };
  for (const Limit& l :
       {Limit{R"({"server": {"maxRoomsPerRegion": 3}})", "region eu holds its limit of 3 rooms"},
        Limit{R"({"server": {"maxRoomsPerAddress": 3}})", "127.0.0.1 has made its limit of 3 rooms"}}) {
    SCOPED_TRACE(l.settings);
    harness::ServerProcess server(l.settings);
    ASSERT_TRUE(server.started());
    std::vector<std::unique_ptr<RawPeer>> idle;
    for (int i = 0; i < 3; ++i) {
      idle.push_back(std::make_unique<RawPeer>(server.address()));
      ASSERT_NE(idle.back()->join("idle-" + std::to_string(i)), 0);
    }
    RawPeer late(server.address());
    ASSERT_TRUE(late.admit());
    late.send(netproto::CreateRoom{"", netproto::RoomOptionsMsg{}});
    auto refused = late.await<netproto::JoinFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->cause, netproto::kCauseRoomLimit);
    EXPECT_NE(refused->cause, netproto::kCauseServerFull);
    late.send(netproto::JoinOrCreate{"idle-1", netproto::RoomOptionsMsg{}});
    EXPECT_TRUE(late.await<netproto::JoinedRoom>()) << "joining a room that stands is no new room";
    EXPECT_TRUE(server.logged(l.logged)) << server.lines().back();
  }
}

// One room keeps at most maxRoomCacheBytes for late joiners, all rooms
// together at most maxCacheBytes; an object past either is refused, logged
// with its cause, and reaches nobody.
TEST(ServerOperator, TheRoomAndServerCacheBoundsRefuseObjectsWithTheirCauses) {
  harness::ServerProcess server(
      R"({"server": {"allowedTemplates": ["*"], "maxRoomCacheBytes": 65536, "maxCacheBytes": 1048576}})");
  ASSERT_TRUE(server.started());
  constexpr size_t kObject = 20000;
  // Three objects fit a room's 64 KB, a fourth does not.
  RawPeer a(server.address()), watcher(server.address());
  int actor = a.join("full");
  ASSERT_NE(actor, 0);
  ASSERT_NE(watcher.join("full"), 0);
  for (int n = 1; n <= 4; ++n) a.send(object(actor, n, "Test/Box", kObject));
  a.serve(0.5);
  watcher.serve(0.5);
  int seen = 0;
  for (auto& m : watcher.inbox) seen += std::holds_alternative<netproto::Instantiated>(m);
  EXPECT_EQ(seen, 3);
  EXPECT_TRUE(server.logged("over the room's cache bound")) << server.lines().back();

  // With sixteen rooms more of three objects, 51 of them (1.02 MB of the
  // server's 1 MiB) are kept; one room more takes one object more, then the
  // budget is spent.
  std::vector<std::unique_ptr<RawPeer>> fillers;
  for (int room = 1; room <= 16; ++room) {
    fillers.push_back(std::make_unique<RawPeer>(server.address()));
    int here = fillers.back()->join("filler-" + std::to_string(room));
    ASSERT_NE(here, 0);
    for (int n = 1; n <= 3; ++n) fillers.back()->send(object(here, n, "Test/Box", kObject));
    fillers.back()->serve(0.05);
  }
  a.serve(0.3);
  EXPECT_FALSE(server.logged("over the server's cache budget"));
  RawPeer last(server.address());
  int lastActor = last.join("last");
  ASSERT_NE(lastActor, 0);
  last.send(object(lastActor, 1, "Test/Box", kObject));
  last.serve(0.3);
  EXPECT_FALSE(server.logged("over the server's cache budget"));
  last.send(object(lastActor, 2, "Test/Box", kObject));
  last.serve(0.5);
  EXPECT_TRUE(server.logged("over the server's cache budget")) << server.lines().back();
  EXPECT_TRUE(server.alive());
}

}  // namespace
