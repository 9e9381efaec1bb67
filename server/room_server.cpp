/*
 * Runs the game rooms of one process: it admits clients, puts them into rooms and relays objects,
 * calls and streams between the players of a room. update() drives everything, handing transport
 * events to handleEvent() and running the time-outs in tick(); a packet passes the checks of
 * onPacket() and then goes to the hello or to the handler of its message type. Clients and rooms
 * are owned by clients_ and rooms_, and a client points at its room until leave() clears that
 * pointer. A room lives from makeRoom() until its last player leaves, and the counters per region,
 * per source and for cached bytes follow it. With a directory set, new rooms may be redirected to
 * a less loaded process, and a name is claimed before its room is made here.
 */
#include "server/room_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>

namespace server {

using netproto::Delivery;
using netproto::PeerId;

namespace {

constexpr double kRejectLinger = 1.0;  // a refused client is cut off this long after its answer
// Seconds between two runs of tick(), so a time-out may be noticed about this much late.
constexpr double kTickInterval = 0.05;
// The directory entry of this process is written again at least this often,
// and at most this often when its rooms change or a decision needs the others'.
constexpr double kPublishInterval = 1.0;
constexpr double kPublishMinInterval = 0.1;
// A room name sent to another process is remembered this long, so that the
// requests for it that follow go the same way before its owner has claimed it;
// at most this many are remembered.
constexpr double kPlacedNameLife = 5.0;
constexpr size_t kMaxPlacedNames = 10000;
// Players join a new room in a burst, faster than the directory's entries are
// renewed: an open room this young takes all its seats when rooms are placed.
constexpr double kFillingRoomSeconds = 5.0;

// Wall time, because a room's creation time is compared by other processes too; transport_.now()
// serves for the time-outs inside this one.
double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The seats a room takes when new rooms are placed: its players, or all its
// seats while it is open and still filling. Counts read from another
// process's entry are held to what a room can have.
int roomSeats(int players, int maxPlayers, bool open, double created, double wall) {
  players = std::clamp(players, 0, netproto::kMaxPlayers);
  maxPlayers = std::clamp(maxPlayers, 0, netproto::kMaxPlayers);
  // An open room for 8 with 2 players takes 8 seats when it is 3 s old and 2 seats when it is 6 s
  // old. Closed, it takes 2 at either age.
  return open && wall - created < kFillingRoomSeconds ? std::max(players, maxPlayers) : players;
}

netproto::JoinFailed failure(netproto::RoomOp op, int cause) {
  return netproto::JoinFailed{static_cast<uint8_t>(op), cause};
}

// Allows `rate` per second on average and bursts of twice that.
struct TokenBucket {
  double rate = 0, tokens = 0, last = 0;
  void start(double r, double now) {
    rate = r;
    tokens = 2 * r;
    last = now;
  }
  // Refills for the time passed, up to the cap, and then pays. At a rate of 50 the bucket holds
  // 100; emptied, it has 5 again after 0.1 s. An amount above the cap can never be paid, and a
  // refusal takes nothing.
  bool take(double amount, double now) {
    tokens = std::min(2 * rate, tokens + (now - last) * rate);
    last = now;
    if (tokens < amount) return false;
    tokens -= amount;
    return true;
  }
};

}  // namespace

struct RoomServer::Object {
  int owner = 0;  // 0: the room
  // The actor that sent it, kept even when the owner is 0, since the limit of objects per player
  // counts by maker.
  int creator = 0;
  // The object's key in Room::cache, which gives the creation order that an unordered map cannot.
  unsigned long long serial = 0;
  std::vector<uint8_t> cached;  // the Instantiated message, replayed to late joiners
};

struct RoomServer::Room {
  std::string region, name;
  // Kept in the room because its maker may leave long before it ends, and the count of rooms per
  // source must be given back to the same source.
  std::string madeFrom;  // the source of the client that made it
  netproto::RoomOptionsMsg options;
  double created = wallSeconds();
  // Numbers go up and are not given out again, so a late message about a player who left cannot
  // mean a newer one.
  int nextActor = 1;
  int master = 0;
  // leave() relies on this order to choose the next master from the front.
  std::vector<std::pair<int, PeerId>> players;  // actor, peer; in join order
  // objects, cache, cacheBytes and madeBy describe the same set of objects. instantiate() adds to
  // all four and forget() takes from all four; changing one alone breaks the replay or the limits.
  std::unordered_map<int, Object> objects;      // by view id
  std::map<unsigned long long, int> cache;      // creation order -> view id
  unsigned long long nextSerial = 1;
  size_t cacheBytes = 0;
  std::unordered_map<int, int> madeBy;  // actor -> objects it made that are still cached

  bool full() const { return static_cast<int>(players.size()) >= options.maxPlayers; }
  // The peers of the room but one actor's, into a buffer kept from call to call.
  const std::vector<PeerId>& peersExcept(int actor, std::vector<PeerId>& out) const {
    // Actors start at 1, so passing 0 leaves nobody out.
    out.clear();
    for (auto& [a, p] : players)
      if (a != actor) out.push_back(p);
    return out;
  }
};

struct RoomServer::Client {
  PeerId peer = 0;
  std::string address;
  std::string source;  // the address without its port: what the log and the room limit count by
  bool admitted = false;
  double connectedAt = 0, lastHeard = 0;
  // Stays at -1 until the client is refused; a value of 0 or more marks it as waiting to be
  // disconnected.
  double rejectedAt = -1;
  // Seconds an admitted client may be silent before tick() ends it; the client may change this
  // with SetTimeout.
  double silence = 60;
  std::string region;
  // Points into rooms_ without owning. leave() sets it to null before the room can be erased.
  Room* room = nullptr;
  int actor = 0;
  TokenBucket messages, bytes;
};

RoomServer::RoomServer(ServerConfig config, netproto::ServerTransport& transport, LogSink log)
    : config_(std::move(config)),
      transport_(transport),
      log_(log ? std::move(log) : LogSink([](const std::string& line) { std::cerr << line << "\n"; })),
      names_(std::random_device{}()) {
  config_.userLimit = std::max(0, config_.userLimit);
  // maxSilence is raised first because std::clamp needs its low bound not above its high one: a
  // maxSilence of 0 becomes 1, and defaultSilence then becomes 1 as well.
  config_.maxSilence = std::max(1.0, config_.maxSilence);
  config_.defaultSilence = std::clamp(config_.defaultSilence, 1.0, config_.maxSilence);
}

// Defined here, where Client and Room are complete types, as destroying the pointers to them
// requires.
RoomServer::~RoomServer() = default;

int RoomServer::userCount() const {
  return admitted_;
}
int RoomServer::roomCount() const {
  return static_cast<int>(rooms_.size());
}

void RoomServer::note(const Client& c, const char* kind, const std::string& text) {
  log_.about(c.source, kind, text);
}

// Names the room only while the client is in one, so a log line has to be built before leave() or
// remove().
std::string RoomServer::who(const Client& c) const {
  std::string s = "peer " + std::to_string(c.peer) + " (" + c.address + ")";
  if (c.room) s += " actor " + std::to_string(c.actor) + " in " + c.region + " room " + quoted(c.room->name);
  return s;
}

// One line for the handshakes the transport let go in a log window.
void RoomServer::summarizeHandshakes(double seconds) {
  netproto::HandshakeCounts h = transport_.takeHandshakeCounts();
  if (h.unfinished + h.pushedOut + h.deferred + h.repeated == 0) return;
  std::string line = "handshakes in the last " + std::to_string(static_cast<int>(std::ceil(seconds))) +
                     " s: " + std::to_string(h.unfinished) + " not finished in time, " +
                     std::to_string(h.pushedOut) + " pushed out by newer ones, " +
                     std::to_string(h.deferred) + " requests left for a second try, " +
                     std::to_string(h.repeated) + " requests repeated";
  if (h.busiestCount) line += "; most from " + h.busiestSource + " (" + std::to_string(h.busiestCount) + ")";
  log_.server(line);
}

// The entry "*" allows any name, and an empty list allows none.
bool RoomServer::allowed(const std::vector<std::string>& list, const std::string& name) const {
  for (const auto& e : list)
    if (e == "*" || e == name) return true;
  return false;
}

void RoomServer::run(const std::atomic<bool>& stop) {
  while (!stop.load()) update(5);
  // What the last window held back is said before the server goes.
  double now = transport_.now();
  // Read before log_.tick(), which may move the window's start; update() keeps the same order.
  double seconds = now - log_.windowStart();
  log_.tick(now, /*last=*/true);
  summarizeHandshakes(seconds);
}

// One round: the events waiting, the time-outs when due, the log, then the flush, which comes last
// so that it covers what the earlier steps sent.
void RoomServer::update(int timeoutMs) {
  netproto::ServerEvent ev;
  int wait = timeoutMs;
  // A bounded batch keeps the time-outs and the flush running under load.
  for (int n = 0; n < 4096 && transport_.poll(ev, wait); ++n) {
    handleEvent(ev);
    // Only the first poll may wait. Once an event has come, the rest of the batch takes what is
    // there already.
    wait = 0;
  }
  double now = transport_.now();
  if (now - lastTick_ >= kTickInterval) {
    lastTick_ = now;
    tick();
  }
  double windowStart = log_.windowStart();
  if (log_.tick(now)) summarizeHandshakes(now - windowStart);
  transport_.flush();
}

// Clients are looked up by peer each time, because an event may still arrive for one that an
// earlier event in the batch removed.
void RoomServer::handleEvent(netproto::ServerEvent& ev) {
  switch (ev.kind) {
    case netproto::ServerEvent::Kind::Connected:
      onConnected(ev.peer, ev.address);
      break;
    case netproto::ServerEvent::Kind::Disconnected:
      onDisconnected(ev.peer);
      break;
    case netproto::ServerEvent::Kind::Received: {
      auto it = clients_.find(ev.peer);
      if (it != clients_.end()) onPacket(*it->second, ev.packet);
      break;
    }
    case netproto::ServerEvent::Kind::Oversized: {
      // Its reliable channel waits for that packet forever: the client is stuck.
      auto it = clients_.find(ev.peer);
      if (it != clients_.end())
        cutOff(*it->second, "a packet of " + std::to_string(ev.size) + " bytes, over the limit of " +
                                std::to_string(netproto::kMaxPacketBytes));
      break;
    }
  }
}

void RoomServer::onConnected(PeerId peer, const std::string& address) {
  auto c = std::make_unique<Client>();
  double now = transport_.now();
  c->peer = peer;
  c->address = address;
  c->source = sourceOf(address);
  c->connectedAt = c->lastHeard = now;
  c->silence = config_.defaultSilence;
  // The buckets start full, so a new client may send two seconds' worth at once.
  c->messages.start(config_.maxMessagesPerSecond, now);
  c->bytes.start(config_.maxBytesPerSecond, now);
  ++stats_.connections;
  clients_[peer] = std::move(c);
}

// After cutOff() or a time-out the client is gone from clients_, so a disconnect event that
// follows finds nothing and is not logged a second time.
void RoomServer::onDisconnected(PeerId peer) {
  auto it = clients_.find(peer);
  if (it == clients_.end()) return;
  // A connection that was never admitted ends without a line of its own.
  if (it->second->admitted) note(*it->second, "disconnect", who(*it->second));
  remove(peer);
}

void RoomServer::remove(PeerId peer) {
  auto it = clients_.find(peer);
  if (it == clients_.end()) return;
  Client& c = *it->second;
  // leave() needs the client's room, actor and connection state, so it runs before the erase,
  // which destroys c.
  if (c.room) leave(c);
  if (c.admitted) --admitted_;
  clients_.erase(it);
}

// Destroys c by way of remove(). A caller must not touch the client afterwards, which is why
// callers return at once. The line is logged first, while the room is still known.
void RoomServer::cutOff(Client& c, const std::string& why) {
  ++stats_.cutOff;
  note(c, "cut off", who(c) + ": " + why);
  PeerId peer = c.peer;
  transport_.disconnect(peer);
  remove(peer);
}

// Refuses one message and keeps the connection, unlike cutOff(). The handlers use it for requests
// that break a rule of the room.
void RoomServer::drop(Client& c, const std::string& what) {
  ++stats_.dropped;
  note(c, "dropped", "from " + who(c) + ": " + what);
}

void RoomServer::tick() {
  double now = transport_.now();
  // A change in a room brings the next publish forward from one second to the next tick that
  // kPublishMinInterval allows.
  if (directory_ && (now - lastPublish_ >= kPublishInterval || directoryDirty_)) publishDirectory();
  // Collected first and removed afterwards, since remove() erases from the map this loop walks.
  std::vector<std::pair<PeerId, std::string>> out;
  for (auto& [peer, c] : clients_) {
    if (c->rejectedAt >= 0) {
      // The empty reason marks a refused client: it was logged at the refusal, so it is neither
      // logged nor counted as timed out.
      if (now - c->rejectedAt > kRejectLinger) out.emplace_back(peer, "");
    } else if (!c->admitted) {
      if (now - c->connectedAt > config_.handshakeTimeout) out.emplace_back(peer, "no hello in time");
    } else if (now - c->lastHeard > c->silence) {
      out.emplace_back(peer, "silent for " + std::to_string(static_cast<int>(c->silence)) + " s");
    }
  }
  for (auto& [peer, why] : out) {
    auto it = clients_.find(peer);
    if (it == clients_.end()) continue;
    if (!why.empty()) {
      ++stats_.timedOut;
      note(*it->second, "timed out", who(*it->second) + ": " + why);
    }
    transport_.disconnect(peer);
    remove(peer);
  }
}

// ---- incoming ----

void RoomServer::onPacket(Client& c, const netproto::Packet& p) {
  double now = transport_.now();
  ++stats_.messagesIn;
  stats_.bytesIn += p.bytes.size();
  // Paid before anything is decoded, and by refused clients too, so a flood ends the connection
  // whatever it contains. When the message bucket refuses, the byte bucket is not charged.
  if (!c.messages.take(1, now) || !c.bytes.take(static_cast<double>(p.bytes.size()), now)) {
    cutOff(c, "over its message or byte rate");
    return;
  }
  // A refused client stays connected for a moment so that its answer can arrive; what it sends
  // meanwhile is ignored.
  if (c.rejectedAt >= 0) return;
  if (p.bytes.size() > netproto::kMaxPacketBytes) {
    drop(c, "an oversized packet of " + std::to_string(p.bytes.size()) + " bytes");
    return;
  }
  netproto::Message m;
  if (!netproto::decode(p.bytes.data(), p.bytes.size(), m)) {
    cutOff(c, "malformed packet of " + std::to_string(p.bytes.size()) + " bytes");
    return;
  }
  bool streamMsg = std::holds_alternative<netproto::Stream>(m);
  // Holds both ways: a stream has to come unreliably, and any other message must not.
  if ((p.delivery == Delivery::Unreliable) != streamMsg) {
    cutOff(c, "a message on the wrong channel");
    return;
  }
  // Set only after the checks above, so a packet that cannot be decoded does not keep a client
  // alive. A message that a handler later drops does.
  c.lastHeard = now;
  if (!c.admitted)
    handlePreAdmission(c, m, p.bytes.size());
  else
    handleAdmitted(c, m);
}

// Before admission an answer may not be longer than the request, so the server does not send such
// an address more than it received. An answer that cannot be measured counts as SIZE_MAX and is
// not sent.
void RoomServer::handlePreAdmission(Client& c, netproto::Message& m, size_t requestBytes) {
  if (auto* ping = std::get_if<netproto::Ping>(&m)) {
    netproto::Pong pong{ping->clientTime, transport_.now()};
    if (netproto::measure(pong).value_or(SIZE_MAX) <= requestBytes) sendTo(c, pong);
    return;
  }
  if (auto* h = std::get_if<netproto::Hello>(&m)) {
    hello(c, *h, requestBytes);
    return;
  }
  cutOff(c, "a room message before admission");
}

// The first check that fails gives the cause, so a client with a wrong version hears that even
// when the server is full too. An empty version list accepts any version.
void RoomServer::hello(Client& c, const netproto::Hello& h, size_t requestBytes) {
  int cause = 0;
  const char* why = "";
  if (h.protocol != netproto::kProtocolVersion) {
    cause = netproto::kCauseProtocol;
    why = "protocol version";
  } else if (std::find(config_.regions.begin(), config_.regions.end(), h.region) == config_.regions.end()) {
    cause = netproto::kCauseInvalidRegion;
    why = "unknown region";
  } else if (std::find(config_.appIds.begin(), config_.appIds.end(), h.appId) == config_.appIds.end()) {
    cause = netproto::kCauseInvalidAppId;
    why = "unknown application id";
  } else if (!config_.versions.empty() && std::find(config_.versions.begin(), config_.versions.end(),
                                                    h.version) == config_.versions.end()) {
    cause = netproto::kCauseInvalidVersion;
    why = "version not accepted";
  } else if (admitted_ >= config_.userLimit) {
    cause = netproto::kCauseServerFull;
    why = "user limit reached";
  }
  if (cause) {
    ++stats_.refused;
    note(c, "refused", who(c) + " cause " + std::to_string(cause) + " (" + why + ")");
    netproto::Reject r{cause};
    if (netproto::measure(r).value_or(SIZE_MAX) <= requestBytes) sendTo(c, r);
    // Set even when the answer was too long to send. tick() disconnects the client once the linger
    // has passed.
    c.rejectedAt = transport_.now();
    return;
  }
  netproto::Welcome w{transport_.now()};
  // Measured before the client is counted, so admitted_ does not include one that could not be
  // told.
  if (netproto::measure(w).value_or(SIZE_MAX) > requestBytes) {
    cutOff(c, "a hello smaller than its answer");
    return;
  }
  c.admitted = true;
  c.region = h.region;
  ++admitted_;
  ++stats_.admitted;
  note(c, "admitted", who(c) + " region " + h.region + " version " + quoted(h.version));
  sendTo(c, w);
}

// The message is not const, so that instantiate(), rpc() and stream() can move its contents on
// instead of copying them.
void RoomServer::handleAdmitted(Client& c, netproto::Message& m) {
  std::visit(
      [&](auto& msg) {
        using M = std::decay_t<decltype(msg)>;
        if constexpr (std::is_same_v<M, netproto::Ping>) {
          sendTo(c, netproto::Pong{msg.clientTime, transport_.now()});
        } else if constexpr (std::is_same_v<M, netproto::SetTimeout>) {
          // A request for 0 s becomes 1 s, and one above maxSilence becomes maxSilence.
          c.silence = std::clamp(static_cast<double>(msg.seconds), 1.0, config_.maxSilence);
        } else if constexpr (std::is_same_v<M, netproto::JoinRandom>) {
          joinRandom(c);
        } else if constexpr (std::is_same_v<M, netproto::CreateRoom>) {
          createRoom(c, msg);
        } else if constexpr (std::is_same_v<M, netproto::JoinOrCreate>) {
          joinOrCreate(c, msg);
        } else if constexpr (std::is_same_v<M, netproto::JoinRedirected>) {
          joinRedirected(c, msg);
        } else if constexpr (std::is_same_v<M, netproto::LeaveRoom>) {
          // The answer goes out even when the client was in no room, so a repeated leave is
          // harmless.
          if (c.room) leave(c);
          sendTo(c, netproto::LeftRoom{});
        } else if constexpr (std::is_same_v<M, netproto::SetMaster>) {
          setMaster(c, msg.actor);
        } else if constexpr (std::is_same_v<M, netproto::Instantiate>) {
          instantiate(c, msg);
        } else if constexpr (std::is_same_v<M, netproto::Destroy>) {
          destroy(c, msg);
        } else if constexpr (std::is_same_v<M, netproto::Rpc>) {
          rpc(c, msg);
        } else if constexpr (std::is_same_v<M, netproto::Stream>) {
          stream(c, msg);
        } else if constexpr (std::is_same_v<M, netproto::Hello>) {
          drop(c, "a second hello");
        } else {
          cutOff(c, std::string("a server message (") + netproto::messageName(M::type) + ") from a client");
        }
      },
      m);
}

// ---- rooms ----

std::string RoomServer::generateName() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  // sizeof counts the closing zero of the string, hence the minus one: the index runs from 0 to
  // 35.
  for (int i = 0; i < 24; ++i) s += kChars[names_() % (sizeof kChars - 1)];
  return s;
}

// Keeps the pointer without owning it, so the directory has to outlive its use here; null turns it
// off.
void RoomServer::setDirectory(RoomDirectory* directory, std::string selfAddress) {
  directory_ = directory;
  selfAddress_ = std::move(selfAddress);
  // Far enough in the past that the first publish is not held back by kPublishMinInterval.
  lastPublish_ = -1e9;
  if (directory_) publishDirectory();
}

void RoomServer::publishDirectory() {
  if (!directory_) return;
  double now = transport_.now();
  // Returns with directoryDirty_ still set, so a change made within the interval is published by a
  // later tick.
  if (now - lastPublish_ < kPublishMinInterval) return;
  lastPublish_ = now;
  directoryDirty_ = false;
  DirectoryProcess self;
  self.address = selfAddress_;
  self.players = playersInRooms_;
  self.rooms.reserve(rooms_.size());
  for (auto& [key, r] : rooms_)
    self.rooms.push_back(DirectoryRoom{r->region, r->name, static_cast<int>(r->players.size()),
                                       r->options.maxPlayers, r->options.open, r->options.visible,
                                       r->created});
  directory_->publish(self);
  // The others' entries as read now, and the rooms sent to them that their
  // entries do not show yet.
  const double wall = wallSeconds();
  seatsElsewhere_.clear();
  std::set<std::pair<std::string, std::string>> shown;
  for (const auto& p : directory_->others()) {
    // The reference creates an entry at 0 even for a process without rooms, and the contains()
    // test below relies on that to tell which processes are present.
    int& seats = seatsElsewhere_[p.address];
    for (const auto& r : p.rooms) {
      seats += roomSeats(r.players, r.maxPlayers, r.open, r.created, wall);
      shown.insert({r.region, r.name});
    }
  }
  std::erase_if(placedNames_, [&](const auto& e) { return e.second.until <= now; });
  // A process that shows 20 seats and was just sent a room for 8 counts as 28 until its entry
  // shows that room. After that the placement is not added, or the room would count twice.
  for (const auto& [key, placed] : placedNames_)
    if (!shown.contains(key) && seatsElsewhere_.contains(placed.address))
      seatsElsewhere_[placed.address] += placed.seats;
}

// Needs directory_ to be set. Null means that no other process has fewer seats taken than this
// one: with 10 here and 10 and 6 elsewhere the third is chosen, with 10 and 12 elsewhere none. The
// pointer is into others() and holds until the next publish.
const DirectoryProcess* RoomServer::leastLoaded() {
  publishDirectory();
  const double wall = wallSeconds();
  int leastLoad = 0;
  for (auto& [key, r] : rooms_)
    leastLoad += roomSeats(static_cast<int>(r->players.size()), r->options.maxPlayers, r->options.open,
                           r->created, wall);
  const DirectoryProcess* least = nullptr;
  for (const auto& p : directory_->others()) {
    int load = seatsElsewhere_[p.address];
    // Strictly less, so a tie stays here and saves the client a redirect.
    if (load < leastLoad) {
      least = &p;
      leastLoad = load;
    }
  }
  return least;
}

// True means that a redirect was sent and the caller is done; false means that the room is to be
// made here.
bool RoomServer::placeElsewhere(Client& c, netproto::RoomOp op, const std::string& name,
                                const netproto::RoomOptionsMsg& options) {
  if (!directory_) return false;
  // A name sent somewhere a moment ago goes there again: the room may not be
  // made (and its name claimed) yet.
  double now = transport_.now();
  auto placed = placedNames_.find({c.region, name});
  if (placed != placedNames_.end() && placed->second.until > now)
    return redirect(c, op, placed->second.address, name, options);
  const DirectoryProcess* least = leastLoaded();
  if (!least || !redirect(c, op, least->address, name, options)) return false;
  // Zero for both times gives an age of 0, so an open room for 8 counts 8 seats at once and a
  // closed one counts 1 for its maker.
  const int seats = roomSeats(1, options.maxPlayers, options.open, /*created=*/0, /*wall=*/0);  // a new room
  // Added now rather than at the next publish, or a burst of creates would all go to the same
  // process.
  seatsElsewhere_[least->address] += seats;
  // Expired names go first. If that frees nothing the whole map is emptied, which keeps it
  // bounded; the names forgotten are placed anew when asked for again.
  if (placedNames_.size() >= kMaxPlacedNames) {
    std::erase_if(placedNames_, [&](const auto& e) { return e.second.until <= now; });
    if (placedNames_.size() >= kMaxPlacedNames) placedNames_.clear();
  }
  placedNames_[{c.region, name}] = Placed{least->address, now + kPlacedNameLife, seats};
  return true;
}

// Sends the client the address and leaves it connected here. False means that nothing was sent.
bool RoomServer::redirect(Client& c, netproto::RoomOp op, const std::string& address, const std::string& name,
                          const netproto::RoomOptionsMsg& options) {
  netproto::Redirect m{static_cast<uint8_t>(op), address, name, options};
  if (!netproto::measure(m)) return false;  // an address the wire cannot carry: serve it here
  sendTo(c, m);
  return true;
}

void RoomServer::joinRandom(Client& c) {
  if (c.room) return sendTo(c, failure(netproto::RoomOp::Random, netproto::kCauseNotAllowed));
  Room* best = nullptr;
  for (auto& [key, r] : rooms_) {
    if (key.first != c.region || !r->options.open || !r->options.visible || r->full()) continue;
    // The fullest room wins, and among equals the first one met.
    if (!best || r->players.size() > best->players.size()) best = r.get();
  }
  if (directory_) {
    // The fullest room of the whole region; this process's own on a tie.
    publishDirectory();
    const DirectoryProcess* where = nullptr;
    const DirectoryRoom* remote = nullptr;
    for (const auto& p : directory_->others())
      for (const auto& r : p.rooms) {
        if (r.region != c.region || !r.open || !r.visible || r.players >= r.maxPlayers) continue;
        if (!remote || r.players > remote->players) {
          remote = &r;
          where = &p;
        }
      }
    // The remote room has to be strictly fuller. With 3 players in both, the client joins here.
    if (remote && (!best || remote->players > static_cast<int>(best->players.size()))) {
      netproto::RoomOptionsMsg o;
      // The count comes from another process's entry, so it is brought into range before the cast,
      // which would otherwise cut off its high bits.
      o.maxPlayers = static_cast<uint8_t>(std::clamp(remote->maxPlayers, 1, netproto::kMaxPlayers));
      // If the address cannot be sent, the choice falls back to the best room here, or to no
      // match.
      if (redirect(c, netproto::RoomOp::Random, where->address, remote->name, o)) return;
    }
  }
  if (!best) return sendTo(c, failure(netproto::RoomOp::Random, netproto::kCauseNoMatch));
  join(c, *best);
}

// A new room in the client's region, or null (the client told, the cause
// logged) when the region or the client's source holds its limit of rooms.
RoomServer::Room* RoomServer::makeRoom(Client& c, netproto::RoomOp op, const std::string& name,
                                       const netproto::RoomOptionsMsg& o) {
  std::string full;
  // The region's limit is checked before the source's, and nothing is counted until both allow the
  // room.
  if (roomsPerRegion_[c.region] >= config_.maxRoomsPerRegion)
    full =
        "region " + c.region + " holds its limit of " + std::to_string(config_.maxRoomsPerRegion) + " rooms";
  else if (roomsPerSource_[c.source] >= config_.maxRoomsPerAddress)
    full = c.source + " has made its limit of " + std::to_string(config_.maxRoomsPerAddress) + " rooms";
  if (!full.empty()) {
    note(c, "no room", who(c) + ": " + full);
    sendTo(c, failure(op, netproto::kCauseRoomLimit));
    return nullptr;
  }
  auto r = std::make_unique<Room>();
  r->region = c.region;
  r->name = name;
  r->madeFrom = c.source;
  r->options = o;
  Room* raw = r.get();
  // The caller has checked that the name is free. Assigning over a living room would destroy it
  // while its players still point at it.
  rooms_[{c.region, name}] = std::move(r);
  // leave() takes both counts back when the last player goes. A room that nobody joins would keep
  // them, so each caller joins its client straight after.
  ++roomsPerRegion_[c.region];
  ++roomsPerSource_[c.source];
  return raw;
}

// True means that the room may be made here. On false the client has been answered already, by a
// redirect or a failure.
bool RoomServer::claimHere(Client& c, netproto::RoomOp op, const std::string& name,
                           const netproto::RoomOptionsMsg& options) {
  if (!directory_) return true;
  std::string holder = directory_->claim(c.region, name);
  if (holder.empty()) return true;
  // Another process holds the name: a join goes there, a create is refused.
  if (op == netproto::RoomOp::Join && redirect(c, op, holder, name, options)) return false;
  sendTo(c, failure(op, netproto::kCauseGameExists));
  return false;
}

void RoomServer::createRoom(Client& c, const netproto::CreateRoom& m) {
  if (c.room) return sendTo(c, failure(netproto::RoomOp::Create, netproto::kCauseNotAllowed));
  std::string name = m.name;
  if (name.empty()) {
    // Tries again while the name is taken in this process; a clash with another process shows up
    // in the claim.
    do name = generateName();
    while (rooms_.count({c.region, name}));
  } else if (rooms_.count({c.region, name})) {
    return sendTo(c, failure(netproto::RoomOp::Create, netproto::kCauseGameExists));
  }
  // A new room goes to the least loaded process of the region (this one on a
  // tie), unless another process holds the name already.
  if (directory_ && (m.name.empty() || directory_->owner(c.region, name).empty()) &&
      placeElsewhere(c, netproto::RoomOp::Create, name, m.options))
    return;
  // The claim comes before the room, so that two processes asked for one name at the same time do
  // not both make it.
  if (!claimHere(c, netproto::RoomOp::Create, name, m.options)) return;
  Room* r = makeRoom(c, netproto::RoomOp::Create, name, m.options);
  if (!r) {
    // No room came of the claim, so it is given up now; otherwise the name would stay blocked
    // until the claim expired.
    if (directory_) directory_->release(c.region, name);
    return;
  }
  join(c, *r);
}

void RoomServer::joinOrCreate(Client& c, const netproto::JoinOrCreate& m) {
  if (c.room) return sendTo(c, failure(netproto::RoomOp::Join, netproto::kCauseNotAllowed));
  auto it = rooms_.find({c.region, m.name});
  // A room held here is answered without asking the directory.
  if (it != rooms_.end()) {
    Room& r = *it->second;
    if (!r.options.open) return sendTo(c, failure(netproto::RoomOp::Join, netproto::kCauseGameClosed));
    if (r.full()) return sendTo(c, failure(netproto::RoomOp::Join, netproto::kCauseGameFull));
    return join(c, r);
  }
  // A room that does not exist yet is made where a create would put it.
  if (directory_ && directory_->owner(c.region, m.name).empty() &&
      placeElsewhere(c, netproto::RoomOp::Join, m.name, m.options))
    return;
  if (!claimHere(c, netproto::RoomOp::Join, m.name, m.options)) return;
  Room* r = makeRoom(c, netproto::RoomOp::Join, m.name, m.options);
  if (!r) {
    if (directory_) directory_->release(c.region, m.name);
    return;
  }
  join(c, *r);
}

// The request a redirect from another process sent here: served here, never
// sent on, so that a stale directory ends in a join failure instead of a loop.
void RoomServer::joinRedirected(Client& c, const netproto::JoinRedirected& m) {
  auto op = static_cast<netproto::RoomOp>(m.operation);
  if (c.room) return sendTo(c, failure(op, netproto::kCauseNotAllowed));
  auto it = rooms_.find({c.region, m.name});
  Room* r = it == rooms_.end() ? nullptr : it->second.get();
  if (r) {
    if (op == netproto::RoomOp::Create) return sendTo(c, failure(op, netproto::kCauseGameExists));
    if (!r->options.open || (op == netproto::RoomOp::Random && !r->options.visible))
      return sendTo(c, failure(op, netproto::kCauseGameClosed));
    if (r->full()) return sendTo(c, failure(op, netproto::kCauseGameFull));
    return join(c, *r);
  }
  // A random join makes no room: the room it was sent for may have ended on the way, and its
  // redirect carried only maxPlayers of the options.
  if (op == netproto::RoomOp::Random) return sendTo(c, failure(op, netproto::kCauseGameDoesNotExist));
  // An empty answer means that the name is ours, so the room can be made below.
  if (directory_ && !directory_->claim(c.region, m.name).empty())
    return sendTo(c, failure(op, op == netproto::RoomOp::Create ? netproto::kCauseGameExists
                                                                : netproto::kCauseGameDoesNotExist));
  r = makeRoom(c, op, m.name, m.options);
  if (!r) {
    if (directory_) directory_->release(c.region, m.name);
    return;
  }
  join(c, *r);
}

void RoomServer::join(Client& c, Room& r) {
  // As numbers are not reused, a room can run out of them with seats still free; it then reports
  // itself full.
  if (r.nextActor > netproto::kMaxActor)
    return sendTo(c, failure(netproto::RoomOp::Join, netproto::kCauseGameFull));
  c.actor = r.nextActor++;
  c.room = &r;
  ++playersInRooms_;
  directoryDirty_ = true;
  // Settled before JoinedRoom is filled in, so the first player learns that it is the master.
  if (r.players.empty()) r.master = c.actor;
  r.players.emplace_back(c.actor, c.peer);
  netproto::JoinedRoom j;
  j.name = r.name;
  j.options = r.options;
  j.localActor = c.actor;
  j.masterActor = r.master;
  for (auto& [a, p] : r.players) j.actors.push_back(a);
  sendTo(c, j);
  // Follows JoinedRoom, so the client knows the room before its objects arrive. They come in
  // creation order, as the players already there received them.
  for (auto& [serial, viewId] : r.cache) sendBytes(c, Delivery::Reliable, r.objects[viewId].cached);
  broadcast(r, c.actor, netproto::PlayerJoined{c.actor});
}

// Takes the client out first, so that the broadcasts below do not reach it, and then either ends
// the empty room or tells the others.
void RoomServer::leave(Client& c) {
  Room* rp = c.room;
  if (!rp) return;
  Room& r = *rp;
  int actor = c.actor;
  c.room = nullptr;
  c.actor = 0;
  --playersInRooms_;
  directoryDirty_ = true;
  r.players.erase(
      std::remove_if(r.players.begin(), r.players.end(), [&](auto& e) { return e.first == actor; }),
      r.players.end());
  if (r.players.empty()) {
    // An entry that reaches zero is erased, or the maps would grow with each region and source
    // ever seen.
    if (--roomsPerRegion_[r.region] <= 0) roomsPerRegion_.erase(r.region);
    if (--roomsPerSource_[r.madeFrom] <= 0) roomsPerSource_.erase(r.madeFrom);
    // The whole share of the room is taken off at once, as its objects go with it and not one by
    // one through forget().
    cacheBytes_ -= r.cacheBytes;
    if (directory_) directory_->release(r.region, r.name);
    // Destroys the room behind r, so the release and the counts come before it and nothing may use
    // r afterwards.
    rooms_.erase({r.region, r.name});
    return;
  }
  if (r.options.cleanup) {
    // Gathered first because forget() erases from the map being walked. Sorting by serial then
    // removes the objects in the order they were made.
    std::vector<int> gone;
    for (auto& [viewId, o] : r.objects)
      if (o.owner == actor) gone.push_back(viewId);
    std::sort(gone.begin(), gone.end(),
              [&](int a, int b) { return r.objects[a].serial < r.objects[b].serial; });
    for (int viewId : gone) {
      forget(r, viewId);
      broadcast(r, 0, netproto::Destroyed{viewId, 0});
    }
  }
  // Sent after the objects' removal and before a change of master, so the others see the player's
  // objects go, then the player, then the new master.
  broadcast(r, 0, netproto::PlayerLeft{actor});
  if (r.master == actor) {
    r.master = r.players.front().first;  // the player present longest
    broadcast(r, 0, netproto::MasterChanged{r.master});
  }
}

void RoomServer::setMaster(Client& c, int actor) {
  if (!c.room) return drop(c, "a master change outside a room");
  Room& r = *c.room;
  // Only the current master may hand the role on, and only to a player still present, as a room
  // with an absent master could not manage its own objects.
  if (r.master != c.actor) return drop(c, "a master change from a client that is not the master");
  bool present = std::any_of(r.players.begin(), r.players.end(), [&](auto& e) { return e.first == actor; });
  if (!present) return drop(c, "a master change to a player not in the room");
  // Naming the present master again changes nothing, so nobody is told.
  if (actor == r.master) return;
  r.master = actor;
  broadcast(r, 0, netproto::MasterChanged{actor});
}

// ---- relay ----

void RoomServer::forget(Room& r, int viewId) {
  // Removes one object from all the counts that include it. The erase from objects comes last
  // because the steps before it read the entry; an unknown view id changes nothing.
  auto it = r.objects.find(viewId);
  if (it == r.objects.end()) return;
  r.cache.erase(it->second.serial);
  r.cacheBytes -= it->second.cached.size();
  cacheBytes_ -= it->second.cached.size();
  if (--r.madeBy[it->second.creator] <= 0) r.madeBy.erase(it->second.creator);
  r.objects.erase(it);
}

void RoomServer::instantiate(Client& c, netproto::Instantiate& m) {
  if (!c.room) return drop(c, "an object outside a room");
  Room& r = *c.room;
  auto& f = m.f;
  // Each actor has its own block of ids, so two clients cannot choose the same one. If a block
  // held 1000 ids, actor 3 could use 3001 to 3999; the first of the block, 3000, is refused.
  if (f.viewId / netproto::kViewIdsPerActor != c.actor || f.viewId % netproto::kViewIdsPerActor == 0)
    return drop(c, "view id " + std::to_string(f.viewId) + " outside the sender's range");
  if (r.objects.count(f.viewId)) return drop(c, "view id " + std::to_string(f.viewId) + " in use");
  if (!allowed(config_.allowedTemplates, f.path))
    return drop(c, "template " + quoted(f.path) + " not allowed");
  if (f.roomObject && c.actor != r.master)
    return drop(c, "a room object from a client that is not the master");
  // Looked up with find() so that a refused request adds no empty count. Room objects count
  // against the master that made them.
  auto made = r.madeBy.find(c.actor);
  if (made != r.madeBy.end() && made->second >= config_.maxObjectsPerPlayer)
    return drop(c, "more than " + std::to_string(config_.maxObjectsPerPlayer) + " objects of one player");
  netproto::Instantiated out;
  out.owner = f.roomObject ? 0 : c.actor;
  out.sender = c.actor;
  // The fields are moved away here, so the steps below read out.f and not f.
  out.f = std::move(f);
  Object o;
  o.owner = out.owner;
  o.creator = c.actor;
  // Encoded once: the same bytes are relayed now and kept for later joiners, and their size is
  // what the cache limits count.
  if (!netproto::encode(out, o.cached))
    return drop(
        c, "an object too large to relay (over " + std::to_string(netproto::kMaxPacketBytes) + " bytes)");
  const size_t size = o.cached.size();
  // Both limits are tested before any count changes, so a refused object leaves the room as it
  // was.
  if (r.cacheBytes + size > config_.maxRoomCacheBytes)
    return drop(c, "an object of " + std::to_string(size) + " bytes over the room's cache bound (" +
                       std::to_string(r.cacheBytes) + " of " + std::to_string(config_.maxRoomCacheBytes) +
                       " bytes kept)");
  if (cacheBytes_ + size > config_.maxCacheBytes)
    return drop(c, "an object of " + std::to_string(size) + " bytes over the server's cache budget (" +
                       std::to_string(cacheBytes_) + " of " + std::to_string(config_.maxCacheBytes) +
                       " bytes kept)");
  o.serial = r.nextSerial++;
  int viewId = out.f.viewId;
  r.cache[o.serial] = viewId;
  r.cacheBytes += size;
  cacheBytes_ += size;
  ++r.madeBy[c.actor];
  // o is empty after the move, so the relay sends from the stored object.
  auto& stored = r.objects[viewId] = std::move(o);
  sendToRoom(r, c.actor, Delivery::Reliable, stored.cached);
}

void RoomServer::destroy(Client& c, const netproto::Destroy& m) {
  if (!c.room) return drop(c, "a destroy outside a room");
  Room& r = *c.room;
  auto it = r.objects.find(m.viewId);
  if (it == r.objects.end()) return;  // gone already: a destroy may cross another
  // A room object answers to whoever is master now, not to its maker; any other object answers to
  // its owner alone.
  bool mayDestroy = it->second.owner == 0 ? c.actor == r.master : it->second.owner == c.actor;
  if (!mayDestroy) return drop(c, "a destroy of view " + std::to_string(m.viewId) + " it does not own");
  // Ends the iterator it, so the broadcast uses the id from the message.
  forget(r, m.viewId);
  broadcast(r, c.actor, netproto::Destroyed{m.viewId, c.actor});
}

void RoomServer::rpc(Client& c, netproto::Rpc& m) {
  if (!c.room) return drop(c, "a remote call outside a room");
  Room& r = *c.room;
  // Copied before the call is moved into out, as the last log line still needs it.
  const std::string method = quoted(m.f.method);
  if (!r.objects.count(m.f.viewId))
    return drop(c, "remote call " + method + " for unknown view " + std::to_string(m.f.viewId));
  if (!allowed(config_.allowedMethods, m.f.method)) return drop(c, "remote call " + method + " not allowed");
  // Counts the bytes the argument takes when encoded, so the limit is on its size on the wire.
  netproto::Measurer measure;
  netproto::serializeValue(measure, m.f.arg);
  if (measure.bytes() > kMaxCallArgumentBytes)
    return drop(c, "remote call " + method + " with an argument of " + std::to_string(measure.bytes()) +
                       " bytes (at most " + std::to_string(kMaxCallArgumentBytes) + ")");
  // The sender is set from the connection and not from the message, so a client cannot speak for
  // another. The call is not kept, and later joiners do not receive it.
  netproto::RpcFrom out;
  out.sender = c.actor;
  out.f = std::move(m.f);
  // The sender ran its own copy of a call to all already.
  if (!broadcast(r, c.actor, out)) drop(c, "remote call " + method + " too large to relay");
}

void RoomServer::stream(Client& c, netproto::Stream& m) {
  if (!c.room) return drop(c, "a stream outside a room");
  Room& r = *c.room;
  auto it = r.objects.find(m.f.viewId);
  if (it == r.objects.end()) return;  // the object went while the record travelled
  // The same rule as in destroy(): after a change of master, streams for room objects are accepted
  // from the new one.
  bool owner = it->second.owner == 0 ? c.actor == r.master : it->second.owner == c.actor;
  if (!owner) return drop(c, "a stream for view " + std::to_string(m.f.viewId) + " it does not own");
  netproto::StreamFrom out;
  out.sender = c.actor;
  out.f = std::move(m.f);
  broadcast(r, c.actor, out);
}

// ---- outgoing ----

template <class M>
void RoomServer::sendTo(Client& c, const M& msg) {
  std::vector<uint8_t> bytes;
  // A message that cannot be encoded is left out without a word to the caller.
  if (!netproto::encode(msg, bytes)) return;
  // Mirrors the rule of onPacket(): streams go unreliably and all else reliably.
  sendBytes(c, M::type == netproto::MessageType::StreamFrom ? Delivery::Unreliable : Delivery::Reliable,
            bytes);
}

void RoomServer::sendBytes(Client& c, Delivery d, const std::vector<uint8_t>& bytes) {
  ++stats_.messagesOut;
  stats_.bytesOut += bytes.size();
  transport_.send(c.peer, d, bytes);
}

void RoomServer::sendToRoom(Room& r, int exceptActor, Delivery d, const std::vector<uint8_t>& bytes) {
  // recipients_ is one buffer shared by all rooms and refilled on each call, so the reference must
  // not be kept past this one.
  const auto& peers = r.peersExcept(exceptActor, recipients_);
  stats_.messagesOut += peers.size();
  // Counted per recipient: 100 bytes to 3 peers add 300.
  stats_.bytesOut += peers.size() * bytes.size();
  transport_.sendMany(peers, d, bytes);
}

// Encodes once for all recipients. False means that the message could not be encoded and nobody
// got it; a room with no one else in it still gives true.
template <class M>
bool RoomServer::broadcast(Room& r, int exceptActor, const M& msg) {
  std::vector<uint8_t> bytes;
  if (!netproto::encode(msg, bytes)) return false;
  sendToRoom(r, exceptActor,
             M::type == netproto::MessageType::StreamFrom ? Delivery::Unreliable : Delivery::Reliable, bytes);
  return true;
}

}  // namespace server
