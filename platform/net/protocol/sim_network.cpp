/*
 * Simulates links between clients and servers inside one process, on a clock that moves when
 * advance() is called. Either end's messages become frames in sendFrame(), which may lose,
 * duplicate or delay them and queues the rest in flight_ by arrival time. advance() steps the
 * clock, passes due frames to receive() and lets timers() resend, keep alive and time out. What
 * arrives ends up in the client's inbox or the server's event queue, where it waits to be read.
 */
#include "platform/net/protocol/sim_network.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace netproto {

namespace {

// Frames of the in-process links (not the wire protocol: they stand for what
// ENet does underneath it).
enum Frame : uint8_t { kConnect = 1, kAccept, kReliable, kUnreliable, kAck, kClose, kKeepAlive };

constexpr double kStep = 0.002;          // advance() moves in steps of at most this
constexpr double kConnectRetry = 0.1;    // a connect is sent again this often
constexpr double kConnectGiveUp = 5.0;   // and given up after this long
constexpr double kKeepAliveEvery = 0.5;  // an idle side sends a keep-alive this often
constexpr double kLinkTimeout = 10.0;    // a side that hears nothing this long closes
constexpr double kBaseResend = 0.05;     // resend time-out on top of the link's round trip
constexpr int kCloseCopies = 3;          // a close is sent this many times (it is not acknowledged)

// Layout: the kind byte, then for reliable, unreliable and ack frames four bytes of sequence
// number in host order, then the payload. A reliable message of 10 bytes makes a frame of 15, a
// connect a frame of 1.
std::vector<uint8_t> frame(uint8_t kind, uint32_t seq = 0, const std::vector<uint8_t>* payload = nullptr) {
  std::vector<uint8_t> f;
  f.reserve(5 + (payload ? payload->size() : 0));
  f.push_back(kind);
  if (kind == kReliable || kind == kUnreliable || kind == kAck) {
    uint8_t b[4];
    std::memcpy(b, &seq, 4);
    f.insert(f.end(), b, b + 4);
  }
  if (payload) f.insert(f.end(), payload->begin(), payload->end());
  return f;
}

// A frame too short for a number gives 0, which no first message carries: numbering starts at 1.
uint32_t seqOf(const std::vector<uint8_t>& f) {
  uint32_t s = 0;
  if (f.size() >= 5) std::memcpy(&s, f.data() + 1, 4);
  return s;
}

}  // namespace

// One end's sending and receiving state.
struct Half {
  struct Unacked {
    std::vector<uint8_t> bytes;
    double lastSent = 0;
  };
  uint32_t nextSeq = 1;
  // Reliable messages sent by this end, by sequence number, kept for resending until their ack
  // comes.
  std::map<uint32_t, Unacked> unacked;
  // The next reliable number to hand to the reader; everything below it has been handed over
  // already.
  uint32_t expected = 1;
  // Reliable messages that arrived ahead of a gap, waiting for the missing number.
  std::map<uint32_t, std::vector<uint8_t>> early;
  // Unreliable messages have a numbering of their own; starting lastUnreliable at 0 lets the first
  // one, number 1, pass as newer.
  uint32_t nextUnreliable = 1, lastUnreliable = 0;
  double lastSent = 0, lastHeard = 0;
  // Set by this end's own close, by the other end's close frame or by a time-out. From then on
  // receive() ignores frames for this end and timers() skips it.
  bool closed = false;
};

// Both ends of one link in a single object, shared by the network's table, the client's handle and
// the server's peer map. The server pointer doesn't own: removeServer() clears it when the server
// goes.
struct SimNetwork::Connection {
  unsigned long long id = 0;
  std::string clientName, address;
  ServerSide* server = nullptr;  // known once the server took the connect
  PeerId peer = 0;
  bool accepted = false;  // the client got the accept
  double openedAt = 0, lastConnect = -1;
  Half client, serverHalf;
  std::deque<Packet> clientInbox;
  Half& half(bool atClient) { return atClient ? client : serverHalf; }
};

// The server's end. The caller of listen() owns it while the network keeps a plain pointer, so the
// destructor has to unregister it. The network is held weakly: a server that outlives it can still
// be called, and its sends then do nothing.
struct SimNetwork::ServerSide : ServerTransport {
  std::weak_ptr<SimNetwork> net;
  std::string address;
  std::deque<ServerEvent> events;
  std::map<PeerId, std::shared_ptr<Connection>> peers;
  PeerId nextPeer = 1;

  ~ServerSide() override {
    if (auto n = net.lock()) {
      // Moved out first, because closeConnection() erases from peers and would break a loop
      // running over it.
      auto all = std::move(peers);
      peers.clear();
      for (auto& [id, c] : all) n->closeConnection(*c, false);
      n->removeServer(address);
    }
  }
  // The timeout is ignored: simulated time can't pass while the caller waits here.
  bool poll(ServerEvent& out, int) override {
    if (events.empty()) return false;
    out = std::move(events.front());
    events.pop_front();
    return true;
  }
  void send(PeerId peer, Delivery d, const std::vector<uint8_t>& bytes) override {
    auto n = net.lock();
    auto it = peers.find(peer);
    if (n && it != peers.end()) n->sendData(*it->second, false, d, bytes);
  }
  void sendMany(const std::vector<PeerId>& ids, Delivery d, const std::vector<uint8_t>& bytes) override {
    for (PeerId p : ids) send(p, d, bytes);
  }
  void disconnect(PeerId peer) override {
    auto n = net.lock();
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    // Copied before the erase, which destroys the map's pointer. The server gets no Disconnected
    // event for a peer it cuts off itself.
    auto c = it->second;
    peers.erase(it);
    if (n) n->closeConnection(*c, false);
  }
  // The peer's connection is gone: it leaves the server, which hears of it.
  void lost(PeerId peer) {
    // Events of this peer already queued stay ahead of the Disconnected one, so its last messages
    // are still read first.
    peers.erase(peer);
    ServerEvent ev;
    ev.kind = ServerEvent::Kind::Disconnected;
    ev.peer = peer;
    events.push_back(std::move(ev));
  }
  void flush() override {}
  double now() const override {
    auto n = net.lock();
    return n ? n->now() : 0;
  }
};

// A frame on its way. It doesn't keep its connection alive: if that is gone by the arrival time,
// deliverDue() discards the frame.
struct SimNetwork::InFlight {
  std::weak_ptr<Connection> conn;
  bool toClient = false;
  std::vector<uint8_t> frame;
};

namespace {

class SimConnection : public ClientConnection {
 public:
  SimConnection(std::shared_ptr<SimNetwork> net, std::shared_ptr<SimNetwork::Connection> c)
      : net_(std::move(net)), c_(std::move(c)) {}
  ~SimConnection() override { close(); }
  State state() const override;
  void service() override {}
  void send(Delivery d, const std::vector<uint8_t>& bytes) override {
    // Messages sent before the accept has arrived, or after closing, are dropped and not queued.
    if (state() == State::Connected) net_->sendData(*c_, true, d, bytes);
  }
  bool receive(Packet& out) override;
  void close() override {
    if (!closedByUs_) {
      closedByUs_ = true;
      net_->closeConnection(*c_, true);
    }
  }

 private:
  std::shared_ptr<SimNetwork> net_;
  std::shared_ptr<SimNetwork::Connection> c_;
  bool closedByUs_ = false;
};

// Gives its name to each connection it opens, which is how setClientLinkDown() finds the traffic
// to cut.
class SimClientNetwork : public ClientNetwork {
 public:
  SimClientNetwork(std::shared_ptr<SimNetwork> net, std::string name)
      : net_(std::move(net)), name_(std::move(name)) {}
  // Succeeds even when nobody listens at the address: the connection then stays Connecting until
  // timers() gives up after kConnectGiveUp.
  std::unique_ptr<ClientConnection> connect(const std::string& address) override {
    return std::make_unique<SimConnection>(net_, net_->openConnection(name_, address));
  }
  double now() const override { return net_->now(); }

 private:
  std::shared_ptr<SimNetwork> net_;
  std::string name_;
};

}  // namespace

ClientConnection::State SimConnection::state() const {
  if (c_->client.closed || closedByUs_) return State::Closed;
  return c_->accepted ? State::Connected : State::Connecting;
}

// Doesn't look at the state, so messages that arrived before a close can still be read after it.
bool SimConnection::receive(Packet& out) {
  if (c_->clientInbox.empty()) return false;
  out = std::move(c_->clientInbox.front());
  c_->clientInbox.pop_front();
  return true;
}

// ---------------- SimNetwork ----------------

std::shared_ptr<SimNetwork> SimNetwork::create(uint64_t seed) {
  // The network has to live in a shared_ptr, since listen() and clientNetwork() take pointers to
  // it from itself.
  return std::make_shared<SimNetwork>(seed);
}

SimNetwork::SimNetwork(uint64_t seed) : rng_(seed) {}
SimNetwork::~SimNetwork() = default;

std::unique_ptr<ServerTransport> SimNetwork::listen(const std::string& address) {
  if (servers_.count(address)) return nullptr;
  auto s = std::make_unique<ServerSide>();
  s->net = weak_from_this();
  s->address = address;
  servers_[address] = s.get();
  return s;
}

void SimNetwork::removeServer(const std::string& address) {
  servers_.erase(address);
  // Connections outlive the server, and a pointer left in them would dangle.
  for (auto& [id, c] : connections_)
    if (c->address == address) c->server = nullptr;
}

std::shared_ptr<ClientNetwork> SimNetwork::clientNetwork(const std::string& name) {
  return std::make_shared<SimClientNetwork>(shared_from_this(), name);
}

// Cuts both directions without telling either end. If the link returns before kLinkTimeout,
// resending fills in the lost reliable messages; otherwise each accepted end closes by itself.
void SimNetwork::setClientLinkDown(const std::string& name, bool down) {
  if (down)
    downClients_.insert(name);
  else
    downClients_.erase(name);
}

std::shared_ptr<SimNetwork::Connection> SimNetwork::openConnection(const std::string& clientName,
                                                                   const std::string& address) {
  auto c = std::make_shared<Connection>();
  c->id = nextConnection_++;
  c->clientName = clientName;
  c->address = address;
  c->openedAt = now_;
  // Silence is counted from the opening; left at 0, a link opened late in the simulation would
  // look timed out at once.
  c->client.lastHeard = c->serverHalf.lastHeard = now_;
  // Has to precede the first sendFrame(), which looks the connection up here and sends nothing
  // when it isn't found.
  connections_[c->id] = c;
  c->lastConnect = now_;
  sendFrame(*c, true, frame(kConnect));
  return c;
}

void SimNetwork::sendFrame(Connection& c, bool fromClient, std::vector<uint8_t> f) {
  // Counts lost frames too: the sender can't know that they were lost.
  c.half(fromClient).lastSent = now_;
  ++stats_.datagrams;
  std::uniform_real_distribution<double> u(0, 1);
  // A link that is down skips the random draw, so cutting one also changes which later frames are
  // lost under the same seed.
  if (downClients_.count(c.clientName) || u(rng_) < conditions_.loss) {
    ++stats_.lost;
    return;
  }
  int copies = u(rng_) < conditions_.duplicate ? 2 : 1;
  if (copies == 2) ++stats_.duplicated;
  auto it = connections_.find(c.id);
  if (it == connections_.end()) return;
  for (int i = 0; i < copies; ++i) {
    // Negative delays count as 0, and a maximum below the minimum is raised to it: 0.05 and 0.02
    // give a fixed 0.05.
    double lo = std::max(0.0, conditions_.minDelay), hi = std::max(lo, conditions_.maxDelay);
    // Each copy draws its own delay, so frames can overtake one another.
    double at = now_ + (hi > lo ? std::uniform_real_distribution<double>(lo, hi)(rng_) : lo);
    auto fl = std::make_unique<InFlight>();
    fl->conn = it->second;
    fl->toClient = !fromClient;
    fl->frame = (i + 1 == copies) ? std::move(f) : f;
    // The running number keeps keys unique and lets frames with equal arrival times land in the
    // order they were sent.
    flight_.emplace(std::make_pair(at, flightSeq_++), std::move(fl));
  }
}

void SimNetwork::sendData(Connection& c, bool fromClient, Delivery d, const std::vector<uint8_t>& bytes) {
  Half& h = c.half(fromClient);
  // A message over the limit is dropped without a word to the sender.
  if (h.closed || bytes.size() > kMaxPacketBytes) return;
  if (d == Delivery::Reliable) {
    uint32_t seq = h.nextSeq++;
    // Kept whether or not the first try gets through; timers() sends it again until the ack erases
    // it.
    h.unacked[seq] = Half::Unacked{bytes, now_};
    sendFrame(c, fromClient, frame(kReliable, seq, &bytes));
  } else {
    sendFrame(c, fromClient, frame(kUnreliable, h.nextUnreliable++, &bytes));
  }
}

// Closes one end at once and tells the other by frames. A second call does nothing, so a
// destructor may follow an explicit close.
void SimNetwork::closeConnection(Connection& c, bool fromClient) {
  Half& h = c.half(fromClient);
  if (h.closed) return;
  h.closed = true;
  if (!fromClient && c.server) c.server->peers.erase(c.peer);
  // With a loss of 0.5 all three copies vanish one time in eight; the other end then notices by
  // kLinkTimeout, as a closed end sends no keep-alives.
  for (int i = 0; i < kCloseCopies; ++i) sendFrame(c, fromClient, frame(kClose));
}

void SimNetwork::advance(double dt) {
  double end = now_ + dt;
  // The tolerance absorbs rounding in the summed steps, which could otherwise add a tiny extra
  // one. A dt of 0.005 runs as 0.002, 0.002 and 0.001.
  while (now_ < end - 1e-12) {
    now_ = std::min(end, now_ + kStep);
    deliverDue();
    timers();
  }
  // Delivers what the last timers() sent over a link without delay.
  deliverDue();
}

void SimNetwork::deliverDue() {
  while (!flight_.empty() && flight_.begin()->first.first <= now_ + 1e-12) {
    // Taken out before it is handled, because receive() may queue answers in flight_; with no
    // delay they are delivered in this same loop.
    auto node = flight_.extract(flight_.begin());
    InFlight& f = *node.mapped();
    if (auto c = f.conn.lock()) {
      // A link that went down after the send loses the frames already under way as well.
      if (downClients_.count(c->clientName)) {
        ++stats_.lost;
        continue;
      }
      receive(*c, f.toClient, f.frame);
    }
  }
}

// Handles a frame at the end it arrives at: h is the receiver's half, and answers go out from that
// same end.
void SimNetwork::receive(Connection& c, bool atClient, const std::vector<uint8_t>& f) {
  if (f.empty()) return;
  Half& h = c.half(atClient);
  if (h.closed) return;
  uint8_t kind = f[0];
  if (!atClient) {
    // The server side: a connect makes the peer known.
    if (kind == kConnect) {
      // A repeated or duplicated connect finds the server already set and makes no second peer.
      if (!c.server) {
        auto it = servers_.find(c.address);
        // The client keeps asking every kConnectRetry, so a server that starts listening before it
        // gives up is still found.
        if (it == servers_.end()) return;  // nobody listens there
        c.server = it->second;
        c.peer = c.server->nextPeer++;
        c.server->peers[c.peer] = connections_[c.id];
        ServerEvent ev;
        ev.kind = ServerEvent::Kind::Connected;
        ev.peer = c.peer;
        ev.address = "sim:" + c.clientName + "#" + std::to_string(c.id);
        c.server->events.push_back(std::move(ev));
      }
      h.lastHeard = now_;
      // Answered each time, since the connect may have been repeated because an earlier accept was
      // lost.
      sendFrame(c, false, frame(kAccept));
      return;
    }
    if (!c.server) return;
  }
  // Frames of whatever kind prove the link alive, duplicates included.
  h.lastHeard = now_;
  switch (kind) {
    case kAccept:
      if (atClient) c.accepted = true;
      break;
    case kAck:
      // The receiver of an ack is the sender of the message, so its own half holds the entry. A
      // second ack finds nothing to erase.
      h.unacked.erase(seqOf(f));
      break;
    case kKeepAlive:
      break;
    case kClose:
      h.closed = true;
      if (!atClient && c.server) c.server->lost(c.peer);
      break;
    case kReliable:
    case kUnreliable: {
      if (f.size() < 5) return;
      uint32_t seq = seqOf(f);
      std::vector<uint8_t> payload(f.begin() + 5, f.end());
      auto emit = [&](std::vector<uint8_t> bytes, Delivery d) {
        Packet p{d, std::move(bytes)};
        if (atClient) {
          c.clientInbox.push_back(std::move(p));
        } else {
          ServerEvent ev;
          ev.kind = ServerEvent::Kind::Received;
          ev.peer = c.peer;
          ev.packet = std::move(p);
          c.server->events.push_back(std::move(ev));
        }
      };
      if (kind == kUnreliable) {
        // Late records are dropped, not reordered: if 4, 6 and 5 arrive, 5 is discarded. Gaps are
        // accepted.
        if (seq <= h.lastUnreliable) return;  // older than the last record: sequenced channel
        h.lastUnreliable = seq;
        emit(std::move(payload), Delivery::Unreliable);
        return;
      }
      // Duplicates are acknowledged too: the first ack may have been lost, and the sender would go
      // on resending.
      sendFrame(c, atClient, frame(kAck, seq));
      if (seq < h.expected || h.early.count(seq)) return;  // a duplicate
      if (seq > h.expected) {
        h.early[seq] = std::move(payload);
        return;
      }
      emit(std::move(payload), Delivery::Reliable);
      ++h.expected;
      // Hands over what the gap held back. With 3 expected and 4 and 5 early, the arrival of 3
      // emits 3, 4, 5 and leaves 6 expected.
      for (auto it = h.early.find(h.expected); it != h.early.end(); it = h.early.find(h.expected)) {
        emit(std::move(it->second), Delivery::Reliable);
        h.early.erase(it);
        ++h.expected;
      }
      break;
    }
    default:
      break;
  }
}

void SimNetwork::timers() {
  // Leaves time for the message and its ack at the longest delay: a maxDelay of 0.1 gives 0.25
  // seconds.
  double rto = kBaseResend + 2 * std::max(0.0, conditions_.maxDelay);
  std::vector<unsigned long long> finished;
  for (auto& [id, cp] : connections_) {
    Connection& c = *cp;
    if (!c.accepted && !c.client.closed) {
      if (now_ - c.openedAt > kConnectGiveUp) {
        // The server isn't told; if it had taken the connect, its own half times out later and
        // reports the peer as lost.
        c.client.closed = true;
      } else if (now_ - c.lastConnect >= kConnectRetry) {
        c.lastConnect = now_;
        sendFrame(c, true, frame(kConnect));
      }
    }
    for (bool atClient : {true, false}) {
      Half& h = c.half(atClient);
      if (h.closed) continue;
      if (!atClient && !c.server) continue;
      // Until the accept, the connect retries above stand in for the client's resends and
      // keep-alives.
      if (atClient && !c.accepted) continue;
      if (now_ - h.lastHeard > kLinkTimeout) {
        h.closed = true;
        // The server hears of a time-out just as of a close, through a Disconnected event.
        if (!atClient) c.server->lost(c.peer);
        continue;
      }
      for (auto& [seq, u] : h.unacked) {
        if (now_ - u.lastSent >= rto) {
          u.lastSent = now_;
          ++stats_.resent;
          sendFrame(c, atClient, frame(kReliable, seq, &u.bytes));
        }
      }
      // Data, acks and resends also set lastSent, so keep-alives go out on an otherwise quiet
      // side.
      if (now_ - h.lastSent >= kKeepAliveEvery) sendFrame(c, atClient, frame(kKeepAlive));
    }
    bool serverDone = c.serverHalf.closed || !c.server;
    // Collected now and erased after the loop, because erasing here would invalidate the
    // iteration.
    if (c.client.closed && serverDone && now_ - c.client.lastHeard > 1.0) finished.push_back(id);
  }
  for (auto id : finished) {
    auto it = connections_.find(id);
    if (it != connections_.end() && it->second->server) it->second->server->peers.erase(it->second->peer);
    // Gives up the table's share only: a client handle still holding the connection can read its
    // state and inbox.
    connections_.erase(id);
  }
}

}  // namespace netproto
