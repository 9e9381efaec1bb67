// A flood of half-open ENet connects, for the room server's tests and its
// benchmark: connect requests from many UDP source ports on loopback that never
// answer the server's reply, so that each one holds whatever the server keeps
// for a handshake in progress. It counts what it sent and what came back.
//
// One thread drives a flood; it does not link the engine or the test framework.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace harness {

class ConnectFlood {
 public:
  struct Counts {
    uint64_t requests = 0, requestBytes = 0;  // connect requests sent
    uint64_t replies = 0, replyBytes = 0;     // datagrams that came back
  };

  // Requests go to 127.0.0.1:port from `sourcePorts` sockets of their own.
  ConnectFlood(int port, int sourcePorts = 256);
  ~ConnectFlood();
  ConnectFlood(const ConnectFlood&) = delete;
  ConnectFlood& operator=(const ConnectFlood&) = delete;

  bool ready() const { return !sockets_.empty(); }
  // Sends n requests at once, each with a connect id of its own, round robin
  // over the source ports.
  void send(int n);
  // Sends at `perSecond` for `seconds` (blocking), reading replies meanwhile.
  void sendAt(double perSecond, double seconds);
  // Sends the same request again (what a client does when its request or the
  // answer was lost): the last request of source port 0.
  void repeatLast();
  // Reads the replies that have arrived, waiting up to `seconds` for more.
  void readReplies(double seconds = 0);
  const Counts& counts() const { return counts_; }

  // The request a client sends to open a connection (its connect id given).
  static std::vector<uint8_t> connectRequest(uint32_t connectId);

 private:
  std::vector<int> sockets_;
  int port_ = 0;
  size_t next_ = 0;
  uint32_t nextId_;
  std::vector<uint8_t> last_;
  Counts counts_;
};

}  // namespace harness
