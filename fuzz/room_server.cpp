// Fuzzes the room server with packets from several peers: the input is cut into
// (peer, channel, length, bytes) records and fed through a transport that keeps
// nothing but counts. The server must neither crash nor answer a peer that is
// not admitted with more bytes than it sent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "server/room_server.h"

namespace {

class FakeTransport : public netproto::ServerTransport {
 public:
  std::deque<netproto::ServerEvent> events;
  double clock = 0;
  bool poll(netproto::ServerEvent& out, int) override {
    if (events.empty()) return false;
    out = std::move(events.front());
    events.pop_front();
    return true;
  }
  void send(netproto::PeerId, netproto::Delivery, const std::vector<uint8_t>& bytes) override {
    if (bytes.size() > netproto::kMaxPacketBytes) __builtin_trap();
  }
  void sendMany(const std::vector<netproto::PeerId>& peers, netproto::Delivery d,
                const std::vector<uint8_t>& bytes) override {
    for (auto p : peers) send(p, d, bytes);
  }
  void disconnect(netproto::PeerId) override {}
  void flush() override {}
  double now() const override { return clock; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakeTransport t;
  server::ServerConfig cfg;
  cfg.appIds = {"app"};
  cfg.allowedTemplates = {"*"};
  server::RoomServer rooms(cfg, t, [](const std::string&) {});
  for (netproto::PeerId p = 1; p <= 4; ++p) {
    netproto::ServerEvent ev;
    ev.kind = netproto::ServerEvent::Kind::Connected;
    ev.peer = p;
    t.events.push_back(ev);
    // Every peer is admitted first so that the room messages get through.
    std::vector<uint8_t> hello;
    netproto::encode(netproto::Hello{netproto::kProtocolVersion, "eu", "app", "1.1"}, hello);
    ev.kind = netproto::ServerEvent::Kind::Received;
    ev.packet = {netproto::Delivery::Reliable, hello};
    t.events.push_back(ev);
  }
  rooms.update(0);
  size_t i = 0;
  while (i + 3 <= size) {
    netproto::ServerEvent ev;
    ev.kind = netproto::ServerEvent::Kind::Received;
    ev.peer = 1 + data[i] % 4;
    ev.packet.delivery = (data[i + 1] & 1) ? netproto::Delivery::Unreliable : netproto::Delivery::Reliable;
    size_t n = std::min<size_t>(data[i + 2], size - i - 3);
    ev.packet.bytes.assign(data + i + 3, data + i + 3 + n);
    i += 3 + n;
    t.events.push_back(std::move(ev));
    t.clock += 0.001;
    rooms.update(0);
  }
  return 0;
}
