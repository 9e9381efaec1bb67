// Transports under the wire protocol: a client connection to one server
// address, and the server's side that many clients connect to.
//
// Two implementations: ENet over UDP (enet_transport.h) and the in-process
// network of the tests (sim_network.h). Both give channel 0 reliable and
// ordered, channel 1 unreliable and sequenced, and one packet per message.
// Nothing here is thread-safe: one thread drives a transport.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/protocol/wire.h"

namespace netproto {

struct Packet {
  Delivery delivery = Delivery::Reliable;
  std::vector<uint8_t> bytes;
};

class ClientConnection {
 public:
  enum class State { Connecting, Connected, Closed };
  virtual ~ClientConnection() = default;
  virtual State state() const = 0;
  // Sends and receives what is due; never blocks.
  virtual void service() = 0;
  // Queues a packet (dropped when not connected).
  virtual void send(Delivery delivery, const std::vector<uint8_t>& bytes) = 0;
  // The next packet received, in arrival order.
  virtual bool receive(Packet& out) = 0;
  // Ends the connection (the server is told when it can be).
  virtual void close() = 0;
};

class ClientNetwork {
 public:
  virtual ~ClientNetwork() = default;
  // Starts a connection to "host:port" (or a name of the in-process network);
  // null when the address cannot be used at all.
  virtual std::unique_ptr<ClientConnection> connect(const std::string& address) = 0;
  // The clock the client measures round trips and network time with, in seconds.
  virtual double now() const = 0;
};

using PeerId = uint32_t;

struct ServerEvent {
  // Oversized: the peer sent a packet over kMaxPacketBytes, which the
  // transport dropped unread (reported once per peer).
  enum class Kind { Connected, Disconnected, Received, Oversized };
  Kind kind = Kind::Received;
  PeerId peer = 0;
  std::string address;  // Connected: the peer's address, for the log
  Packet packet;        // Received
  size_t size = 0;      // Oversized: the packet's size
};

// Connect requests that a transport let go before they became connections,
// counted since the last look.
struct HandshakeCounts {
  unsigned long long unfinished = 0;  // not acknowledged within the handshake time
  unsigned long long pushedOut = 0;   // made room for a newer request
  unsigned long long deferred = 0;    // dropped in a burst, for its client to ask again
  unsigned long long repeated = 0;    // a request asked again (answered once more)
  std::string busiestSource;          // the address with the most of the first two
  unsigned long long busiestCount = 0;
};

class ServerTransport {
 public:
  virtual ~ServerTransport() = default;
  // The next event, waiting at most timeoutMs for one (0: do not wait).
  virtual bool poll(ServerEvent& out, int timeoutMs) = 0;
  virtual void send(PeerId peer, Delivery delivery, const std::vector<uint8_t>& bytes) = 0;
  // The same packet to many peers (made once).
  virtual void sendMany(const std::vector<PeerId>& peers, Delivery delivery,
                        const std::vector<uint8_t>& bytes) = 0;
  // Cuts a peer off now; no Disconnected event follows for it.
  virtual void disconnect(PeerId peer) = 0;
  // Sends what is queued now.
  virtual void flush() = 0;
  virtual double now() const = 0;
  // The handshakes let go since the last call (none for a transport without
  // a handshake of its own).
  virtual HandshakeCounts takeHandshakeCounts() { return {}; }
};

}  // namespace netproto
