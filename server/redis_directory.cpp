// The room directory in Redis.
//
// Keys (P is the prefix):
//   P:procs                  a set of the addresses of the processes seen
//   P:proc:<address>         a process's entry, as JSON, expiring
//   P:room:<region>/<name>   the address of the process holding a room, expiring
// A process renews its entry and its rooms' claims at every publish; a reader
// drops from P:procs the addresses whose entry has expired.
#include <hiredis/hiredis.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "server/room_directory.h"

namespace server {

namespace {

using Clock = std::chrono::steady_clock;

struct ReplyDeleter {
  void operator()(redisReply* r) const {
    if (r) freeReplyObject(r);
  }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

struct ContextDeleter {
  void operator()(redisContext* c) const {
    if (c) redisFree(c);
  }
};

// Seconds between the attempts made in ready(). failed() restarts the wait, so a lost connection
// is not replaced for the next 2 s.
constexpr double kReconnectInterval = 2.0;
constexpr size_t kMaxProcesses = 256;  // entries read per publish
// An entry that lists more rooms than this is refused whole by fromJson().
constexpr size_t kMaxRoomsPerEntry = 20000;

bool splitHostPort(const std::string& address, std::string& host, int& port) {
  auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = address.substr(0, colon);
  std::string p = address.substr(colon + 1);
  // Five digits at most keep std::stoi within an int, so it cannot throw here.
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(p);
  return port > 0 && port <= 65535;
}

timeval toTimeval(double seconds) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds);
  // The fraction goes into microseconds: 0.25 becomes 0 s and 250000 us.
  tv.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6);
  return tv;
}

nlohmann::json toJson(const DirectoryProcess& p) {
  nlohmann::json rooms = nlohmann::json::array();
  for (const auto& r : p.rooms)
    rooms.push_back({{"region", r.region},
                     {"name", r.name},
                     {"players", r.players},
                     {"maxPlayers", r.maxPlayers},
                     {"open", r.open},
                     {"visible", r.visible},
                     {"created", r.created}});
  return {{"address", p.address}, {"players", p.players}, {"rooms", std::move(rooms)}};
}

// An entry another process wrote; false when it does not have the expected shape.
bool fromJson(const std::string& text, DirectoryProcess& out) {
  // With exceptions off, bad JSON gives a discarded value, which is not an object, so the check
  // below covers both cases.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  auto address = j.find("address");
  auto players = j.find("players");
  auto rooms = j.find("rooms");
  if (address == j.end() || !address->is_string() || players == j.end() || !players->is_number_integer() ||
      rooms == j.end() || !rooms->is_array() || rooms->size() > kMaxRoomsPerEntry)
    return false;
  out.address = address->get<std::string>();
  out.players = players->get<int>();
  out.rooms.clear();
  for (const auto& r : *rooms) {
    if (!r.is_object()) return false;
    DirectoryRoom d;
    // at() throws on a missing key and get() on a wrong type. One bad room refuses the whole entry
    // and may leave out half filled, so out counts only when the result is true.
    try {
      d.region = r.at("region").get<std::string>();
      d.name = r.at("name").get<std::string>();
      d.players = r.at("players").get<int>();
      d.maxPlayers = r.at("maxPlayers").get<int>();
      d.open = r.at("open").get<bool>();
      d.visible = r.at("visible").get<bool>();
      d.created = r.at("created").get<double>();
    } catch (const nlohmann::json::exception&) {
      return false;
    }
    out.rooms.push_back(std::move(d));
  }
  return true;
}

// Works over one connection, on which Redis answers in the order asked. A method that appends
// commands has to take their replies before it calls command(), or command() would read a reply
// meant for an earlier one.
class RedisDirectory : public RoomDirectory {
 public:
  RedisDirectory(RedisDirectoryOptions o, std::function<void(const std::string&)> log)
      : o_(std::move(o)), log_(std::move(log)) {
    // An expiry of 5 gives 5000 ms, and 0.2 is raised to 1000. Redis refuses a PX of zero.
    expiryMs_ = std::max<long long>(1000, static_cast<long long>(o_.expiry * 1000));
  }

  bool open(std::string* error) {
    std::string why;
    if (connectNow(why)) return true;
    if (error) *error = why;
    return false;
  }

  // Queues the writes and takes their replies, then lists the processes and reads their entries
  // the same way. A return on the way leaves others_ as the last complete read left it.
  void publish(const DirectoryProcess& self) override {
    if (!ready()) return;
    std::string entry = toJson(self).dump();
    std::string procKey = key("proc:" + o_.self);
    std::string procs = key("procs");
    // One round trip for the writes.
    size_t sent = 0;
    // %b takes a pointer and a length, so a space inside a value does not split the command. sent
    // counts the replies owed.
    if (append("SADD %b %b", procs.data(), procs.size(), o_.self.data(), o_.self.size())) ++sent;
    if (append("SET %b %b PX %lld", procKey.data(), procKey.size(), entry.data(), entry.size(), expiryMs_))
      ++sent;
    for (const auto& r : self.rooms) {
      std::string k = roomKey(r.region, r.name);
      // Without NX the SET renews a running claim and also puts back one that has expired.
      if (append("SET %b %b PX %lld", k.data(), k.size(), o_.self.data(), o_.self.size(), expiryMs_)) ++sent;
    }
    for (size_t i = 0; i < sent; ++i)
      if (!take()) return;

    Reply members = command("SMEMBERS %b", procs.data(), procs.size());
    if (!members || members->type != REDIS_REPLY_ARRAY) return;
    std::vector<std::string> addresses;
    for (size_t i = 0; i < members->elements && addresses.size() < kMaxProcesses; ++i) {
      const redisReply* e = members->element[i];
      if (e->type != REDIS_REPLY_STRING) continue;
      std::string a(e->str, e->len);
      if (a != o_.self) addresses.push_back(std::move(a));
    }
    std::vector<std::string> gone;
    std::vector<DirectoryProcess> found;
    size_t asked = 0;
    for (const auto& a : addresses) {
      std::string k = key("proc:" + a);
      if (append("GET %b", k.data(), k.size())) ++asked;
    }
    for (size_t i = 0; i < asked; ++i) {
      Reply r = takeReply();
      if (!r) return;
      // Replies come in the order of the requests, which pairs reply i with addresses[i].
      const std::string& a = addresses[i];
      DirectoryProcess p;
      // An entry that cannot be read, or that names an address other than its key's, is left out
      // of the list, but its address stays in the set.
      if (r->type == REDIS_REPLY_NIL)
        gone.push_back(a);  // its entry expired: the process is gone
      else if (r->type == REDIS_REPLY_STRING && fromJson(std::string(r->str, r->len), p) && p.address == a)
        found.push_back(std::move(p));
    }
    // Runs after the last GET reply is taken, as command() reads the next reply on the connection.
    // A process removed here is added again by its own next publish.
    for (const auto& a : gone) command("SREM %b %b", procs.data(), procs.size(), a.data(), a.size());
    others_ = std::move(found);
  }

  const std::vector<DirectoryProcess>& others() const override { return others_; }

  // NX makes the test and the write one step in Redis, so of two processes asking at once one gets
  // OK and the other a nil reply, and then looks up the holder.
  std::string claim(const std::string& region, const std::string& name) override {
    if (!ready()) return "";  // no directory: the name is served here
    std::string k = roomKey(region, name);
    Reply set =
        command("SET %b %b NX PX %lld", k.data(), k.size(), o_.self.data(), o_.self.size(), expiryMs_);
    // Without an answer the name is treated as ours, as when there is no connection at all.
    if (!set) return "";
    if (set->type == REDIS_REPLY_STATUS) return "";  // OK: ours now
    std::string holder = owner(region, name);
    if (holder.empty() || holder == o_.self) {
      // Ours already, or it expired between the two calls: take it.
      command("SET %b %b PX %lld", k.data(), k.size(), o_.self.data(), o_.self.size(), expiryMs_);
      return "";
    }
    return holder;
  }

  void release(const std::string& region, const std::string& name) override {
    if (!ready()) return;
    std::string k = roomKey(region, name);
    // Compares and deletes in one step. With a separate GET and DEL the claim could expire in
    // between and the DEL would remove another process's new one.
    static const char kScript[] =
        "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";
    // The script has spaces but goes in through %s as one argument; the 1 is the number of keys
    // that follow.
    command("EVAL %s 1 %b %b", kScript, k.data(), k.size(), o_.self.data(), o_.self.size());
  }

  // An empty result means that nobody holds the name, or that Redis gave no usable answer; the
  // caller cannot tell which.
  std::string owner(const std::string& region, const std::string& name) override {
    if (!ready()) return "";
    std::string k = roomKey(region, name);
    Reply r = command("GET %b", k.data(), k.size());
    if (!r || r->type != REDIS_REPLY_STRING) return "";
    return std::string(r->str, r->len);
  }

 private:
  std::string key(const std::string& rest) const { return o_.prefix + ":" + rest; }
  std::string roomKey(const std::string& region, const std::string& name) const {
    return key("room:" + region + "/" + name);
  }

  bool connectNow(std::string& why) {
    ctx_.reset();
    std::string host;
    int port = 0;
    if (!splitHostPort(o_.redis, host, port)) {
      why = "the Redis address \"" + o_.redis + "\" is not host:port";
      return false;
    }
    redisContext* c = redisConnectWithTimeout(host.c_str(), port, toTimeval(o_.timeout));
    // hiredis returns null when memory runs out, and otherwise a context whose err is set on
    // failure. The text lives in that context, so it is copied before the free.
    if (!c || c->err) {
      why = "cannot reach Redis at " + o_.redis + ": " + (c ? c->errstr : "out of memory");
      if (c) redisFree(c);
      return false;
    }
    redisSetTimeout(c, toTimeval(o_.timeout));
    ctx_.reset(c);
    return true;
  }

  // A usable connection, reconnecting now and then after a failure.
  bool ready() {
    if (ctx_ && !ctx_->err) return true;
    auto now = Clock::now();
    // Between attempts the answer is no without touching the network, so an unreachable server
    // does not cost every call a time-out.
    if (now - lastAttempt_ < std::chrono::duration<double>(kReconnectInterval)) return false;
    lastAttempt_ = now;
    std::string why;
    if (connectNow(why)) {
      log_("directory: connected to Redis at " + o_.redis + " again");
      return true;
    }
    log_("directory: " + why + "; serving this process's rooms only");
    return false;
  }

  // Dropping the context also discards replies still owed, so none is taken for the answer to a
  // later command. The error text is logged first because it belongs to the context.
  void failed() {
    if (ctx_ && ctx_->err) log_(std::string("directory: Redis call failed: ") + ctx_->errstr);
    ctx_.reset();
    lastAttempt_ = Clock::now();
  }

  template <class... A>
  Reply command(const char* fmt, A... args) {
    // A call earlier in the same method may have failed and dropped the connection, as owner() can
    // inside claim().
    if (!ctx_) return nullptr;
    auto* r = static_cast<redisReply*>(redisCommand(ctx_.get(), fmt, args...));
    if (!r) {
      failed();
      return nullptr;
    }
    return Reply(r);
  }
  template <class... A>
  bool append(const char* fmt, A... args) {
    // Only queues the command; it is sent when the first reply is asked for.
    return ctx_ && redisAppendCommand(ctx_.get(), fmt, args...) == REDIS_OK;
  }
  Reply takeReply() {
    if (!ctx_) return nullptr;
    void* r = nullptr;
    if (redisGetReply(ctx_.get(), &r) != REDIS_OK || !r) {
      failed();
      return nullptr;
    }
    return Reply(static_cast<redisReply*>(r));
  }
  bool take() { return takeReply() != nullptr; }

  RedisDirectoryOptions o_;
  std::function<void(const std::string&)> log_;
  long long expiryMs_ = 5000;
  std::unique_ptr<redisContext, ContextDeleter> ctx_;
  Clock::time_point lastAttempt_{};
  std::vector<DirectoryProcess> others_;
};

}  // namespace

std::unique_ptr<RoomDirectory> connectRedisDirectory(const RedisDirectoryOptions& options,
                                                     std::function<void(const std::string&)> log,
                                                     std::string* error) {
  // Calling an empty std::function throws, so a missing log becomes one that does nothing.
  if (!log) log = [](const std::string&) {};
  auto d = std::make_unique<RedisDirectory>(options, std::move(log));
  if (!d->open(error)) return nullptr;
  return d;
}

}  // namespace server
