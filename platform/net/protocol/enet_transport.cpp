#include "platform/net/protocol/enet_transport.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace netproto {

namespace {

void initEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() == 0) std::atexit(enet_deinitialize);
  });
}

constexpr int kServerSocketBuffer = 4 * 1024 * 1024;

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void limitHost(ENetHost* host) {
  host->maximumPacketSize = kMaxPacketBytes;
  host->maximumWaitingData = kMaxWaitingBytes;
}

// ENet shrinks a peer's reliable window and drops unreliable packets when the
// round trip wavers (its packet throttle). Our traffic is small and a stream
// record is worth more late than never, so the throttle stays fully open.
void keepThrottleOpen(ENetPeer* peer) {
  enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

enet_uint32 flagsFor(Delivery d) {
  return d == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
}
enet_uint8 channelFor(Delivery d) {
  return d == Delivery::Reliable ? 0 : 1;
}

bool resolve(const std::string& address, ENetAddress& out) {
  std::string host;
  int port = 0;
  if (!splitAddress(address, host, port)) return false;
  if (enet_address_set_host(&out, host.c_str()) != 0) return false;
  out.port = static_cast<enet_uint16>(port);
  return true;
}

class EnetConnection : public ClientConnection {
 public:
  EnetConnection(ENetHost* host, ENetPeer* peer) : host_(host), peer_(peer) {}
  ~EnetConnection() override {
    close();
    enet_host_destroy(host_);
  }
  State state() const override { return state_; }
  void service() override {
    if (state_ == State::Closed) return;
    ENetEvent ev;
    while (state_ != State::Closed && enet_host_service(host_, &ev, 0) > 0) {
      switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
          state_ = State::Connected;
          keepThrottleOpen(peer_);
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          state_ = State::Closed;
          peer_ = nullptr;
          break;
        case ENET_EVENT_TYPE_RECEIVE: {
          Packet p;
          p.delivery = ev.channelID == 0 ? Delivery::Reliable : Delivery::Unreliable;
          p.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
          enet_packet_destroy(ev.packet);
          in_.push_back(std::move(p));
          break;
        }
        default:
          break;
      }
    }
  }
  void send(Delivery d, const std::vector<uint8_t>& bytes) override {
    if (state_ != State::Connected || !peer_) return;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), flagsFor(d));
    if (p && enet_peer_send(peer_, channelFor(d), p) < 0) enet_packet_destroy(p);
  }
  bool receive(Packet& out) override {
    if (in_.empty()) return false;
    out = std::move(in_.front());
    in_.pop_front();
    return true;
  }
  void close() override {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    if (peer_) {
      enet_host_flush(host_);
      enet_peer_disconnect_now(peer_, 0);
      peer_ = nullptr;
    }
  }

 private:
  ENetHost* host_;
  ENetPeer* peer_;
  State state_ = State::Connecting;
  std::deque<Packet> in_;
};

class EnetNetwork : public ClientNetwork {
 public:
  std::unique_ptr<ClientConnection> connect(const std::string& address) override {
    initEnet();
    ENetAddress addr;
    if (!resolve(address, addr)) return nullptr;
    ENetHost* host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host) return nullptr;
    limitHost(host);
    ENetPeer* peer = enet_host_connect(host, &addr, kChannelCount, 0);
    if (!peer) {
      enet_host_destroy(host);
      return nullptr;
    }
    enet_peer_timeout(peer, 0, 3000, 10000);
    return std::make_unique<EnetConnection>(host, peer);
  }
  double now() const override { return steadySeconds(); }
};

}  // namespace

bool splitAddress(const std::string& address, std::string& host, int& port) {
  size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size()) return false;
  host = address.substr(0, colon);
  char* end = nullptr;
  long p = std::strtol(address.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || p <= 0 || p > 65535) return false;
  port = static_cast<int>(p);
  return true;
}

std::shared_ptr<ClientNetwork> makeEnetNetwork() {
  return std::make_shared<EnetNetwork>();
}

// ---- server ----

struct EnetServer::Impl {
  // A peer id is the peer's slot in the host and a serial that tells one
  // connection in that slot from the next one; the id is kept in the peer's
  // data, so that finding the peer of an id is an index and a compare.
  static constexpr PeerId kSlots = ENET_PROTOCOL_MAXIMUM_PEER_ID + 1;
  static constexpr PeerId kMaxSerial = 0xFFFFFFFFu / kSlots;
  ENetHost* host = nullptr;
  PeerId nextSerial = 1;
  int peerTimeoutMs = 10000;
  double start = steadySeconds();

  static PeerId idOf(const ENetPeer* p) { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(p->data)); }
  ENetPeer* peer(PeerId id) const {
    size_t slot = id % kSlots;
    if (id == 0 || slot >= host->peerCount) return nullptr;
    ENetPeer* p = &host->peers[slot];
    return idOf(p) == id ? p : nullptr;
  }
  bool translate(ENetEvent& ev, ServerEvent& out) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        PeerId id = nextSerial * kSlots + static_cast<PeerId>(ev.peer - host->peers);
        if (++nextSerial > kMaxSerial) nextSerial = 1;
        ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        enet_peer_timeout(ev.peer, 0, static_cast<enet_uint32>(peerTimeoutMs / 2),
                          static_cast<enet_uint32>(peerTimeoutMs));
        keepThrottleOpen(ev.peer);
        out.kind = ServerEvent::Kind::Connected;
        out.peer = id;
        char ip[64] = "?";
        enet_address_get_host_ip(&ev.peer->address, ip, sizeof ip);
        out.address = std::string(ip) + ":" + std::to_string(ev.peer->address.port);
        return true;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        PeerId id = idOf(ev.peer);
        ev.peer->data = nullptr;
        if (id == 0) return false;  // cut off by us already
        out.kind = ServerEvent::Kind::Disconnected;
        out.peer = id;
        return true;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        PeerId id = idOf(ev.peer);
        out.kind = ServerEvent::Kind::Received;
        out.peer = id;
        out.packet.delivery = ev.channelID == 0 ? Delivery::Reliable : Delivery::Unreliable;
        out.packet.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
        return id != 0;
      }
      default:
        return false;
    }
  }
};

EnetServer::EnetServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

EnetServer::~EnetServer() {
  if (impl_->host) {
    for (size_t i = 0; i < impl_->host->peerCount; ++i)
      if (impl_->host->peers[i].data) enet_peer_disconnect_now(&impl_->host->peers[i], 0);
    enet_host_flush(impl_->host);
    enet_host_destroy(impl_->host);
  }
}

std::unique_ptr<EnetServer> EnetServer::listen(const EnetServerOptions& o, std::string* error) {
  initEnet();
  ENetAddress addr;
  if (enet_address_set_host(&addr, o.bindAddress.c_str()) != 0) {
    if (error) *error = "cannot resolve the bind address " + o.bindAddress;
    return nullptr;
  }
  addr.port = static_cast<enet_uint16>(o.port);
  ENetHost* host = enet_host_create(&addr, std::min<size_t>(o.maxPeers, ENET_PROTOCOL_MAXIMUM_PEER_ID),
                                    kChannelCount, 0, 0);
  if (!host) {
    if (error) *error = "cannot bind UDP port " + std::to_string(o.port);
    return nullptr;
  }
  limitHost(host);
  // Room for bursts from many peers (the kernel caps it at its own maximum).
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kServerSocketBuffer);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kServerSocketBuffer);
  auto impl = std::make_unique<Impl>();
  impl->host = host;
  impl->peerTimeoutMs = o.peerTimeoutMs;
  return std::unique_ptr<EnetServer>(new EnetServer(std::move(impl)));
}

int EnetServer::port() const {
  return impl_->host->address.port;
}

bool EnetServer::poll(ServerEvent& out, int timeoutMs) {
  ENetEvent ev;
  // Events already received come first, without touching the socket.
  while (enet_host_check_events(impl_->host, &ev) > 0)
    if (impl_->translate(ev, out)) return true;
  while (enet_host_service(impl_->host, &ev, static_cast<enet_uint32>(timeoutMs)) > 0) {
    if (impl_->translate(ev, out)) return true;
    timeoutMs = 0;
  }
  return false;
}

void EnetServer::send(PeerId id, Delivery d, const std::vector<uint8_t>& bytes) {
  ENetPeer* p = impl_->peer(id);
  if (!p) return;
  ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(), flagsFor(d));
  if (pk && enet_peer_send(p, channelFor(d), pk) < 0) enet_packet_destroy(pk);
}

void EnetServer::sendMany(const std::vector<PeerId>& ids, Delivery d, const std::vector<uint8_t>& bytes) {
  if (ids.empty()) return;
  ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(), flagsFor(d));
  if (!pk) return;
  for (PeerId id : ids)
    if (ENetPeer* p = impl_->peer(id)) enet_peer_send(p, channelFor(d), pk);
  if (pk->referenceCount == 0) enet_packet_destroy(pk);
}

void EnetServer::disconnect(PeerId id) {
  ENetPeer* p = impl_->peer(id);
  if (!p) return;
  p->data = nullptr;
  enet_peer_disconnect_now(p, 0);
}

void EnetServer::flush() {
  enet_host_flush(impl_->host);
}

double EnetServer::now() const {
  return steadySeconds() - impl_->start;
}

}  // namespace netproto
