// A scripted run on the fixed clock plays the same game every time: two runs
// with the same seed and script, one of them drawing its frames much more
// slowly, meet the network's time-out at the same frame and end on the same
// picture.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "app/client/client_app.h"
#include "app/client/virtual_display.h"
#include "platform/net/net.h"
#include "region_table.h"

namespace {

namespace fs = std::filesystem;

// A UDP port on loopback that takes every packet and never answers: a room
// server that does not come.
class SilentPort {
 public:
  SilentPort() {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
  }
  ~SilentPort() {
    if (fd_ >= 0) close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct Played {
  long connecting = -1, offline = -1;  // the frames where the client began to connect and gave up
  double waitedSeconds = 0;            // wall time from the first to the last of those frames
  std::string picture;                 // the last frame, as written
  std::string error;
};

TEST(ClientReplay, TheSameSeedAndScriptPlayTheSameGameHoweverFastTheFramesAreDrawn) {
  client::VirtualDisplay display;
  std::string err;
  ASSERT_TRUE(display.start(640, 360, &err)) << err;
  SilentPort silent;
  ASSERT_GT(silent.port(), 0);
  clienttest::RegionTable regions("127.0.0.1:" + std::to_string(silent.port()));

  // The first start: the nickname popup is closed, then the free start; the
  // race can begin only once the client has given up on the server and plays
  // single-player. Two seconds of region ping without an answer take the
  // first run a second or two of wall time; the slow one draws every frame
  // of the wait at least 25 ms apart, so its 120 frames take three seconds or
  // more of wall time however busy the machine is.
  auto play = [&](int index, std::chrono::milliseconds perFrame) {
    Played run;
    std::chrono::steady_clock::time_point waitStarted;
    fs::path dir = fs::path(MAZE_BINARY_DIR) / "tests" / ("client_replay_" + std::to_string(index));
    fs::remove_all(dir);
    client::ClientOptions o;
    o.width = 640;
    o.height = 360;
    o.hidden = true;
    o.frames = 420;
    o.randomSeed = 11;
    o.dataDir = (dir / "data").string();
    o.screenshot = (dir.string() + ".png");
    o.script = "at 1.5 tap NickName/Close; at 4.2 tap StartButton; from 5 to 7 axis 0 1";
    o.afterFrame = [&](eng::World&, long frame) {
      if (run.connecting < 0 && net::connecting()) {
        run.connecting = frame;
        waitStarted = std::chrono::steady_clock::now();
      }
      if (run.offline < 0 && net::offlineMode()) {
        run.offline = frame;
        run.waitedSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStarted).count();
      }
      if (perFrame.count() && run.connecting >= 0 && run.offline < 0) std::this_thread::sleep_for(perFrame);
    };
    client::ClientResult r = client::runClient(o);
    run.error = r.exitCode ? r.error : "";
    std::ifstream in(o.screenshot, std::ios::binary);
    run.picture.assign(std::istreambuf_iterator<char>(in), {});
    std::cout << "run " << index << ": connecting at frame " << run.connecting << ", offline at frame "
              << run.offline << ", picture " << o.screenshot << "\n";
    return run;
  };
  Played quick = play(1, std::chrono::milliseconds(0));
  Played slow = play(2, std::chrono::milliseconds(25));
  std::cout << "wall time of the wait: " << quick.waitedSeconds << " s and " << slow.waitedSeconds << " s\n";
  // On the wall clock the slow run's two seconds would have ended well
  // before its 120th frame.
  ASSERT_GT(slow.waitedSeconds, 2.8);

  ASSERT_EQ(quick.error, "");
  ASSERT_EQ(slow.error, "");
  ASSERT_GE(quick.connecting, 0);
  // The ping gives up after its two seconds of game time, in both runs.
  EXPECT_NEAR(quick.offline - quick.connecting, 120, 2);
  EXPECT_EQ(slow.connecting, quick.connecting);
  EXPECT_EQ(slow.offline, quick.offline);
  EXPECT_FALSE(quick.picture.empty());
  EXPECT_TRUE(slow.picture == quick.picture) << "the two runs ended on different pictures";
}

}  // namespace
