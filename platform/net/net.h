// The realtime multiplayer client, as game code calls it.
//
// A client connects to a region's room server with the application id and the
// version text, joins or creates rooms of up to 16 players, and shares network
// objects with the other clients of its room:
//   - network objects: instantiate a template by resource path with spawn data
//     (a ValueList); every client of the room makes its copy; late joiners get
//     the room's cached objects with their data; each copy carries a NetworkView;
//   - remote calls by method name on a view, to all (the sender's own copy runs
//     at once, before the call returns) or to the others, with one argument;
//   - a stream per view: the owner's observed component writes a record at the
//     send rate, the other copies read it; the last record wins.
// Offline mode serves single-player through the same calls: connected at once,
// a local one-player room, the client is master, objects made locally, remote
// calls delivered to itself.
//
// Reports reach the scene by method name: every active component whose method
// table has the name gets the call, on the main thread, between steps (a report
// caused by a call, such as the connected report of setOfflineMode, comes at the
// start of the next frame, never inside the call):
//   "OnConnectedToMaster"  ()        "OnJoinedLobby"        ()
//   "OnJoinedRoom"         ()        "OnJoinRandomFailed"   ()
//   "OnCreateRoomFailed"   ()        "OnJoinRoomFailed"     ()
//   "OnConnectionFail"     (int cause)    "OnDisconnected" ()
//   "OnPlayerEnteredRoom"  (int actor)    "OnPlayerLeftRoom" (int actor)
//   "OnMasterClientSwitched" (int actor)
//
// A copy of a network object is built with its NetworkView already bound: the
// components' onCreate sees the view id, the owner and the spawn data. A
// template without a NetworkView on its root gets one.
//
// Everything received from the network is checked before it reaches the game:
// a remote call whose argument type does not match the method, or whose view or
// method is unknown, is logged and dropped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace net {

namespace detail {
class ClientImpl;
}

// Cause codes of OnConnectionFail.
constexpr int kCauseServerFull = 32757;      // the server has reached its user limit
constexpr int kCauseInvalidAppId = 32755;    // unknown application id
constexpr int kCauseInvalidVersion = 32756;  // version text not accepted
constexpr int kCauseTimeout = 1040;          // no answer from the server
constexpr int kCauseInvalidRegion = 32754;   // region not in the table
constexpr int kCauseProtocol = 32752;        // the server speaks another protocol version
// Causes of a failed named join or create (not reported by code, for the log).
constexpr int kCauseGameFull = 32765;
constexpr int kCauseGameClosed = 32764;
constexpr int kCauseGameExists = 32766;

constexpr int kMaxPlayersPerRoom = 16;

enum class Target { All, Others };

struct Player {
  int actor = 0;
  std::string nickName;
  bool isLocal = false;
  bool isMaster = false;
};

struct RoomOptions {
  int maxPlayers = kMaxPlayersPerRoom;
  bool visible = true;
  bool open = true;
  bool cleanupCacheOnLeave = true;  // follows autoCleanUp when the room is made
};

struct RoomInfo {
  std::string name;
  int maxPlayers = kMaxPlayersPerRoom;
  bool visible = true;
  bool open = true;
  int playerCount = 0;
};

enum class HostType { BestRegion, FixedRegion };

struct ConnectSettings {
  HostType host = HostType::BestRegion;
  std::string region;  // for FixedRegion: a region code of the region table ("us", "eu", "kr", ...)
  std::string appId;
};

// Who sent the remote call or stream record being handled (valid during the call).
struct MessageInfo {
  int senderActor = 0;
  double sentAt = 0;  // network time of the send
};

// A stream record being written (owner) or read (other copies).
class Stream {
 public:
  bool isWriting() const { return writing_; }
  void write(const eng::Value& v) { values_.push_back(v); }
  // The next value when it has type T; nullopt (and the rest of the record is
  // skipped) when it is missing or of another type.
  template <class T>
  std::optional<T> read() {
    if (failed_ || next_ >= values_.size()) return fail<T>();
    const T* p = std::get_if<T>(&values_[next_]);
    if (!p) return fail<T>();
    ++next_;
    return *p;
  }
  bool failed() const { return failed_; }

  // For the client layer.
  explicit Stream(bool writing) : writing_(writing) {}
  Stream(bool writing, eng::ValueList values) : writing_(writing), values_(std::move(values)) {}
  const eng::ValueList& values() const { return values_; }

 private:
  template <class T>
  std::optional<T> fail() {
    failed_ = true;
    return std::nullopt;
  }
  bool writing_;
  eng::ValueList values_;
  size_t next_ = 0;
  bool failed_ = false;
};

// Implemented by the component a view observes (the player's position).
class StreamObserver {
 public:
  virtual ~StreamObserver() = default;
  virtual void serializeView(Stream& stream, const MessageInfo& info) = 0;
};

// The network identity of one copy of a network object.
class NetworkView : public eng::Component {
 public:
  int viewId() const { return viewId_; }
  // Actor number of the owner; 0 for a room object.
  int ownerActor() const { return owner_; }
  bool isRoomObject() const { return owner_ == 0; }
  // This copy belongs to this client (room objects: this client is the master).
  bool isMine() const;
  // The spawn data; this client's copy may be changed locally.
  eng::ValueList& instantiationData() { return data_; }
  const eng::ValueList& instantiationData() const { return data_; }
  // The component whose serializeView writes and reads the stream (null: none).
  eng::Ref<eng::Component> observed;

  // Sends a remote call to the copies of this object.
  void rpc(const std::string& method, Target target, const eng::Value& arg = {});

  void onDestroy() override;

  // Set by the client layer when the copy is made.
  void bind(int viewId, int owner, eng::ValueList data) {
    viewId_ = viewId;
    owner_ = owner;
    data_ = std::move(data);
  }
  void setOwner(int owner) { owner_ = owner; }

 private:
  friend class detail::ClientImpl;
  int viewId_ = 0;
  int owner_ = 0;
  eng::ValueList data_;
  std::weak_ptr<detail::ClientImpl> client_;
};

// ---- connection ----
// Connects with the settings and the version text; reports follow by name.
void connect(const ConnectSettings& settings, const std::string& version);
void disconnect();
bool connected();  // true in offline mode
bool connecting();
bool inRoom();
bool offlineMode();
void setOfflineMode(bool on);
// The region connected to ("" when none or offline).
std::string region();
bool autoCleanUp();
void setAutoCleanUp(bool on);
bool joinLobbyOnConnect();
void setJoinLobbyOnConnect(bool on);
int ping();  // round trip in milliseconds
int sendRate();
void setSendRate(int perSecond);
void setMessageQueueRunning(bool running);
bool messageQueueRunning();
// Seconds after which the server drops a client that went silent in the background.
void setBackgroundTimeout(float seconds);
float backgroundTimeout();
// Network time in seconds, shared by the clients of a room.
double time();

// ---- rooms ----
void joinRandomRoom();
// An empty name makes the server generate one (at least 16 characters).
void createRoom(const std::string& name, const RoomOptions& options);
void joinOrCreateRoom(const std::string& name, const RoomOptions& options);
void leaveRoom();
std::optional<RoomInfo> currentRoom();
std::vector<Player> players();
int localActor();
bool isMasterClient();
int masterActor();
// Asks the server to make another player the master (the master only).
bool setMasterClient(int actor);

// ---- network objects ----
// Owned by this client; null when the template does not exist or not in a room.
eng::GameObject* instantiate(const std::string& path, eng::Vec3 position, eng::Quat rotation, int group,
                             const eng::ValueList& data = {});
// Owned by the room (the master only); it outlives its creator.
eng::GameObject* instantiateRoomObject(const std::string& path, eng::Vec3 position, eng::Quat rotation,
                                       int group, const eng::ValueList& data = {});
// Network destroy by the owner (the master for room objects); a copy already gone is fine.
void destroy(eng::GameObject* obj);
// The sender of the remote call or stream record being handled.
const MessageInfo& currentMessage();

}  // namespace net
