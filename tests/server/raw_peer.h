// A client of the real room server that speaks the wire protocol itself over
// ENet, so that a test can send what the game's client never would: names with
// line breaks, objects near the cache bounds, calls with huge arguments.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/protocol/enet_transport.h"
#include "platform/net/protocol/wire.h"
#include "platform/settings/settings.h"

namespace rawpeer {

class RawPeer {
 public:
  explicit RawPeer(const std::string& address) : conn_(netproto::makeEnetNetwork()->connect(address)) {}

  bool closed() const { return !conn_ || conn_->state() == netproto::ClientConnection::State::Closed; }

  template <class M>
  void send(const M& m) {
    std::vector<uint8_t> bytes;
    if (!netproto::encode(m, bytes)) return;
    conn_->send(M::type == netproto::MessageType::Stream ? netproto::Delivery::Unreliable
                                                         : netproto::Delivery::Reliable,
                bytes);
    conn_->service();
  }

  // Serves the connection for a while, keeping what arrives.
  void serve(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < until);
  }

  // The first message of type M that arrives within `seconds` (taken out of
  // the inbox with everything before it).
  template <class M>
  std::optional<M> await(double seconds = 5) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      pump();
      for (size_t i = 0; i < inbox.size(); ++i)
        if (auto* m = std::get_if<M>(&inbox[i])) {
          M out = *m;
          inbox.erase(inbox.begin(), inbox.begin() + static_cast<long>(i) + 1);
          return out;
        }
      if (closed() || std::chrono::steady_clock::now() > until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Connected and admitted in the region, with the shipped application id.
  bool admit(const std::string& region = "eu") {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (conn_ && conn_->state() == netproto::ClientConnection::State::Connecting &&
           std::chrono::steady_clock::now() < until)
      pump();
    if (!conn_ || conn_->state() != netproto::ClientConnection::State::Connected) return false;
    send(netproto::Hello{netproto::kProtocolVersion, region, settings::get<std::string>("net.appId", ""),
                         "1.1"});
    return await<netproto::Welcome>().has_value();
  }

  // Admitted and in the named room: its actor number, or 0.
  int join(const std::string& room) {
    if (!admit()) return 0;
    send(netproto::JoinOrCreate{room, netproto::RoomOptionsMsg{}});
    auto joined = await<netproto::JoinedRoom>();
    return joined ? joined->localActor : 0;
  }

  std::vector<netproto::Message> inbox;

 private:
  void pump() {
    if (!conn_) return;
    conn_->service();
    netproto::Packet p;
    while (conn_->receive(p)) {
      netproto::Message m;
      if (netproto::decode(p.bytes.data(), p.bytes.size(), m)) inbox.push_back(std::move(m));
    }
  }
  std::unique_ptr<netproto::ClientConnection> conn_;
};

// An object of the actor's, with `bytes` of instantiation data.
inline netproto::Instantiate object(int actor, int n, const std::string& path, size_t bytes) {
  netproto::Instantiate m;
  m.f.viewId = actor * netproto::kViewIdsPerActor + n;
  m.f.path = path;
  m.f.data = {std::string(bytes, 'm')};
  return m;
}

}  // namespace rawpeer
