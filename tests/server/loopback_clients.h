// Game clients of the server tests: each its own world with the real
// multiplayer client over ENet, pointed at a server process on loopback, and
// a listener of the connection reports.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/settings/settings.h"

namespace loopback {

// Lets the tests' own templates and methods through.
inline constexpr const char* kOpenSettings =
    R"({"server": {"allowedTemplates": ["*"], "allowedMethods": ["*"], "maxMessagesPerSecond": 400}})";

// Runs several game clients inside one test process and records what the network tells them. A
// Client owns a world, points its network settings at the test server and holds a Listener that
// notes the connection reports. A test calls connect and then runUntil, which drives the clients'
// frames until a condition holds. Box is the networked test object: it keeps the texts it is
// called with and carries its x position from the owner to the copies.
class Listener : public eng::Component {
 public:
  // In order of arrival and never cleared, so heard also finds reports from an earlier connection.
  std::vector<std::string> seen;
  int cause = 0;
  void OnConnectedToMaster() { seen.push_back("master"); }
  void OnJoinedRoom() { seen.push_back("joined"); }
  // A failure sets cause alone and adds nothing to seen, so heard cannot find it; cause stays 0
  // until one comes.
  void OnConnectionFail(int c) { cause = c; }
  void OnPlayerLeftRoom(int a) { seen.push_back("left:" + std::to_string(a)); }
  void OnJoinRandomFailed() { seen.push_back("random failed"); }
  void OnCreateRoomFailed() { seen.push_back("create failed"); }
  void OnJoinRoomFailed() { seen.push_back("join failed"); }
  void OnDisconnected() { seen.push_back("disconnected"); }
  bool heard(const std::string& what) const {
    return std::find(seen.begin(), seen.end(), what) != seen.end();
  }
  // These handlers override nothing; this table makes them known by name, so a new one needs an
  // entry here too.
  ENG_METHODS(Listener, ENG_METHOD(OnConnectedToMaster), ENG_METHOD(OnJoinedRoom),
              ENG_METHOD(OnConnectionFail), ENG_METHOD(OnPlayerLeftRoom), ENG_METHOD(OnJoinRandomFailed),
              ENG_METHOD(OnCreateRoomFailed), ENG_METHOD(OnJoinRoomFailed), ENG_METHOD(OnDisconnected))
};

class Box : public eng::Component, public net::StreamObserver {
 public:
  std::vector<std::string> heard;
  float streamed = 0;
  void onCreate() override { getComponent<net::NetworkView>()->observed = this; }
  void Hear(const std::string& s) { heard.push_back(s); }
  // One function serves both directions, so writing and reading must agree on a single float. A
  // read that yields nothing leaves the previous value in streamed.
  void serializeView(net::Stream& s, const net::MessageInfo&) override {
    if (s.isWriting())
      s.write(transform().position().x);
    else if (auto x = s.read<float>())
      streamed = *x;
  }
  ENG_METHODS(Box, ENG_METHOD(Hear))
};

struct Client {
  explicit Client(const std::string& address, const std::string& name)
      : world(eng::WorldConfig{name, 0.02f, 1.0f / 3, 1, false}) {
    net::ClientConfig c = net::configFromSettings();
    // Every region gets the test server's address, so the region code chosen in connect does not
    // matter for where the client ends up.
    for (auto& r : c.regions) r.address = address;
    net::configure(world, c);
    eng::World::Scope s(world);
    listener = world.createObject("listener")->addComponent<Listener>();
  }
  // Makes this client's world the current one while f runs. Several clients share one thread, so
  // code that relies on the current world has to go through here.
  template <class F>
  decltype(auto) in(F&& f) {
    eng::World::Scope s(world);
    return f();
  }
  void connect(const std::string& appId = settings::get<std::string>("net.appId", "")) {
    in([&] { net::connect(net::ConnectSettings{net::HostType::FixedRegion, "kr", appId}, "1.1"); });
  }
  // Returns the first live box among the root objects, or null when there is none.
  Box* box() {
    return in([]() -> Box* {
      for (auto* r : eng::World::current().roots())
        if (auto* b = r->getComponent<Box>(); b && !r->destroyRequested()) return b;
      return nullptr;
    });
  }
  eng::World world;
  Listener* listener;
};

// Runs the clients' frames in real time until cond holds.
inline bool runUntil(std::vector<Client*> clients, const std::function<bool()>& cond, double seconds = 10) {
  auto start = std::chrono::steady_clock::now();
  auto last = start;
  // The condition is checked before any frame or timeout, so one that already holds returns true
  // at once. It runs outside any client's scope and must use Client::in where it needs a world.
  while (!cond()) {
    auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - start).count() > seconds) return false;
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // The first pass has almost no elapsed time, so a frame is given at least a millisecond.
    for (auto* c : clients) c->world.frame(std::max(dt, 0.001f));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline void registerBox() {
  eng::Templates::add("Test/Box", [](eng::GameObject& root) {
    // The view is added before Box, whose onCreate looks it up on the same object.
    root.addComponent<net::NetworkView>();
    root.addComponent<Box>();
  });
}

}  // namespace loopback
