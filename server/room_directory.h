// The room directory of a region served by several room-server processes.
//
// Every process publishes, about once a second, its own entry: the address
// clients are redirected to, how many players it holds, and its rooms (region,
// name, players, open, visible, created). An entry expires unless it is
// published again, so a process that dies leaves nothing behind for longer
// than the expiry. A room name is claimed by the process that makes the room,
// so that two processes never hold one room; the claim expires the same way.
//
// The directory of a single process is the process itself: the room server
// then runs without one. The shared one lives in Redis (RedisDirectory).
//
// Nothing here blocks for long: every call to the store is bounded by a short
// time-out, and a store that cannot be reached leaves the process serving its
// own rooms (it is logged, and retried).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace server {

struct DirectoryRoom {
  std::string region, name;
  int players = 0, maxPlayers = 0;
  bool open = true, visible = true;
  double created = 0;  // seconds since the epoch
};

struct DirectoryProcess {
  std::string address;  // "host:port" as clients reach it
  int players = 0;      // admitted clients
  std::vector<DirectoryRoom> rooms;
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Publishes this process's entry and refreshes the claims on its rooms'
  // names; then reads the other processes' entries (others()).
  virtual void publish(const DirectoryProcess& self) = 0;
  // The other live processes, as read at the last publish.
  virtual const std::vector<DirectoryProcess>& others() const = 0;
  // Claims a room name for this process. Empty when the name is now ours (or
  // already was); otherwise the address of the process that holds it.
  virtual std::string claim(const std::string& region, const std::string& name) = 0;
  // Gives up a claim of ours (a claim of another process stays).
  virtual void release(const std::string& region, const std::string& name) = 0;
  // The process that holds a room name now, read from the store (not from the
  // last publish); empty when none does.
  virtual std::string owner(const std::string& region, const std::string& name) = 0;
};

struct RedisDirectoryOptions {
  std::string redis = "127.0.0.1:6379";  // host:port of the Redis server
  std::string prefix = "mazerace";       // the first part of every key
  std::string self;                      // this process's address, as in DirectoryProcess
  double expiry = 5;                     // seconds an entry or a claim lives unless renewed
  double timeout = 0.25;                 // seconds one call to Redis may take
};

// A directory kept in Redis. Null, with the reason in *error, when the first
// connection fails.
std::unique_ptr<RoomDirectory> connectRedisDirectory(const RedisDirectoryOptions& options,
                                                     std::function<void(const std::string&)> log,
                                                     std::string* error);

}  // namespace server
