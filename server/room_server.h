// The room server: admits clients, keeps the rooms of every region it serves,
// and relays network objects, remote calls and streams between the players of
// a room.
//
// It runs on any ServerTransport (ENet in the mazerace-server program, the
// in-process network in tests) on one thread. What it promises:
//   - admission: the application id, the version text and the region are
//     checked, and beyond the user limit a new user gets cause 32757; before
//     admission no answer is larger than the packet that asked for it;
//   - bounds: rooms per region and per source address (a refusal carries
//     kCauseRoomLimit); what one room and all rooms together keep for late
//     joiners; a remote call's argument (kMaxCallArgumentBytes);
//   - rooms: random join fills the fullest open, visible room that is not full;
//     named join-or-create; the master is the player present longest and is
//     handed over when it leaves; room objects outlive their creator; the
//     instantiation cache is replayed in order to a late joiner; a leaving
//     player's objects and cache entries go (when the room cleans up) and the
//     others are told;
//   - relay: every relayed message carries its sender; a stream is taken only
//     from the view's owner, a destroy only from the owner (the master for room
//     objects), a room object only from the master, a template only from the
//     allowed list, a remote call only for an allowed method;
//   - outside input: a bad message is dropped and logged; a malformed one, or a
//     client over its message or byte rate, is cut off; nobody else notices.
//   - a region of several processes: with a room directory, a room request for
//     a room another process holds is answered with a redirect to it, a random
//     join picks the fullest room of the whole region, and a new room goes to
//     the least loaded process; this process's rooms are published to the
//     directory about once a second.
// It logs one line per event that matters (server_log.h: rate-limited per
// source, client texts quoted) and never logs a secret.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/protocol/enet_transport.h"
#include "platform/net/protocol/transport.h"
#include "server/room_directory.h"
#include "server/server_log.h"

namespace server {

// Connections beyond the user limit that the ENet host keeps room for: clients
// being refused, and clients between their connect and their hello.
constexpr int kSpareConnections = 64;
constexpr int kMaxUserLimit = static_cast<int>(netproto::kMaxServerConnections) - kSpareConnections;

// What the largest real room keeps for late joiners, with a margin: the maze
// element with the largest map code the generator writes (eight stages of
// their largest sizes: about 21 KB), once more for the moment a new maze
// replaces the old one, 16 players (spawn data of a 12-character name, a
// character record and a level), the fence, 16 rank flags and 16 cast objects
// a player standing at once (snakes, spikes, fires, clouds, walls): about
// 65 KB in all (tests/server/room_cache_test.cpp), twice that fits.
constexpr size_t kRoomCacheBytes = 256 * 1024;
// What all rooms keep together: 512 rooms at their bound, or about 2000 of
// the largest real ones; 1000 players (the shipped user limit) each alone in
// a room with a maze keep about 25 MB.
constexpr size_t kCacheBytes = 128 * 1024 * 1024;
// The largest remote-call argument the server relays: the game's largest is a
// chat line of 40 characters (163 bytes as sent, in 4-byte UTF-8).
constexpr size_t kMaxCallArgumentBytes = 256;

struct ServerConfig {
  std::string bindAddress = "127.0.0.1";
  int port = 27600;
  std::vector<std::string> regions{"us", "eu", "jp", "asia", "au", "kr", "sa", "usw"};
  std::vector<std::string> appIds;    // accepted application ids
  std::vector<std::string> versions;  // accepted version texts; empty: any
  int userLimit = 1000;               // admitted clients at once
  int maxRoomsPerRegion = 500;
  int maxRoomsPerAddress = 32;  // rooms made from one source address that still stand
  // What rooms keep for late joiners: objects made by one player, the bytes of
  // one room's cache, and of all rooms' caches together.
  int maxObjectsPerPlayer = 500;
  size_t maxRoomCacheBytes = kRoomCacheBytes;
  size_t maxCacheBytes = kCacheBytes;
  double maxMessagesPerSecond = 120;  // per client; bursts of twice that pass
  double maxBytesPerSecond = 65536;
  double handshakeTimeout = 5;  // seconds from connect to admission
  double defaultSilence = 60;   // seconds of silence before a client is dropped,
  double maxSilence = 300;      // until it sets its own (at most this)
  // What goes to a client waits up to this long (seconds) for more to go with
  // it: a room's players send on their own clocks, and a message each in its
  // own datagram would cost the server several times the datagrams.
  double sendHold = 0.003;
  // Templates and remote-call methods the server relays; "*" allows any.
  std::vector<std::string> allowedTemplates;
  std::vector<std::string> allowedMethods{"*"};
  // A region of several processes: the Redis server of the shared room
  // directory ("host:port"; empty: this process is the whole region), the
  // first part of its keys, and the address clients are redirected to for
  // this process's rooms (empty: bindAddress and the port listened on).
  std::string redis;
  std::string directoryPrefix = "mazerace";
  std::string publicAddress;
};

// The [server] keys of the settings (and net.appId as the accepted id). Each
// key of the wrong type or out of range keeps its default and adds a problem
// that names the key, its value and its range (server_config.cpp).
ServerConfig configFromSettings(std::vector<std::string>* problems = nullptr);

struct ServerStats {
  unsigned long long connections = 0, admitted = 0, refused = 0, cutOff = 0, timedOut = 0;
  unsigned long long messagesIn = 0, messagesOut = 0, bytesIn = 0, bytesOut = 0;
  unsigned long long dropped = 0;  // bad messages dropped (the sender stayed)
};

class RoomServer {
 public:
  using LogSink = std::function<void(const std::string&)>;
  RoomServer(ServerConfig config, netproto::ServerTransport& transport, LogSink log = {});
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Handles everything that has arrived (waiting at most timeoutMs for the
  // first event), runs the time-outs and sends what was queued.
  void update(int timeoutMs = 0);
  // update() until stop is set.
  void run(const std::atomic<bool>& stop);

  const ServerStats& stats() const { return stats_; }
  int userCount() const;
  int roomCount() const;
  size_t cacheBytes() const { return cacheBytes_; }  // all rooms' caches
  const ServerConfig& config() const { return config_; }

  // Shares the region with other processes through a directory (kept by the
  // caller, alive as long as this server); selfAddress is how clients reach
  // this process, as the others redirect them to it.
  void setDirectory(RoomDirectory* directory, std::string selfAddress);

 private:
  struct Client;
  struct Room;
  struct Object;

  void handleEvent(netproto::ServerEvent& ev);
  void onConnected(netproto::PeerId peer, const std::string& address);
  void onDisconnected(netproto::PeerId peer);
  void onPacket(Client& c, const netproto::Packet& p);
  void tick();

  void handlePreAdmission(Client& c, netproto::Message& m, size_t requestBytes);
  void handleAdmitted(Client& c, netproto::Message& m);
  void hello(Client& c, const netproto::Hello& h, size_t requestBytes);

  void joinRandom(Client& c);
  void createRoom(Client& c, const netproto::CreateRoom& m);
  void joinOrCreate(Client& c, const netproto::JoinOrCreate& m);
  void joinRedirected(Client& c, const netproto::JoinRedirected& m);
  bool redirect(Client& c, netproto::RoomOp op, const std::string& address, const std::string& name,
                const netproto::RoomOptionsMsg& options);
  // Claims a name for a room made here; false (the client told) when another process holds it.
  bool claimHere(Client& c, netproto::RoomOp op, const std::string& name,
                 const netproto::RoomOptionsMsg& options);
  void publishDirectory();
  // The process a new room should go to: the one whose rooms take the fewest
  // seats (roomSeats), counting the rooms sent there that its entry does not
  // show yet; null for this one.
  const DirectoryProcess* leastLoaded();
  // Sends a request for a new room to the least loaded process; false when that is this one.
  bool placeElsewhere(Client& c, netproto::RoomOp op, const std::string& name,
                      const netproto::RoomOptionsMsg& options);
  Room* makeRoom(Client& c, netproto::RoomOp op, const std::string& name, const netproto::RoomOptionsMsg& o);
  void forget(Room& r, int viewId);
  void join(Client& c, Room& r);
  void leave(Client& c);
  void setMaster(Client& c, int actor);
  void instantiate(Client& c, netproto::Instantiate& m);
  void destroy(Client& c, const netproto::Destroy& m);
  void rpc(Client& c, netproto::Rpc& m);
  void stream(Client& c, netproto::Stream& m);

  template <class M>
  void sendTo(Client& c, const M& msg);
  void sendBytes(Client& c, netproto::Delivery d, const std::vector<uint8_t>& bytes);
  void sendToRoom(Room& r, int exceptActor, netproto::Delivery d, const std::vector<uint8_t>& bytes);
  template <class M>
  bool broadcast(Room& r, int exceptActor, const M& msg);

  void cutOff(Client& c, const std::string& why);
  void remove(netproto::PeerId peer);
  void drop(Client& c, const std::string& what);  // a bad message, logged
  void note(const Client& c, const char* kind, const std::string& text);
  void summarizeHandshakes(double seconds);
  std::string who(const Client& c) const;
  std::string generateName();
  bool allowed(const std::vector<std::string>& list, const std::string& name) const;

  ServerConfig config_;
  netproto::ServerTransport& transport_;
  ServerLog log_;
  ServerStats stats_;
  std::unordered_map<netproto::PeerId, std::unique_ptr<Client>> clients_;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<Room>> rooms_;  // (region, name)
  std::map<std::string, int> roomsPerRegion_;
  std::unordered_map<std::string, int> roomsPerSource_;  // by the source that made them
  size_t cacheBytes_ = 0;
  int admitted_ = 0;
  double lastTick_ = 0;
  unsigned long long nextRoomSerial_ = 1;
  std::mt19937_64 names_;
  RoomDirectory* directory_ = nullptr;
  std::string selfAddress_;
  double lastPublish_ = -1e9;
  bool directoryDirty_ = false;  // rooms changed since the last publish
  int playersInRooms_ = 0;
  std::vector<netproto::PeerId> recipients_;  // reused by every send to a room
  // address -> seats taken there: its entry's rooms as read at the last
  // publish, and the rooms sent there that the entry did not show.
  std::map<std::string, int> seatsElsewhere_;
  struct Placed {
    std::string address;  // where a new room of that name was sent
    double until = 0;     // when that stops holding
    int seats = 0;        // the room's seats
  };
  std::map<std::pair<std::string, std::string>, Placed> placedNames_;  // (region, name)
};

}  // namespace server
