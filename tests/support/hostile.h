// A hostile client in a room of honest ones: a modified game client that sends
// the game's own messages (remote calls on its own player object or on the
// copies of other clients' objects, network objects with spawn data of its
// choosing) with valid, forged and garbage arguments, as fast as the room server
// lets one client send, while the honest clients play on. It keeps how long the
// other clients' frames took meanwhile.
//
//   hostile::Flood flood(room.h, kHostile);
//   flood.run({hostile::call("GamefinishAll", std::string("Bob"))}, 10);
//   EXPECT_LT(flood.slowestFrame(), hostile::kFrameBound);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "platform/engine/engine.h"
#include "platform/net/net.h"
#include "tests/support/harness.h"

namespace hostile {

// Messages a second the flood sends: the server's limit for one client (120)
// less room for the client's own stream and keep-alive pings. Over the limit
// the server cuts the client off, which is the server's own defence.
inline constexpr int kRate = 100;

// A bound on the frame of a client under a flood: the game's fixed step
// (20 ms), three times that in the sanitized build (which runs five to ten
// times slower). A client with the largest real maze takes well under a
// millisecond; the floods this bound catches cost tens to hundreds of
// milliseconds a frame, and a client at the bounds of what another client can
// make it hold (500 cast objects, the largest maze the map code lets through)
// takes one or two.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kFrameBound = 0.060;
#else
inline constexpr double kFrameBound = 0.020;
#endif

// One message of a flood, sent with the hostile client's world current.
using Send = std::function<void()>;

// The hostile client's own player object's view (null while it has none).
net::NetworkView* ownPlayer();
// This client's copy of the player object of an actor.
net::NetworkView* playerOf(int actor);
// This client's copy of a network object.
net::NetworkView* viewById(int viewId);

// A remote call to all on the view that `on` picks (default: its own player).
Send call(std::string method, eng::Value arg, std::function<net::NetworkView*()> on = ownPlayer);
// A network object of the hostile client (a room object when `room`; the
// client must be the master then).
Send spawn(std::string path, eng::ValueList data, eng::Vec3 at = {}, bool room = false);

// Every message an alert label of one client shows while it is watched after
// each frame (a label shows a message for at least one frame, and is idle for
// at least one between two), and the messages still waiting.
class LabelWatch {
 public:
  LabelWatch(harness::Harness& h, int client, eng::Ref<UI_AlertText> ViewManager::*label)
      : h_(h), client_(client), label_(label) {}
  void look();
  // What was shown, then what still waits.
  std::vector<std::string> all();

 private:
  const UI_AlertText& label() const;

  harness::Harness& h_;
  int client_;
  eng::Ref<UI_AlertText> ViewManager::*label_;
  bool showing_ = false;
  std::vector<std::string> shown_;
};

class Flood {
 public:
  Flood(harness::Harness& h, int hostile) : h_(h), hostile_(hostile) {}

  // Sends the messages in turn, `perSecond` of them a second, for `seconds` of
  // the harness's time, stepping the whole room meanwhile. A flood that makes
  // the server cut the hostile client off fails the test.
  Flood& run(const std::vector<Send>& messages, double seconds, int perSecond = kRate);
  // Steps the room without sending (the effects of a flood play out).
  Flood& wait(double seconds);

  // Runs after every step of the room (to watch the honest clients).
  Flood& onStep(std::function<void()> f) {
    onStep_ = std::move(f);
    return *this;
  }

  // Messages sent so far.
  int sent() const { return sent_; }
  // The slowest frame of another client while this flood ran or waited, in
  // wall seconds, and the frame time below which nine of ten of them stayed.
  double slowestFrame() const;
  double frame90() const;

 private:
  void step();

  harness::Harness& h_;
  int hostile_;
  int sent_ = 0;
  std::vector<double> frames_;
  std::function<void()> onStep_;
};

}  // namespace hostile
