#include "platform/net/protocol/enet_transport.h"

#include <enet/enet.h>

#include "platform/net/protocol/send_hold.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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

// A handshake's round trip as ENet is told it: longer than a handshake lives,
// so that its answer goes out once per request (see EnetServer::Impl).
constexpr enet_uint32 kAnswerOnceMs = static_cast<enet_uint32>(kHandshakeSeconds * 1000) * 4;
// A handshake answered this recently is not pushed out for a newer request.
constexpr double kAnswerGraceSeconds = 0.1;

std::string hostText(enet_uint32 host) {
  ENetAddress a{host, 0};
  char ip[64] = "?";
  enet_address_get_host_ip(&a, ip, sizeof ip);
  return ip;
}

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

DatagramLook lookAtDatagram(const uint8_t* d, size_t n, bool checksum, size_t maxPacketBytes) {
  DatagramLook look;
  enet_uint16 word = 0;
  if (n < sizeof word) return look;
  std::memcpy(&word, d, sizeof word);
  word = ENET_NET_TO_HOST_16(word);
  const enet_uint16 flags = word & ENET_PROTOCOL_HEADER_FLAG_MASK;
  const enet_uint16 peerId = word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return look;  // ENet drops it (no compressor)
  size_t at = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader)
                                                            : offsetof(ENetProtocolHeader, sentTime);
  if (checksum) at += sizeof(enet_uint32);
  if (peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    // Only a datagram without a peer id opens a connection, with a connect first.
    ENetProtocolConnect c;
    if (n < at + sizeof c) return look;
    std::memcpy(&c, d + at, sizeof c);
    if ((c.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return look;
    look.kind = DatagramLook::Kind::ConnectRequest;
    look.connectId = c.connectID;
    return look;
  }
  look.kind = DatagramLook::Kind::ForPeer;
  look.peerId = peerId;
  look.session =
      static_cast<uint8_t>((word & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT);
  // The commands, each with the data it carries, as ENet walks them.
  while (at + sizeof(ENetProtocolCommandHeader) <= n) {
    const enet_uint8 command = d[at] & ENET_PROTOCOL_COMMAND_MASK;
    if (command >= ENET_PROTOCOL_COMMAND_COUNT) break;
    const size_t size = enet_protocol_command_size(command);
    ENetProtocol c;
    if (size == 0 || size > sizeof c || at + size > n) break;
    std::memcpy(&c, d + at, size);
    size_t data = 0;
    switch (command) {
      case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
        data = ENET_NET_TO_HOST_16(c.sendReliable.dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
        data = ENET_NET_TO_HOST_16(c.sendUnreliable.dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        data = ENET_NET_TO_HOST_16(c.sendUnsequenced.dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
        data = ENET_NET_TO_HOST_16(c.sendFragment.dataLength);
        if (ENET_NET_TO_HOST_32(c.sendFragment.totalLength) > maxPacketBytes) {
          look.oversizedPacket = ENET_NET_TO_HOST_32(c.sendFragment.totalLength);
          return look;
        }
        break;
      default:
        break;
    }
    at += size + data;
  }
  return look;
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
  // Handshakes in progress, by peer slot: when the request came (-1: none).
  std::vector<double> handshakeSince;
  double lastSweep = 0;
  HandshakeCounts counts;
  std::unordered_map<enet_uint32, unsigned long long> letGoBySource;  // bounded, see letGo
  // Connections that announced a packet over the limit: by slot, and waiting
  // to be reported.
  std::vector<bool> oversizeNoted;
  std::deque<ServerEvent> oversized;

  // What goes to the peers, held for a moment (sendHoldSeconds).
  std::unique_ptr<SendHold> hold;

  // The server whose host is being serviced on this thread (for intercept).
  static thread_local Impl* servicing;

  static PeerId idOf(const ENetPeer* p) { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(p->data)); }
  ENetPeer* peer(PeerId id) const {
    size_t slot = id % kSlots;
    if (id == 0 || slot >= host->peerCount) return nullptr;
    ENetPeer* p = &host->peers[slot];
    return idOf(p) == id ? p : nullptr;
  }
  size_t slot(const ENetPeer* p) const { return static_cast<size_t>(p - host->peers); }

  // ENet's hook for every datagram received, before ENet reads it: 1 drops it.
  static int ENET_CALLBACK intercept(ENetHost* h, ENetEvent*) {
    Impl* self = servicing;
    return self && self->host == h && !self->screen() ? 1 : 0;
  }

  // False for a datagram that ENet is not to read: a connect request that
  // gets no handshake of its own.
  bool screen() {
    const DatagramLook look = lookAtDatagram(host->receivedData, host->receivedDataLength,
                                             host->checksum != nullptr, host->maximumPacketSize);
    if (look.kind == DatagramLook::Kind::ConnectRequest)
      return openHandshake(host->receivedAddress, look.connectId);
    if (look.kind == DatagramLook::Kind::ForPeer && look.oversizedPacket && look.peerId < host->peerCount)
      noteOversized(host->peers[look.peerId], look.session, look.oversizedPacket);
    return true;
  }

  // ENet drops a packet over its size limit unread, fragment by fragment, and
  // the connection's reliable channel then waits for it forever: such a
  // connection is reported (once) for the server to cut off.
  void noteOversized(ENetPeer& p, enet_uint8 session, size_t size) {
    if (p.state != ENET_PEER_STATE_CONNECTED || !p.data || oversizeNoted[slot(&p)]) return;
    if (p.address.host != host->receivedAddress.host || p.address.port != host->receivedAddress.port ||
        session != p.incomingSessionID)
      return;  // not the peer's (ENet drops it too)
    oversizeNoted[slot(&p)] = true;
    ServerEvent ev;
    ev.kind = ServerEvent::Kind::Oversized;
    ev.peer = idOf(&p);
    ev.size = size;
    oversized.push_back(std::move(ev));
  }

  bool takeOversized(ServerEvent& out) {
    while (!oversized.empty()) {
      out = std::move(oversized.front());
      oversized.pop_front();
      if (peer(out.peer)) return true;  // not gone meanwhile
    }
    return false;
  }

  // Makes room for the handshake of a connect request; false when the request
  // is to be dropped (ENet answers it otherwise, in the first free slot).
  //
  // When the handshakes of the request's address, or all of them, hold their
  // slots, the oldest goes: the one least likely to finish, as an honest
  // client acknowledges within a round trip. But one answered less than
  // kAnswerGraceSeconds ago stays (its client may be acknowledging it now, and
  // would take itself for connected): the request then waits for its client
  // to ask again.
  bool openHandshake(const ENetAddress& from, enet_uint32 connectId) {
    const double now = steadySeconds();
    struct Scope {
      size_t open = 0;
      ENetPeer* oldest = nullptr;
    } all, here;
    ENetPeer* free = nullptr;
    auto count = [&](Scope& s, ENetPeer* p) {
      ++s.open;
      if (!s.oldest || handshakeSince[slot(p)] < handshakeSince[slot(s.oldest)]) s.oldest = p;
    };
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
      if (p->state == ENET_PEER_STATE_DISCONNECTED) {
        if (!free) free = p;
        continue;
      }
      if (p->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) continue;
      if (p->address.host == from.host && p->address.port == from.port && p->connectID == connectId) {
        answerAgain(p);
        return false;
      }
      count(all, p);
      if (p->address.host == from.host) count(here, p);
    }
    Scope* full = here.open >= kHandshakesPerAddress                   ? &here
                  : all.open >= kHandshakeSlots || (!free && all.open) ? &all
                                                                       : nullptr;
    if (full) {
      ENetPeer* out = full->oldest;
      if (enet_list_empty(&out->sentReliableCommands) ||
          now - handshakeSince[slot(out)] < kAnswerGraceSeconds) {
        ++counts.deferred;
        return false;
      }
      letGo(*out, counts.pushedOut);
      enet_peer_reset(out);
      if (!free || out < free) free = out;
    }
    if (!free) return false;  // every slot holds a connection
    // ENet sends its answer once per round trip until it is acknowledged; a
    // round trip beyond the handshake time makes it once, and a repeated
    // request (answerAgain) once more.
    free->roundTripTime = kAnswerOnceMs;
    free->roundTripTimeVariance = 0;
    handshakeSince[slot(free)] = now;
    return true;
  }

  // Sends the answer to a handshake's request again, at the next send: the
  // answer looks one round trip old to ENet's retransmission check.
  void answerAgain(ENetPeer* p) {
    ++counts.repeated;
    if (enet_list_empty(&p->sentReliableCommands)) return;
    auto* answer = reinterpret_cast<ENetOutgoingCommand*>(enet_list_front(&p->sentReliableCommands));
    answer->roundTripTimeout = kAnswerOnceMs;
    answer->sentTime = host->serviceTime - kAnswerOnceMs;
    p->earliestTimeout = 0;
    p->nextTimeout = host->serviceTime;
  }

  void letGo(const ENetPeer& p, unsigned long long& counter) {
    ++counter;
    handshakeSince[slot(&p)] = -1;
    // Spoofed sources could be countless: the first kHandshakeSlots are named.
    auto it = letGoBySource.find(p.address.host);
    if (it != letGoBySource.end())
      ++it->second;
    else if (letGoBySource.size() < kHandshakeSlots)
      letGoBySource.emplace(p.address.host, 1);
  }

  // Forgets the handshakes older than kHandshakeSeconds (a few times a second).
  void sweepHandshakes() {
    const double now = steadySeconds();
    if (now - lastSweep < 0.1) return;
    lastSweep = now;
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
      double& since = handshakeSince[slot(p)];
      if (since < 0) continue;
      if (p->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
        since = -1;  // connected, or refused by ENet
      } else if (now - since > kHandshakeSeconds) {
        letGo(*p, counts.unfinished);
        enet_peer_reset(p);
      }
    }
  }

  bool translate(ENetEvent& ev, ServerEvent& out) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        PeerId id = nextSerial * kSlots + static_cast<PeerId>(ev.peer - host->peers);
        if (++nextSerial > kMaxSerial) nextSerial = 1;
        ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        handshakeSince[slot(ev.peer)] = -1;
        oversizeNoted[slot(ev.peer)] = false;
        hold->drop(ev.peer);
        // The connection measures its round trip afresh from ENet's start value
        // (the handshake's was set to answer once).
        ev.peer->roundTripTime = ev.peer->lastRoundTripTime = ev.peer->lowestRoundTripTime =
            ENET_PEER_DEFAULT_ROUND_TRIP_TIME;
        ev.peer->roundTripTimeVariance = ev.peer->lastRoundTripTimeVariance =
            ev.peer->highestRoundTripTimeVariance = 0;
        enet_peer_timeout(ev.peer, 0, static_cast<enet_uint32>(peerTimeoutMs / 2),
                          static_cast<enet_uint32>(peerTimeoutMs));
        keepThrottleOpen(ev.peer);
        out.kind = ServerEvent::Kind::Connected;
        out.peer = id;
        out.address = hostText(ev.peer->address.host) + ":" + std::to_string(ev.peer->address.port);
        return true;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        PeerId id = idOf(ev.peer);
        ev.peer->data = nullptr;
        hold->drop(ev.peer);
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

thread_local EnetServer::Impl* EnetServer::Impl::servicing = nullptr;

EnetServer::EnetServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

EnetServer::~EnetServer() {
  if (impl_->host) {
    impl_->hold.reset();
    for (size_t i = 0; i < impl_->host->peerCount; ++i)
      if (impl_->host->peers[i].data) enet_peer_disconnect_now(&impl_->host->peers[i], 0);
    enet_host_flush(impl_->host);
    enet_host_destroy(impl_->host);
  }
}

std::unique_ptr<EnetServer> EnetServer::listen(const EnetServerOptions& o, std::string* error,
                                               ListenFailure* failure) {
  initEnet();
  auto fail = [&](ListenFailure why, std::string text) {
    if (error) *error = std::move(text);
    if (failure) *failure = why;
    return nullptr;
  };
  ENetAddress addr;
  if (enet_address_set_host(&addr, o.bindAddress.c_str()) != 0)
    return fail(ListenFailure::Address, "cannot resolve the bind address " + o.bindAddress);
  addr.port = static_cast<enet_uint16>(o.port);
  const size_t slots = std::min<size_t>(o.maxConnections, kMaxServerConnections) + kHandshakeSlots;
  errno = 0;
  ENetHost* host = enet_host_create(&addr, slots, kChannelCount, 0, 0);
  if (!host) {
    // The socket's bind is what fails (ENet frees without touching errno).
    const int why = errno;
    return fail(ListenFailure::Bind, "cannot bind UDP " + o.bindAddress + ":" + std::to_string(o.port) +
                                         (why ? std::string(": ") + std::strerror(why) : std::string()));
  }
  limitHost(host);
  host->intercept = &Impl::intercept;
  // Room for bursts from many peers (the kernel caps it at its own maximum).
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kServerSocketBuffer);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kServerSocketBuffer);
  auto impl = std::make_unique<Impl>();
  impl->host = host;
  impl->peerTimeoutMs = o.peerTimeoutMs;
  impl->handshakeSince.assign(host->peerCount, -1);
  impl->oversizeNoted.assign(host->peerCount, false);
  impl->hold = std::make_unique<SendHold>(host, o.sendHoldSeconds);
  return std::unique_ptr<EnetServer>(new EnetServer(std::move(impl)));
}

int EnetServer::port() const {
  return impl_->host->address.port;
}

bool EnetServer::poll(ServerEvent& out, int timeoutMs) {
  ENetEvent ev;
  // Events already received come first, without touching the socket.
  if (impl_->takeOversized(out)) return true;
  while (enet_host_check_events(impl_->host, &ev) > 0)
    if (impl_->translate(ev, out)) return true;
  impl_->sweepHandshakes();
  timeoutMs = impl_->hold->untilDue(timeoutMs, steadySeconds());
  struct Servicing {
    explicit Servicing(Impl* i) { Impl::servicing = i; }
    ~Servicing() { Impl::servicing = nullptr; }
  } servicing(impl_.get());
  while (enet_host_service(impl_->host, &ev, static_cast<enet_uint32>(timeoutMs)) > 0) {
    if (impl_->translate(ev, out)) return true;
    timeoutMs = 0;
  }
  return impl_->takeOversized(out);
}

HandshakeCounts EnetServer::takeHandshakeCounts() {
  HandshakeCounts c = impl_->counts;
  for (auto& [source, n] : impl_->letGoBySource) {
    if (n <= c.busiestCount) continue;
    c.busiestSource = hostText(source);
    c.busiestCount = n;
  }
  impl_->counts = {};
  impl_->letGoBySource.clear();
  return c;
}

void EnetServer::send(PeerId id, Delivery d, const std::vector<uint8_t>& bytes) {
  ENetPeer* p = impl_->peer(id);
  if (!p) return;
  ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(), flagsFor(d));
  if (!pk) return;
  impl_->hold->send(p, channelFor(d), pk, steadySeconds());
  if (pk->referenceCount == 0) enet_packet_destroy(pk);
}

void EnetServer::sendMany(const std::vector<PeerId>& ids, Delivery d, const std::vector<uint8_t>& bytes) {
  if (ids.empty()) return;
  ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(), flagsFor(d));
  if (!pk) return;
  const double now = steadySeconds();
  for (PeerId id : ids)
    if (ENetPeer* p = impl_->peer(id)) impl_->hold->send(p, channelFor(d), pk, now);
  if (pk->referenceCount == 0) enet_packet_destroy(pk);
}

void EnetServer::disconnect(PeerId id) {
  ENetPeer* p = impl_->peer(id);
  if (!p) return;
  p->data = nullptr;
  impl_->hold->drop(p);
  enet_peer_disconnect_now(p, 0);
}

void EnetServer::flush() {
  impl_->hold->releaseDue(steadySeconds());
  enet_host_flush(impl_->host);
}

double EnetServer::now() const {
  return steadySeconds() - impl_->start;
}

}  // namespace netproto
