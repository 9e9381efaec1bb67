// The multiplayer client: connection, rooms, network objects, remote calls and
// streams, online through a ClientNetwork or offline in a local room.
//
// Everything runs on the world's main thread: calls come from game code, and
// the world's frame hook pumps the connection, dispatches what arrived and
// writes the streams. Everything that arrives is outside input: it is checked
// (known view, known method, argument of the method's type, sender allowed)
// before game code sees it, and what fails is logged and dropped.
#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "platform/net/client.h"
#include "platform/net/convert.h"
#include "platform/net/net.h"
#include "platform/net/protocol/enet_transport.h"

namespace net {
namespace detail {

using netproto::Delivery;

namespace {

constexpr const char* kOfflineRoomName = "offline room";
constexpr int kOfflineActor = 1;
constexpr float kRegionPingTimeout = 2.0f;

// "units/tank" gives "tank", and a path without a slash comes back whole. spawn names the new
// object with it.
std::string lastSegment(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Seconds on a monotonic clock, so intervals do not jump when the wall clock is set. now() falls
// back on it when there is no network object to ask.
double steadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// All the state of one world's client. Online, phase_ moves from Idle through Connecting to
// Master, then Joining and Room; Pinging comes before Connecting only when the best region is
// wanted. Offline mode is the separate flag offline_, and phase_ stays Idle while it is set, which
// is why the state queries test offline_ first. It is held by shared_ptr so that the frame hook
// and the spawned views can keep weak references to it.
class ClientImpl : public std::enable_shared_from_this<ClientImpl> {
 public:
  ClientImpl(eng::World& world, ClientConfig cfg) : world_(world), cfg_(std::move(cfg)) {
    if (!cfg_.network) cfg_.network = netproto::makeEnetNetwork();
    backgroundTimeout_ = cfg_.backgroundTimeout;
    // The rate is a divisor in pump (1.0 / sendRate_), so it must never be below 1.
    sendRate_ = std::max(1, cfg_.sendRate);
  }
  ~ClientImpl() {
    for (auto& p : pings_)
      if (p.conn) p.conn->close();
    if (conn_) conn_->close();
    if (hop_ && hop_->conn) hop_->conn->close();
  }

  void attach() {
    // shared_from_this works only once a shared_ptr owns the object, so this cannot be done in the
    // constructor; the creator calls attach afterwards. The hook holds a weak reference and so
    // does not keep the client alive by itself, while the lock taken for each frame keeps it alive
    // until pump returns, even if a callback replaces it through configure.
    std::weak_ptr<ClientImpl> weak = shared_from_this();
    hookId_ = world_.addFrameHook([weak] {
      if (auto c = weak.lock()) c->pump();
    });
  }
  void detach() {
    world_.removeFrameHook(hookId_);
    // The connection is closed without a report, so game code hears no OnDisconnected from a
    // client that is being replaced.
    dropConnection(false);
  }

  // ---- state ----
  enum class Phase { Idle, Pinging, Connecting, Master, Joining, Room };

  bool connected() const {
    // Joining counts as connected: the master connection stays open while a room request is
    // pending, and a failed request returns to Master.
    return offline_ || phase_ == Phase::Master || phase_ == Phase::Joining || phase_ == Phase::Room;
  }
  bool connecting() const { return !offline_ && (phase_ == Phase::Pinging || phase_ == Phase::Connecting); }
  bool inRoom() const { return offline_ ? offlineRoom_ : phase_ == Phase::Room; }
  bool offline() const { return offline_; }
  const std::string& region() const { return region_; }
  int localActor() const { return inRoom() ? localActor_ : 0; }
  int masterActor() const { return inRoom() ? masterActor_ : 0; }
  // Offline the client is master even before it enters a room. Online, inRoom() has to be tested
  // first, because outside a room both actor numbers are 0 and would compare equal.
  bool isMaster() const { return offline_ || (inRoom() && localActor_ == masterActor_); }
  double now() const { return cfg_.network ? cfg_.network->now() : steadyNow(); }
  // The server's clock as estimated here: the local clock plus the offset learned from Welcome and
  // Pong. Offline or idle there is no server to follow, and the local clock is used as it is.
  double netTime() const { return offline_ || phase_ == Phase::Idle ? now() : now() + timeOffset_; }
  // Round trip in whole milliseconds, rounded to the nearest: 0.0426 s becomes 42.6 + 0.5, cut to
  // 43.
  int ping() const { return offline_ ? 0 : static_cast<int>(rtt_ * 1000.0 + 0.5); }

  bool autoCleanUp = true;
  bool joinLobby = false;
  bool queueRunning = true;
  MessageInfo current;
  ClientStats stats;

  int sendRate() const { return sendRate_; }
  void setSendRate(int r) { sendRate_ = std::clamp(r, 1, 100); }
  float backgroundTimeout() const { return backgroundTimeout_; }
  void setBackgroundTimeout(float s) {
    // Written as a negated comparison so that NaN is refused along with negative numbers; s < 0
    // would let NaN through.
    if (!(s >= 0)) return;
    backgroundTimeout_ = s;
    // Before the welcome the value is only stored. The Welcome handler sends it, and pumpHop sends
    // it again to a server that takes over.
    if (conn_ && (phase_ == Phase::Master || phase_ == Phase::Joining || phase_ == Phase::Room))
      send(netproto::SetTimeout{s});
  }

  std::optional<RoomInfo> room() const {
    if (!inRoom()) return std::nullopt;
    RoomInfo r = roomInfo_;
    // roomInfo_ keeps the count it was given on joining, so the current number is taken from
    // actors_, which follows players coming and going.
    r.playerCount = static_cast<int>(actors_.size());
    return r;
  }
  std::vector<Player> players() const {
    std::vector<Player> out;
    if (!inRoom()) return out;
    for (int a : actors_) out.push_back(Player{a, "", a == localActor_, a == masterActor_});
    return out;
  }

  // ---- connection ----
  void connect(const ConnectSettings& s, const std::string& version) {
    if (offline_) {
      logInfo("connect: leaving offline mode");
      leaveOffline();
    }
    if (phase_ != Phase::Idle) {
      logWarning("connect: already connected or connecting");
      return;
    }
    // Reports still queued belong to an earlier attempt or mode and would be taken for results of
    // this one. As a consequence, disconnect() followed at once by connect() delivers no
    // OnDisconnected.
    pendingReports_.clear();
    appId_ = s.appId;
    version_ = version;
    // Both the region ping limit and the connect timeout count from here, so time spent pinging
    // uses up part of the connect timeout.
    connectStarted_ = now();
    if (s.host == HostType::FixedRegion) {
      const Region* r = findRegion(s.region);
      if (!r) {
        logWarning(eng::cat("connect: region \"", s.region, "\" is not in the region table"));
        queueReport("OnConnectionFail", kCauseInvalidRegion);
        return;
      }
      startConnection(*r);
      return;
    }
    if (cfg_.regions.empty()) {
      logWarning("connect: the region table is empty");
      queueReport("OnConnectionFail", kCauseInvalidRegion);
      return;
    }
    // Best region: ping every region of the table, take the lowest round trip.
    // Regions served from one address are one ping (the first of them in the
    // table order stands for the others).
    phase_ = Phase::Pinging;
    pings_.clear();
    for (const Region& r : cfg_.regions) {
      bool seen = std::any_of(pings_.begin(), pings_.end(),
                              [&](const RegionPing& p) { return p.region.address == r.address; });
      if (seen) continue;
      RegionPing p;
      p.region = r;
      // This can be null for an address that cannot be used; the entry stays in the list and
      // pumpPings passes over it.
      p.conn = cfg_.network->connect(r.address);
      pings_.push_back(std::move(p));
    }
  }

  void disconnect() {
    // Read before the state is torn down, since both branches below reset it. Calling disconnect
    // on an idle client therefore reports nothing, though it still discards queued reports.
    bool was = offline_ || phase_ != Phase::Idle;
    pendingReports_.clear();
    if (offline_) {
      leaveOffline();
    } else {
      dropConnection(true);
    }
    if (was) queueReport("OnDisconnected", {});
  }

  void setOffline(bool on) {
    if (on == offline_) return;
    if (on) {
      if (phase_ != Phase::Idle) {
        logInfo("offline mode: closing the connection first");
        // Switching to offline mode closes a live connection without an OnDisconnected report; the
        // next report game code gets is OnConnectedToMaster.
        dropConnection(true);
      }
      pendingReports_.clear();
      offline_ = true;
      offlineRoom_ = false;
      region_.clear();
      queueReport("OnConnectedToMaster", {});
    } else {
      leaveOffline();
    }
  }

  // ---- rooms ----
  void joinRandom() {
    if (offline_) return enterOfflineRoom(kOfflineRoomName);
    if (!readyForRoomOp("joinRandomRoom")) return;
    sendRoomRequest(netproto::JoinRandom{}, netproto::RoomOp::Random);
  }
  void createRoom(const std::string& name, const RoomOptions& o) {
    if (offline_) return enterOfflineRoom(name.empty() ? kOfflineRoomName : name, o);
    if (!readyForRoomOp("createRoom")) return;
    sendRoomRequest(netproto::CreateRoom{name, optionsMsg(o)}, netproto::RoomOp::Create);
  }
  void joinOrCreate(const std::string& name, const RoomOptions& o) {
    // Tested before the offline branch, so an empty name is refused in both modes. createRoom
    // differs: offline it puts in a default name, and online it passes the empty name on to the
    // server.
    if (name.empty()) {
      logWarning("joinOrCreateRoom: a room name is needed");
      return;
    }
    if (offline_) return enterOfflineRoom(name, o);
    if (!readyForRoomOp("joinOrCreateRoom")) return;
    sendRoomRequest(netproto::JoinOrCreate{name, optionsMsg(o)}, netproto::RoomOp::Join);
  }
  void leaveRoom() {
    if (!inRoom()) return;
    clearRoom();
    if (offline_) return;
    // Counts leave messages the server has not yet confirmed with LeftRoom. The phase is Master
    // again at once, so a new room may be requested right away; until the count is back at 0,
    // messages of the old room are ignored and no JoinedRoom is accepted. Leaving and joining at
    // once goes Room, Master, Joining with a count of 1, then LeftRoom makes it 0 and the
    // JoinedRoom behind it is taken.
    ++leavesPending_;
    phase_ = Phase::Master;
    send(netproto::LeaveRoom{});
  }
  bool setMaster(int actor) {
    if (!inRoom() || !isMaster()) return false;
    if (std::find(actors_.begin(), actors_.end(), actor) == actors_.end()) return false;
    if (actor == masterActor_) return true;
    if (offline_) return false;
    // True means only that the request was sent. masterActor_ changes when the server answers with
    // MasterChanged, so isMaster() still holds here until then.
    send(netproto::SetMaster{actor});
    return true;
  }

  // ---- network objects ----
  eng::GameObject* instantiate(const std::string& path, eng::Vec3 pos, eng::Quat rot, int group,
                               const eng::ValueList& data, bool roomObject) {
    const char* what = roomObject ? "instantiateRoomObject" : "instantiate";
    if (!inRoom()) {
      logWarning(eng::cat(what, " ", path, ": not in a room"));
      return nullptr;
    }
    if (roomObject && !isMaster()) {
      logWarning(eng::cat(what, " ", path, ": only the master client makes room objects"));
      return nullptr;
    }
    const eng::Template* t = eng::Templates::load(path);
    if (!t) return nullptr;
    netproto::Instantiate msg;
    msg.f.path = path;
    msg.f.position = toWire(pos);
    msg.f.rotation = toWire(rot);
    // The wire has one byte for the group, so 300 becomes 255 and -1 becomes 0 instead of wrapping
    // round.
    msg.f.group = static_cast<uint8_t>(std::clamp(group, 0, 255));
    msg.f.roomObject = roomObject;
    for (const auto& v : data) msg.f.data.push_back(toWire(v));
    int id = nextViewId();
    if (id == 0) {
      logError(eng::cat(what, " ", path, ": no free view id"));
      return nullptr;
    }
    msg.f.viewId = id;
    std::vector<uint8_t> bytes;
    // Encoded before anything is spawned: data that cannot be sent must not leave an object here
    // that no other client will ever see.
    if (!offline_ && !netproto::encode(msg, bytes)) {
      logError(eng::cat(what, " ", path, ": the spawn data cannot be sent (too many or too large values)"));
      return nullptr;
    }
    // Owner 0 marks a room object, which belongs to whoever is master at the time, not to the
    // actor that made it.
    eng::GameObject* obj = spawn(*t, pos, rot, id, roomObject ? 0 : localActor_, data);
    if (!offline_) sendBytes(Delivery::Reliable, bytes);
    return obj;
  }

  void destroy(eng::GameObject* obj) {
    if (!obj) return;
    auto* view = obj->getComponent<NetworkView>();
    if (!view || view->viewId() == 0) {
      world_.destroy(obj);
      return;
    }
    int id = view->viewId();
    auto it = views_.find(id);
    // The id alone is not enough, because the entry may by now belong to another object with the
    // same id. Sending Destroy for that id would remove the wrong object everywhere.
    if (it == views_.end() || it->second.get() != view) {
      // Not (or no longer) one of this room's objects: only the local copy goes.
      world_.destroy(obj);
      return;
    }
    if (!view->isMine()) {
      logWarning(
          eng::cat("destroy ", obj->name(), ": only the owner (the master for room objects) may destroy it"));
      return;
    }
    // The entry goes before the object does, so that a remote call or stream can no longer reach
    // it and the view's onDestroy finds nothing left to unregister.
    views_.erase(it);
    if (!offline_ && phase_ == Phase::Room) send(netproto::Destroy{id});
    world_.destroy(obj);
  }

  void unregister(NetworkView& v) {
    // Called from the view's onDestroy. The entry is erased only if it points to this view or its
    // reference is already empty; a newer object registered under the same id keeps its place.
    auto it = views_.find(v.viewId());
    if (it != views_.end() && (it->second.get() == &v || !it->second)) views_.erase(it);
  }

  bool isMine(const NetworkView& v) const {
    if (!inRoom() || v.viewId() == 0) return false;
    // Room objects (owner 0) follow the current master, so they change hands on a master switch
    // without any view being touched.
    return v.ownerActor() == 0 ? isMaster() : v.ownerActor() == localActor_;
  }

  // ---- remote calls ----
  void rpc(NetworkView& v, const std::string& method, Target target, const eng::Value& arg) {
    if (!inRoom() || v.viewId() == 0 || views_.find(v.viewId()) == views_.end()) {
      logWarning(eng::cat("remote call ", method, ": the view is not in a room"));
      return;
    }
    netproto::Rpc msg;
    msg.f.viewId = v.viewId();
    msg.f.method = method;
    msg.f.target = target == Target::All ? 0 : 1;
    // Taken once, so the local run and the receivers see the same send time.
    msg.f.sentAt = netTime();
    msg.f.arg = toWire(arg);
    std::vector<uint8_t> bytes;
    // Encoding comes before the local delivery: an argument that cannot be sent must not run on
    // this client alone. Offline nothing is encoded, and a call with any target but All has no
    // effect.
    if (!offline_ && !netproto::encode(msg, bytes)) {
      logError(eng::cat("remote call ", method, ": the argument cannot be sent"));
      return;
    }
    // A call to all runs on the sender's own copy first, before it is sent.
    if (target == Target::All) deliverRpc(v, method, arg, MessageInfo{localActor_, msg.f.sentAt});
    if (!offline_) sendBytes(Delivery::Reliable, bytes);
  }

  // ---- the pump ----
  void pump() {
    // The reports are moved out first because a callback may queue new ones or call disconnect(),
    // which clears the list. What is queued during this loop waits for the next frame.
    auto reports = std::move(pendingReports_);
    pendingReports_.clear();
    for (auto& r : reports) report(r.first, r.second);

    if (phase_ == Phase::Pinging) pumpPings();
    // Idle, offline and pinging clients end here. When pumpPings has just chosen a region, conn_
    // is set and the connection goes on in the same frame.
    if (!conn_) return;
    // A pending redirect goes first. If it succeeds it replaces conn_ and puts the JoinedRoom
    // packet into held_, so the steps below already work on the new server.
    if (hop_) pumpHop();
    conn_->service();
    netproto::Packet packet;
    // Packets are taken off the connection even while the message queue is paused, and pile up in
    // held_. The limit keeps a long pause from using memory without bound; it also applies to a
    // running queue, since handling starts only after this loop.
    while (conn_ && conn_->receive(packet)) {
      ++stats.packetsReceived;
      stats.bytesReceived += packet.bytes.size();
      held_.push_back(std::move(packet));
      if (held_.size() > cfg_.maxHeldPackets) {
        logError("the message queue is paused and too much arrived; disconnecting");
        lostConnection();
        return;
      }
    }
    if (!conn_) return;
    if (phase_ == Phase::Connecting) {
      if (conn_->state() == netproto::ClientConnection::State::Connected && !helloSent_) {
        // The hello goes out once per connection. The server's Welcome or Reject then decides
        // whether the phase moves on from Connecting.
        helloSent_ = true;
        send(netproto::Hello{netproto::kProtocolVersion, region_, appId_, version_});
      }
    }
    if (queueRunning) {
      while (!held_.empty() && conn_) {
        // The packet is moved out and popped before it is handled, because a handler may run game
        // code that disconnects, which clears held_ and resets conn_. The loop tests conn_ again
        // for the same reason.
        netproto::Packet p = std::move(held_.front());
        held_.pop_front();
        handle(p);
      }
    }
    if (!conn_) return;
    // Looked at after the held packets, so that with a running queue a Reject sent just before the
    // server closed is still reported with its own cause rather than as a timeout.
    if (conn_->state() == netproto::ClientConnection::State::Closed) {
      if (phase_ == Phase::Connecting) {
        connectFailed(kCauseTimeout, "the server closed the connection");
      } else {
        lostConnection();
      }
      return;
    }
    double t = now();
    if (phase_ == Phase::Connecting && t - connectStarted_ > cfg_.connectTimeout) {
      connectFailed(kCauseTimeout, "no answer from the server");
      return;
    }
    // A paused queue also stops pings and streams: the pongs would wait in held_ and give round
    // trips as long as the pause.
    if (queueRunning && phase_ != Phase::Connecting) {
      if (t - lastPing_ >= cfg_.pingInterval) {
        lastPing_ = t;
        send(netproto::Ping{t, 0});
      }
      // With a rate of 10, streams go out at least 0.1 s apart. A rate above the frame rate gives
      // one write per frame, never several to catch up.
      if (phase_ == Phase::Room && t - lastStream_ >= 1.0 / sendRate_) {
        lastStream_ = t;
        writeStreams();
      }
    }
    // conn_ is tested again because writeStreams runs game code, which may have closed the
    // connection.
    if (conn_) conn_->service();
  }

 private:
  struct RegionPing {
    Region region;
    std::unique_ptr<netproto::ClientConnection> conn;
    bool sent = false;
    // Seconds; a negative value means no answer yet, so a measured round trip must never be below
    // 0.
    double rtt = -1;
  };

  // A room request that the region's process sent on to another of its
  // processes (Redirect): the connection to that one, kept beside the current
  // connection until the room is joined there. Then it becomes the connection;
  // when it fails, the request fails and the current connection stays.
  struct Hop {
    std::unique_ptr<netproto::ClientConnection> conn;
    std::string address;
    netproto::JoinRedirected request;
    bool helloSent = false, welcomed = false;
    // serverTime and welcomedAt are read together at the hop's welcome, so that the clock offset
    // can still be worked out later, when the room is joined.
    double started = 0, serverTime = 0, welcomedAt = 0;
  };

  // ---- logging ----
  void logDebug(std::string_view m) { world_.writeLog(eng::LogLevel::Debug, eng::cat("net: ", m)); }
  void logInfo(std::string_view m) { world_.writeLog(eng::LogLevel::Info, eng::cat("net: ", m)); }
  void logWarning(std::string_view m) { world_.writeLog(eng::LogLevel::Warning, eng::cat("net: ", m)); }
  void logError(std::string_view m) { world_.writeLog(eng::LogLevel::Error, eng::cat("net: ", m)); }
  void dropInput(std::string_view m) {
    // Every drop is counted here, including those whose line the log budget leaves out.
    ++stats.dropped;
    // Input from the server or a peer, which may repeat it at will: the lines
    // share one budget (the count above keeps every drop).
    world_.writeLimited(eng::LogLevel::Warning, "net: dropped input", eng::cat("net: dropped: ", m));
  }

  // ---- reports ----
  void queueReport(std::string name, eng::Value arg) {
    // Used where game code is on the call stack, as in connect or createRoom: the report waits for
    // the start of the next pump, so the call returns before its callback runs. Code that already
    // runs inside pump calls report directly.
    pendingReports_.emplace_back(std::move(name), std::move(arg));
  }

  // Every active component whose method table has the name gets the call.
  void report(const std::string& name, const eng::Value& arg) {
    eng::World::Scope scope(world_);
    // Targets are collected first and called afterwards, because a callback may destroy objects,
    // disable components or change the tree being walked. The Refs turn empty for components that
    // are gone by their turn.
    std::vector<eng::Ref<eng::Component>> targets;
    // Roots and children are pushed in reverse, so the stack yields them in scene order: roots A
    // (with children A1, A2) and B are visited as A, A1, A2, B. An inactive object is skipped
    // together with everything below it.
    std::vector<eng::GameObject*> stack(world_.roots().rbegin(), world_.roots().rend());
    while (!stack.empty()) {
      eng::GameObject* o = stack.back();
      stack.pop_back();
      if (o->destroyRequested() || !o->activeInHierarchy()) continue;
      for (const auto& c : o->components()) {
        const eng::MethodTable* t = c->methods();
        if (c->isActiveAndEnabled() && t && t->find(name)) targets.emplace_back(c.get());
      }
      const auto& ch = o->transform().children();
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (auto& r : targets) {
      eng::Component* c = r.get();
      // Checked again, since an earlier target's callback may have destroyed or disabled this one.
      if (!c || !c->isActiveAndEnabled()) continue;
      world_.guarded(name.c_str(), [&] {
        if (!c->call(name, arg))
          logError(eng::cat("report ", name, ": ", c->gameObject().name(), " takes another argument type"));
      });
    }
  }

  // ---- offline ----
  void enterOfflineRoom(const std::string& name, const RoomOptions& o = {}) {
    if (offlineRoom_) {
      logWarning("already in the offline room");
      return;
    }
    offlineRoom_ = true;
    // The only player is both local actor and master, so objects it spawns and room objects alike
    // count as its own.
    localActor_ = masterActor_ = kOfflineActor;
    actors_ = {kOfflineActor};
    roomInfo_ = RoomInfo{name, std::clamp(o.maxPlayers, 1, kMaxPlayersPerRoom), o.visible, o.open, 1};
    // inRoom() is true from now on, but OnJoinedRoom arrives with the next pump, after the caller
    // has returned.
    queueReport("OnJoinedRoom", {});
  }
  void leaveOffline() {
    clearRoom();
    offline_ = false;
    offlineRoom_ = false;
  }

  // ---- online ----
  const Region* findRegion(const std::string& code) const {
    for (const auto& r : cfg_.regions)
      if (r.code == code) return &r;
    return nullptr;
  }

  void startConnection(const Region& r) {
    // Set before the connection is up because the Hello carries it; a failure clears it again.
    region_ = r.code;
    conn_ = cfg_.network->connect(r.address);
    helloSent_ = false;
    held_.clear();
    phase_ = Phase::Connecting;
    if (!conn_) {
      logWarning(eng::cat("connecting failed: cannot use the address of region ", r.code));
      phase_ = Phase::Idle;
      region_.clear();
      // Queued, not reported directly, because this runs inside the game's call to connect().
      queueReport("OnConnectionFail", kCauseTimeout);
    }
  }

  void pumpPings() {
    double t = now();
    bool waiting = false;
    for (auto& p : pings_) {
      // Unusable, closed and already answered regions need no more work and do not hold up the
      // choice.
      if (!p.conn || p.rtt >= 0) continue;
      p.conn->service();
      auto st = p.conn->state();
      if (st == netproto::ClientConnection::State::Closed) {
        p.conn.reset();
        continue;
      }
      // Set before the replies are read, so a region that answers in this frame still counts as
      // waiting; the choice falls in a later pump.
      waiting = true;
      if (st == netproto::ClientConnection::State::Connected && !p.sent) {
        std::vector<uint8_t> bytes;
        // The ping leaves only once the connection is up, so the round trip does not include the
        // time of connecting.
        netproto::encode(netproto::Ping{t, 0}, bytes);
        p.conn->send(Delivery::Reliable, bytes);
        p.sent = true;
        p.conn->service();
      }
      netproto::Packet pk;
      while (p.conn->receive(pk)) {
        netproto::Message m;
        if (!netproto::decode(pk.bytes.data(), pk.bytes.size(), m)) continue;
        // The pong carries back the time the ping was sent: sent at 10.00 and read at 10.05 gives
        // 0.05 s. The time t was taken at the start of this pump, so the measure is only as fine
        // as the frame rate. The floor of 0 keeps an answer from looking like no answer.
        if (auto* pong = std::get_if<netproto::Pong>(&m)) p.rtt = std::max(0.0, t - pong->clientTime);
      }
    }
    // The choice is made when no region is waiting any more, or 2 s after connect() with the
    // answers received so far. A region slower than that is left out.
    if (waiting && t - connectStarted_ < kRegionPingTimeout) return;
    RegionPing* best = nullptr;
    // The strict comparison keeps the earlier region of the table when two round trips are equal.
    for (auto& p : pings_)
      if (p.conn && p.rtt >= 0 && (!best || p.rtt < best->rtt)) best = &p;
    if (!best) {
      for (auto& p : pings_)
        if (p.conn) p.conn->close();
      pings_.clear();
      connectFailed(kCauseTimeout, "no region answered");
      return;
    }
    region_ = best->region.code;
    // The winning connection is kept and used for the Hello instead of opening a second one. The
    // move leaves its entry null, so the loop below closes only the others.
    conn_ = std::move(best->conn);
    rtt_ = best->rtt;
    for (auto& p : pings_)
      if (p.conn) p.conn->close();
    pings_.clear();
    helloSent_ = false;
    held_.clear();
    phase_ = Phase::Connecting;
  }

  void connectFailed(int cause, std::string_view why) {
    logWarning(eng::cat("connecting failed (", cause, "): ", why));
    if (conn_) conn_->close();
    conn_.reset();
    phase_ = Phase::Idle;
    region_.clear();
    held_.clear();
    // Reported last, when the client is fully idle again, so that the callback may call connect()
    // right away.
    report("OnConnectionFail", cause);
  }

  void lostConnection() {
    logWarning("the connection to the server was lost");
    dropConnection(false);
    report("OnDisconnected", {});
  }

  // Closes the connection and forgets the room (its objects go locally).
  void dropConnection(bool tellServer) {
    // Used for wanted and unwanted endings alike, in whatever phase the client is. It reports
    // nothing; callers queue or send OnDisconnected themselves where it is due.
    clearRoom();
    closeHop();
    for (auto& p : pings_)
      if (p.conn) p.conn->close();
    pings_.clear();
    if (conn_) {
      // Gives the connection one more turn before it closes, for messages handed to it just
      // before, such as a LeaveRoom.
      if (tellServer) conn_->service();
      conn_->close();
    }
    conn_.reset();
    held_.clear();
    phase_ = Phase::Idle;
    region_.clear();
    leavesPending_ = 0;
  }

  bool readyForRoomOp(const char* what) {
    // Joining is refused too, so only one room request is open at a time and requestOp_ always
    // describes that one.
    if (phase_ == Phase::Master) return true;
    logWarning(eng::cat(what, ": ",
                        phase_ == Phase::Room ? "already in a room" : "not connected to the master server"));
    return false;
  }

  netproto::RoomOptionsMsg optionsMsg(const RoomOptions& o) const {
    netproto::RoomOptionsMsg m;
    // Zero or less asks for kMaxPlayersPerRoom, and a larger number is cut down to it.
    m.maxPlayers = static_cast<uint8_t>(o.maxPlayers <= 0 ? kMaxPlayersPerRoom
                                                          : std::min(o.maxPlayers, kMaxPlayersPerRoom));
    m.visible = o.visible;
    m.open = o.open;
    // Both the room's own option and the client-wide autoCleanUp must be on. The value comes back
    // in JoinedRoom, and PlayerLeft acts on it.
    m.cleanup = o.cleanupCacheOnLeave && autoCleanUp;
    return m;
  }

  // A room request that cannot be written (a name longer than the wire allows)
  // fails at once, as a refused one would, instead of leaving the client
  // waiting for an answer that cannot come.
  template <class M>
  void sendRoomRequest(const M& msg, netproto::RoomOp op) {
    std::vector<uint8_t> bytes;
    if (!netproto::encode(msg, bytes)) {
      logWarning(eng::cat("cannot write ", netproto::messageName(M::type), "; the request fails"));
      queueReport(failureReport(op), {});
      return;
    }
    // Set only after encoding succeeded. A request that cannot be written leaves the phase at
    // Master, and the next one can be made at once.
    phase_ = Phase::Joining;
    requestOp_ = op;
    sendBytes(Delivery::Reliable, bytes);
  }

  static const char* failureReport(netproto::RoomOp op) {
    switch (op) {
      case netproto::RoomOp::Random:
        return "OnJoinRandomFailed";
      case netproto::RoomOp::Create:
        return "OnCreateRoomFailed";
      case netproto::RoomOp::Join:
        break;
    }
    return "OnJoinRoomFailed";
  }

  // The room request failed: the client is back on the master server.
  void joinFailed(int cause, std::string_view where) {
    closeHop();
    // Back to Master before the report, so that a callback for a failed random join can create a
    // room straight away.
    phase_ = Phase::Master;
    const char* name = failureReport(requestOp_);
    const std::string line = eng::cat(name, " (", cause, ")", where);
    // No open room to join at random is the usual way to a new one.
    if (cause == netproto::kCauseNoMatch)
      logDebug(line);
    else
      logInfo(line);
    report(name, {});
  }

  void closeHop() {
    if (hop_ && hop_->conn) hop_->conn->close();
    hop_.reset();
  }

  void pumpHop() {
    // h refers into hop_, and joinFailed and the successful join both reset hop_. Each of those
    // paths must therefore return at once without using h again. The order on this connection is
    // Hello, Welcome, the redirected request, then JoinedRoom or a failure.
    Hop& h = *hop_;
    h.conn->service();
    if (h.conn->state() == netproto::ClientConnection::State::Connected && !h.helloSent) {
      h.helloSent = true;
      sendOn(*h.conn, netproto::Hello{netproto::kProtocolVersion, region_, appId_, version_});
    }
    netproto::Packet p;
    while (h.conn->receive(p)) {
      ++stats.packetsReceived;
      stats.bytesReceived += p.bytes.size();
      netproto::Message m;
      if (!netproto::decode(p.bytes.data(), p.bytes.size(), m)) {
        dropInput(eng::cat("a malformed packet of ", p.bytes.size(), " bytes from ", h.address));
        continue;
      }
      if (auto* w = std::get_if<netproto::Welcome>(&m); w && !h.welcomed) {
        h.welcomed = true;
        h.serverTime = w->serverTime;
        h.welcomedAt = now();
        sendOn(*h.conn, h.request);
      } else if (auto* r = std::get_if<netproto::Reject>(&m)) {
        return joinFailed(r->cause, eng::cat(": refused by ", h.address));
      } else if (auto* f = std::get_if<netproto::JoinFailed>(&m); f && h.welcomed) {
        return joinFailed(f->cause, eng::cat(" at ", h.address));
      } else if (std::holds_alternative<netproto::JoinedRoom>(m) && h.welcomed) {
        // The room is there: that process is this client's server from now on,
        // and what the previous one sent meanwhile is of no use.
        logInfo(eng::cat("the room is served by ", h.address));
        // The old connection closes only now, when the room is certain; until here a failure could
        // still fall back on it.
        conn_->close();
        conn_ = std::move(h.conn);
        held_.clear();
        // The JoinedRoom packet is put back as the first one of the new connection. pump then
        // handles it in the usual way, with the phase still Joining, and anything the new server
        // sent after it follows in order.
        held_.push_back(std::move(p));
        rttSamples_ = 0;
        // First guess at the new server's clock, using the round trip of the old connection:
        // server time 500.00 read at local 20.00 with a round trip of 0.04 gives 480.02. With
        // rttSamples_ at 0, the first pong replaces it.
        timeOffset_ = h.serverTime - h.welcomedAt + rtt_ / 2;
        lastPing_ = 0;
        // h.conn has been moved into conn_ by now, so this reset does not close the connection
        // just taken over.
        hop_.reset();
        send(netproto::SetTimeout{backgroundTimeout_});
        return;
      } else if (!std::holds_alternative<netproto::Pong>(m)) {
        // Anything else before the join (a second redirect among it) ends the request.
        dropInput(eng::cat("an unexpected ", netproto::messageName(messageType(m)), " from ", h.address));
        return joinFailed(netproto::kCauseNotAllowed, eng::cat(" at ", h.address));
      }
    }
    // Checked after the packets are read, so a refusal sent right before closing is reported with
    // its own cause.
    if (h.conn->state() == netproto::ClientConnection::State::Closed)
      return joinFailed(kCauseTimeout, eng::cat(": ", h.address, " closed the connection"));
    // The hop has its own timeout, counted from the redirect and not from connect().
    if (now() - h.started > cfg_.connectTimeout)
      return joinFailed(kCauseTimeout, eng::cat(": no answer from ", h.address));
    h.conn->service();
  }

  static netproto::MessageType messageType(const netproto::Message& m) {
    // Each message struct carries its wire type as a static member, so the variant's current
    // alternative gives the type without a table.
    return std::visit([](const auto& x) { return std::decay_t<decltype(x)>::type; }, m);
  }

  template <class M>
  void sendOn(netproto::ClientConnection& c, const M& msg) {
    std::vector<uint8_t> bytes;
    if (!netproto::encode(msg, bytes)) return;
    ++stats.packetsSent;
    stats.bytesSent += bytes.size();
    c.send(Delivery::Reliable, bytes);
  }

  template <class M>
  void send(const M& msg) {
    std::vector<uint8_t> bytes;
    if (!netproto::encode(msg, bytes)) {
      logError(eng::cat("cannot write ", netproto::messageName(M::type)));
      return;
    }
    // A lost stream is soon followed by a newer one, so it goes unreliable. The other messages are
    // sent only once, and losing one would leave the clients in different states.
    sendBytes(M::type == netproto::MessageType::Stream ? Delivery::Unreliable : Delivery::Reliable, bytes);
  }
  void sendBytes(Delivery d, const std::vector<uint8_t>& bytes) {
    // Without a connection the message is dropped and not counted. This covers a caller whose own
    // callbacks closed the connection just before.
    if (!conn_) return;
    ++stats.packetsSent;
    stats.bytesSent += bytes.size();
    conn_->send(d, bytes);
  }

  void handle(const netproto::Packet& p) {
    netproto::Message m;
    if (!netproto::decode(p.bytes.data(), p.bytes.size(), m)) {
      dropInput(eng::cat("a malformed packet of ", p.bytes.size(), " bytes from the server"));
      return;
    }
    // Overload resolution picks the handler for the decoded type. Every type in the variant needs
    // an on() overload, even those a server should not send, or this line does not compile.
    std::visit([&](auto& msg) { on(msg); }, m);
  }

  bool roomMessageAllowed(const char* what) {
    // Both conditions are needed: after a quick leave and rejoin, messages of the old room may
    // still arrive ahead of the LeftRoom.
    if (phase_ == Phase::Room && leavesPending_ == 0) return true;
    (void)what;  // a message of a room already left is expected, not an error
    return false;
  }

  void on(netproto::Pong& m) {
    double t = now();
    double rtt = std::max(0.0, t - m.clientTime);
    // The first sample is taken as it is; later ones move the average by a fifth: 0.100 followed
    // by a sample of 0.050 gives 0.090.
    rtt_ = rttSamples_ == 0 ? rtt : rtt_ * 0.8 + rtt * 0.2;
    // The offset of the sample with the shortest round trip is the most accurate.
    double offset = m.serverTime + rtt / 2 - t;
    // Samples within 20 percent plus 2 ms of the best round trip also count, so the offset keeps
    // following the server's clock. With a best of 0.050 the limit is 0.062: a sample of 0.080
    // still changes rtt_ but leaves the offset alone.
    if (rttSamples_ == 0 || rtt <= bestRtt_ * 1.2 + 0.002) {
      timeOffset_ = offset;
      bestRtt_ = std::min(rttSamples_ == 0 ? rtt : bestRtt_, rtt);
    }
    ++rttSamples_;
  }
  void on(netproto::Welcome& m) {
    if (phase_ != Phase::Connecting) return dropInput("an unexpected welcome");
    phase_ = Phase::Master;
    // Starts the measurements afresh for this server, so the first pong replaces the rough offset
    // set on the next line.
    rttSamples_ = 0;
    timeOffset_ = m.serverTime - now() + rtt_ / 2;
    lastPing_ = 0;
    logInfo(eng::cat("connected to region ", region_));
    // Sent ahead of the report, because the callback may already ask for a room.
    send(netproto::SetTimeout{backgroundTimeout_});
    report(joinLobby ? "OnJoinedLobby" : "OnConnectedToMaster", {});
  }
  void on(netproto::Reject& m) {
    if (phase_ != Phase::Connecting) return dropInput("an unexpected refusal");
    connectFailed(m.cause, "refused by the server");
  }
  void on(netproto::JoinedRoom& m) {
    if (leavesPending_ > 0 || phase_ != Phase::Joining) return dropInput("an unexpected room join");
    phase_ = Phase::Room;
    localActor_ = m.localActor;
    masterActor_ = m.masterActor;
    actors_.assign(m.actors.begin(), m.actors.end());
    std::sort(actors_.begin(), actors_.end());
    // The local player must be in the list whatever the server sent, since players() and the
    // player count are built from it.
    if (std::find(actors_.begin(), actors_.end(), localActor_) == actors_.end())
      actors_.push_back(localActor_);
    roomInfo_ = RoomInfo{m.name, m.options.maxPlayers, m.options.visible, m.options.open, 0};
    roomCleanup_ = m.options.cleanup;
    // View ids start again at the beginning of this actor's block; clearRoom has already emptied
    // views_.
    viewCounter_ = 0;
    // The first stream goes out one full interval after the join.
    lastStream_ = now();
    report("OnJoinedRoom", {});
  }
  void on(netproto::JoinFailed& m) {
    // While a hop is open, the other process decides about the request, and a failure from the
    // current server no longer counts.
    if (phase_ != Phase::Joining || hop_) return dropInput("an unexpected join failure");
    joinFailed(m.cause, "");
  }
  void on(netproto::Redirect& m) {
    if (phase_ != Phase::Joining || hop_) return dropInput("an unexpected redirect");
    // The operation is passed on to the next process and also chooses the failure report, so it
    // has to be the one this client asked for.
    if (m.operation != static_cast<uint8_t>(requestOp_)) {
      dropInput("a redirect of another request");
      return joinFailed(netproto::kCauseNotAllowed, "");
    }
    auto c = cfg_.network->connect(m.address);
    if (!c) return joinFailed(kCauseTimeout, eng::cat(": cannot use the address ", m.address));
    logInfo(eng::cat("the room request goes on to ", m.address));
    hop_.emplace();
    hop_->conn = std::move(c);
    hop_->address = m.address;
    hop_->request = netproto::JoinRedirected{m.operation, m.name, m.options};
    hop_->started = now();
  }
  void on(netproto::LeftRoom&) {
    // The guard keeps an unasked LeftRoom from making the count negative.
    if (leavesPending_ > 0) --leavesPending_;
  }
  void on(netproto::PlayerJoined& m) {
    if (!roomMessageAllowed("player joined")) return;
    if (std::find(actors_.begin(), actors_.end(), m.actor) != actors_.end())
      return dropInput("a player joined twice");
    // Inserting at the upper bound keeps ascending order: 2 joining {1, 3} gives {1, 2, 3}.
    actors_.insert(std::upper_bound(actors_.begin(), actors_.end(), m.actor), m.actor);
    report("OnPlayerEnteredRoom", m.actor);
  }
  void on(netproto::PlayerLeft& m) {
    if (!roomMessageAllowed("player left")) return;
    auto it = std::find(actors_.begin(), actors_.end(), m.actor);
    if (it == actors_.end() || m.actor == localActor_) return dropInput("an unknown player left");
    actors_.erase(it);
    if (roomCleanup_) {
      // The server removed the leaver's objects; copies still here go too.
      std::vector<eng::GameObject*> gone;
      // Collected first, because removeCopy erases from views_ and would invalidate the iterator
      // of this loop.
      for (auto& [id, v] : views_)
        if (v && v->ownerActor() == m.actor) gone.push_back(&v->gameObject());
      for (auto* o : gone) removeCopy(o);
    }
    report("OnPlayerLeftRoom", m.actor);
  }
  void on(netproto::MasterChanged& m) {
    if (!roomMessageAllowed("master changed")) return;
    if (std::find(actors_.begin(), actors_.end(), m.actor) == actors_.end())
      return dropInput("an unknown master");
    // This one assignment also hands over the room objects: isMine and the sender check for
    // streams both compare with masterActor_.
    masterActor_ = m.actor;
    report("OnMasterClientSwitched", m.actor);
  }
  void on(netproto::Instantiated& m) {
    if (!roomMessageAllowed("instantiate")) return;
    auto& f = m.f;
    if (views_.count(f.viewId))
      return dropInput(eng::cat("view ", f.viewId, " exists already (", f.path, ")"));
    // Owner 0 and the room object flag must agree: a room object from owner 3 is refused, and so
    // is a player's object with owner 0.
    if (f.roomObject != (m.owner == 0)) return dropInput("an object whose owner does not match its kind");
    const eng::Template* t = eng::Templates::find(f.path);
    if (!t) return dropInput(eng::cat("an object of unknown template \"", f.path, "\""));
    eng::ValueList data;
    for (const auto& v : f.data) data.push_back(fromWire(v));
    spawn(*t, fromWire(f.position), fromWire(f.rotation), f.viewId, m.owner, std::move(data));
  }
  void on(netproto::Destroyed& m) {
    if (!roomMessageAllowed("destroy")) return;
    auto it = views_.find(m.viewId);
    if (it == views_.end()) return;  // the copy is already gone
    eng::GameObject* o = it->second ? &it->second->gameObject() : nullptr;
    // Erased before the object is destroyed, as in destroy(). The reference may already be empty
    // if the object went some other way; then only the entry is removed.
    views_.erase(it);
    if (o) world_.destroy(o);
  }
  void on(netproto::RpcFrom& m) {
    if (!roomMessageAllowed("remote call")) return;
    auto it = views_.find(m.f.viewId);
    if (it == views_.end() || !it->second)
      return dropInput(eng::cat("remote call ", m.f.method, " for unknown view ", m.f.viewId));
    deliverRpc(*it->second, m.f.method, fromWire(m.f.arg), MessageInfo{m.sender, m.f.sentAt});
  }
  void on(netproto::StreamFrom& m) {
    if (!roomMessageAllowed("stream")) return;
    auto it = views_.find(m.f.viewId);
    if (it == views_.end() || !it->second) return;  // streams may pass their object's creation; not an error
    NetworkView& v = *it->second;
    // Room objects take streams from the current master only, others from their owner only, so no
    // other player can move them.
    bool fromOwner = v.ownerActor() == 0 ? m.sender == masterActor_ : m.sender == v.ownerActor();
    if (!fromOwner)
      return dropInput(eng::cat("a stream for view ", v.viewId(), " from a client that does not own it"));
    // This client writes the state of its own objects; reading a stream into one would overwrite
    // it.
    if (v.isMine()) return;
    auto* obs = dynamic_cast<StreamObserver*>(v.observed.get());
    if (!obs) return;
    eng::ValueList values;
    for (const auto& x : m.f.values) values.push_back(fromWire(x));
    // False makes a stream for reading, filled with the received values; writeStreams passes true
    // and collects what the observer writes. The same serializeView serves both directions.
    Stream s(false, std::move(values));
    MessageInfo info{m.sender, m.f.sentAt};
    withMessage(info, [&] { world_.guarded("serializeView", [&] { obs->serializeView(s, info); }); });
  }
  // Messages only a client sends: the server never does.
  void on(netproto::Ping&) { dropInput("a ping from the server"); }
  void on(netproto::Hello&) { dropInput("a hello from the server"); }
  void on(netproto::SetTimeout&) { dropInput("a client message from the server"); }
  void on(netproto::JoinRandom&) { dropInput("a client message from the server"); }
  void on(netproto::CreateRoom&) { dropInput("a client message from the server"); }
  void on(netproto::JoinOrCreate&) { dropInput("a client message from the server"); }
  void on(netproto::JoinRedirected&) { dropInput("a client message from the server"); }
  void on(netproto::LeaveRoom&) { dropInput("a client message from the server"); }
  void on(netproto::SetMaster&) { dropInput("a client message from the server"); }
  void on(netproto::Instantiate&) { dropInput("a client message from the server"); }
  void on(netproto::Destroy&) { dropInput("a client message from the server"); }
  void on(netproto::Rpc&) { dropInput("a client message from the server"); }
  void on(netproto::Stream&) { dropInput("a client message from the server"); }

  template <class F>
  void withMessage(const MessageInfo& info, F&& f) {
    // Saved and restored because deliveries nest: a method run by a remote call may itself make a
    // call to all, which is delivered on the spot. Afterwards the outer method sees its own sender
    // again.
    MessageInfo saved = current;
    current = info;
    f();
    current = saved;
  }

  // Runs a remote call on the components of the view's object that have the method.
  void deliverRpc(NetworkView& v, const std::string& method, const eng::Value& arg, const MessageInfo& info) {
    eng::World::Scope scope(world_);
    std::vector<eng::Ref<eng::Component>> targets;
    bool typeMismatch = false;
    for (const auto& c : v.gameObject().components()) {
      const eng::MethodTable* t = c->methods();
      const eng::Method* m = t ? t->find(method) : nullptr;
      if (!m) continue;
      // A routine takes no argument, so only a call without one matches it.
      eng::ValueType want = m->isRoutine ? eng::ValueType::None : m->arg;
      // Types must match exactly, with no conversion. If two components have the method, one with
      // an integer and one with a string, a string call runs the second alone. The mismatch
      // matters only when no component is left to call.
      if (eng::typeOf(arg) != want) {
        typeMismatch = true;
        continue;
      }
      targets.emplace_back(c.get());
    }
    if (targets.empty()) {
      return dropInput(
          typeMismatch ? eng::cat("remote call ", method, " on ", v.gameObject().name(), " with a ",
                                  eng::typeName(eng::typeOf(arg)), " argument")
                       : eng::cat("remote call of unknown method ", method, " on ", v.gameObject().name()));
    }
    withMessage(info, [&] {
      for (auto& r : targets)
        if (eng::Component* c = r.get()) world_.guarded(method.c_str(), [&] { c->call(method, arg); });
    });
  }

  void writeStreams() {
    // A copy of the list, because serializeView is game code that may spawn or destroy objects and
    // so change views_ during the loop.
    std::vector<eng::Ref<NetworkView>> mine;
    for (auto& [id, v] : views_)
      if (v && v->isMine() && v->observed) mine.push_back(v);
    for (auto& r : mine) {
      NetworkView* v = r.get();
      if (!v) continue;
      auto* obs = dynamic_cast<StreamObserver*>(v->observed.get());
      if (!obs || !v->observed->isActiveAndEnabled()) continue;
      Stream s(true);
      MessageInfo info{localActor_, netTime()};
      withMessage(info, [&] { world_.guarded("serializeView", [&] { obs->serializeView(s, info); }); });
      // An observer that writes nothing sends nothing, which lets it stay silent while its state
      // does not change.
      if (s.values().empty()) continue;
      netproto::Stream msg;
      msg.f.viewId = v->viewId();
      msg.f.sentAt = info.sentAt;
      for (const auto& x : s.values()) msg.f.values.push_back(toWire(x));
      send(msg);
    }
  }

  int nextViewId() {
    for (int tries = 0; tries < netproto::kViewIdsPerActor; ++tries) {
      // Cycles through 1 to kViewIdsPerActor - 1 and never gives 0. With a block size of 1000,
      // actor 2 would get 2001, 2002 and so on to 2999, then 2001 again. Separate blocks let each
      // client choose ids without asking the server, and ids still in use are skipped.
      viewCounter_ = viewCounter_ % (netproto::kViewIdsPerActor - 1) + 1;
      int id = localActor_ * netproto::kViewIdsPerActor + viewCounter_;
      if (!views_.count(id)) return id;
    }
    // All ids of the block are in use. View id 0 means "not a network object", so instantiate
    // treats it as a failure.
    return 0;
  }

  // Makes a copy of a network object: the template is built inactive, its view
  // bound, and only then does it come to life, so that the components' first
  // callbacks already see the view id, the owner and the spawn data.
  eng::GameObject* spawn(const eng::Template& t, eng::Vec3 pos, eng::Quat rot, int viewId, int owner,
                         eng::ValueList data) {
    eng::World::Scope scope(world_);
    eng::GameObject* root = world_.createObject(lastSegment(t.path));
    root->setActive(false);
    world_.guarded(t.path.c_str(), [&] { t.build(*root); });
    root->transform().setPosition(pos);
    root->transform().setRotation(rot);
    auto* view = root->getComponent<NetworkView>();
    // A template without a view of its own gets one, since every network object needs an id and an
    // owner.
    if (!view) view = root->addComponent<NetworkView>();
    view->bind(viewId, owner, std::move(data));
    view->client_ = weak_from_this();
    // Registered before the object is activated: rpc() refuses a view that is not in views_, and
    // the first callbacks may already make remote calls.
    views_[viewId] = eng::Ref<NetworkView>(view);
    root->setActive(true);
    return root;
  }

  void removeCopy(eng::GameObject* o) {
    if (auto* v = o->getComponent<NetworkView>()) views_.erase(v->viewId());
    world_.destroy(o);
  }

  // Leaving a room: every network object's copy goes.
  void clearRoom() {
    for (auto& [id, v] : views_)
      if (v) world_.destroy(&v->gameObject());
    views_.clear();
    actors_.clear();
    // Only the room's state is reset here. phase_, leavesPending_ and any message to the server
    // are left to the caller, as the needs of leaving, dropping and going offline differ.
    localActor_ = masterActor_ = 0;
    offlineRoom_ = false;
    roomInfo_ = {};
  }

  eng::World& world_;
  ClientConfig cfg_;
  int hookId_ = 0;
  Phase phase_ = Phase::Idle;
  bool offline_ = false, offlineRoom_ = false;
  std::string region_, appId_, version_;
  std::unique_ptr<netproto::ClientConnection> conn_;
  std::vector<RegionPing> pings_;
  bool helloSent_ = false;
  double connectStarted_ = 0, lastPing_ = 0, lastStream_ = 0;
  // All in seconds: rtt_ is the smoothed round trip, bestRtt_ the shortest since the samples were
  // last restarted, and timeOffset_ what is added to now() to get the server's time.
  double rtt_ = 0, bestRtt_ = 0, timeOffset_ = 0;
  int rttSamples_ = 0;
  int sendRate_ = 10;
  float backgroundTimeout_ = 60;
  int leavesPending_ = 0;
  // Packets received but not yet handled, oldest first; it grows while the message queue is
  // paused.
  std::deque<netproto::Packet> held_;
  std::vector<std::pair<std::string, eng::Value>> pendingReports_;
  netproto::RoomOp requestOp_ = netproto::RoomOp::Random;
  std::optional<Hop> hop_;

  RoomInfo roomInfo_;
  bool roomCleanup_ = true;
  int localActor_ = 0, masterActor_ = 0;
  std::vector<int> actors_;
  // Objects of the current room by view id. An entry can outlive its object for a while, so users
  // test the Ref before using it.
  std::map<int, eng::Ref<NetworkView>> views_;
  int viewCounter_ = 0;
};

namespace {
// One client per world, so several worlds in one process each have their own connection and room.
eng::WorldStatic<std::shared_ptr<ClientImpl>> g_client;
}

ClientImpl& client() {
  // Made on first use from the settings, unless configure() has already set one up. The returned
  // reference holds only until configure() replaces the client, so it should not be stored.
  auto& c = g_client.get();
  if (!c) {
    c = std::make_shared<ClientImpl>(eng::World::current(), configFromSettings());
    c->attach();
  }
  return *c;
}

std::shared_ptr<ClientImpl> clientPtr() {
  // Called for its side effect: it creates the client if there is none yet.
  client();
  return g_client.get();
}

void unregisterView(const std::weak_ptr<ClientImpl>& c, NetworkView& v) {
  // When the client is already gone, its map is gone with it and there is nothing to remove.
  if (auto p = c.lock()) p->unregister(v);
}
bool viewIsMine(const std::weak_ptr<ClientImpl>& c, const NetworkView& v) {
  auto p = c.lock();
  // A view that no client spawned has an empty reference and is nobody's, so the answer is false.
  return p && p->isMine(v);
}
void viewRpc(const std::weak_ptr<ClientImpl>& c, NetworkView& v, const std::string& method, Target target,
             const eng::Value& arg) {
  if (auto p = c.lock()) {
    p->rpc(v, method, target, arg);
  } else {
    eng::logWarning(eng::cat("net: remote call ", method, " on a view that is not a network object"));
  }
}

}  // namespace detail

using detail::client;

// ---- host set-up ----
void configure(eng::World& world, ClientConfig config) {
  eng::World::Scope scope(world);
  auto& c = detail::g_client.get();
  // The old client gives up its hook, connection and room objects before the new one starts, so
  // the two never pump side by side.
  if (c) c->detach();
  c = std::make_shared<detail::ClientImpl>(world, std::move(config));
  c->attach();
}

ClientStats stats() {
  return client().stats;
}

// ---- NetworkView ----
bool NetworkView::isMine() const {
  // Goes through the client that spawned this view, not the world's current one, which may have
  // been replaced since.
  return detail::viewIsMine(client_, *this);
}
void NetworkView::rpc(const std::string& method, Target target, const eng::Value& arg) {
  detail::viewRpc(client_, *this, method, target, arg);
}
void NetworkView::onDestroy() {
  // Covers objects destroyed by other means than net::destroy. It only clears the local entry; no
  // Destroy message is sent, so the other clients keep their copies.
  detail::unregisterView(client_, *this);
}

// ---- connection ----
void connect(const ConnectSettings& settings, const std::string& version) {
  client().connect(settings, version);
}
void disconnect() {
  client().disconnect();
}
bool connected() {
  return client().connected();
}
bool connecting() {
  return client().connecting();
}
bool inRoom() {
  return client().inRoom();
}
bool offlineMode() {
  return client().offline();
}
void setOfflineMode(bool on) {
  client().setOffline(on);
}
std::string region() {
  return client().region();
}
bool autoCleanUp() {
  return client().autoCleanUp;
}
void setAutoCleanUp(bool on) {
  client().autoCleanUp = on;
}
bool joinLobbyOnConnect() {
  return client().joinLobby;
}
void setJoinLobbyOnConnect(bool on) {
  client().joinLobby = on;
}
int ping() {
  return client().ping();
}
int sendRate() {
  return client().sendRate();
}
void setSendRate(int perSecond) {
  client().setSendRate(perSecond);
}
void setMessageQueueRunning(bool running) {
  // Pausing holds back every incoming message, for example while a scene loads. Packets are still
  // received meanwhile, and more than maxHeldPackets of them end the connection.
  client().queueRunning = running;
}
bool messageQueueRunning() {
  return client().queueRunning;
}
void setBackgroundTimeout(float seconds) {
  client().setBackgroundTimeout(seconds);
}
float backgroundTimeout() {
  return client().backgroundTimeout();
}
double time() {
  return client().netTime();
}

// ---- rooms ----
void joinRandomRoom() {
  client().joinRandom();
}
void createRoom(const std::string& name, const RoomOptions& options) {
  client().createRoom(name, options);
}
void joinOrCreateRoom(const std::string& name, const RoomOptions& options) {
  client().joinOrCreate(name, options);
}
void leaveRoom() {
  client().leaveRoom();
}
std::optional<RoomInfo> currentRoom() {
  return client().room();
}
std::vector<Player> players() {
  return client().players();
}
int localActor() {
  return client().localActor();
}
bool isMasterClient() {
  return client().isMaster();
}
int masterActor() {
  return client().masterActor();
}
bool setMasterClient(int actor) {
  return client().setMaster(actor);
}

// ---- network objects ----
eng::GameObject* instantiate(const std::string& path, eng::Vec3 position, eng::Quat rotation, int group,
                             const eng::ValueList& data) {
  return client().instantiate(path, position, rotation, group, data, false);
}
eng::GameObject* instantiateRoomObject(const std::string& path, eng::Vec3 position, eng::Quat rotation,
                                       int group, const eng::ValueList& data) {
  return client().instantiate(path, position, rotation, group, data, true);
}
void destroy(eng::GameObject* obj) {
  client().destroy(obj);
}
const MessageInfo& currentMessage() {
  // Describes the message being delivered, and only while its method or serializeView runs. The
  // reference is to a variable that changes with each delivery, so a routine that needs the sender
  // later must copy it.
  return client().current;
}

}  // namespace net
