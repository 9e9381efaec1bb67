// The wire protocol's transports over ENet (UDP).
//
// ENet's limits are set far below its defaults (32 MB packets, 32 MB of data
// waiting per peer): a packet is at most kMaxPacketBytes, and a peer with more
// than kMaxWaitingBytes received but not yet read is dropped by ENet.
//
// The server's handshakes: a connect request takes a peer slot until the
// client acknowledges the answer, and anybody who can send a datagram can ask.
// So handshakes in progress have slots of their own beside the connections
// (kHandshakeSlots), at most kHandshakesPerAddress of them from one IP address,
// and a handshake not finished within kHandshakeSeconds is forgotten; when the
// slots are taken, a new request pushes out the oldest handshake (of its own
// address, when that address holds its share), or waits for its client to ask
// again when even the oldest was answered a moment ago. Each request is answered
// once, a repeated one once more: the server never sends more bytes than it
// was sent for a handshake (an answer is 48 bytes, a request 52).
#pragma once

#include <memory>
#include <string>

#include "platform/net/protocol/transport.h"

namespace netproto {

constexpr size_t kMaxWaitingBytes = 1024 * 1024;
constexpr int kChannelCount = 2;

constexpr size_t kHandshakeSlots = 1024;
constexpr size_t kHandshakesPerAddress = 256;
constexpr double kHandshakeSeconds = 3.0;
// ENet numbers at most 4095 peers; the handshakes' slots come out of them.
constexpr size_t kMaxServerConnections = 4095 - kHandshakeSlots;

// Client connections, one ENet host each.
std::shared_ptr<ClientNetwork> makeEnetNetwork();

struct EnetServerOptions {
  std::string bindAddress = "0.0.0.0";
  int port = 0;  // 0: any free port (see EnetServer::port)
  // Connections past the handshake, at most kMaxServerConnections.
  size_t maxConnections = kMaxServerConnections;
  int peerTimeoutMs = 10000;
  // What is sent to a connection waits up to this long for more to go with
  // it in one datagram (0: each send goes out at the next flush).
  double sendHoldSeconds = 0;
};

enum class ListenFailure { None, Address, Bind };

class EnetServer : public ServerTransport {
 public:
  // Null when the address does not resolve or the port cannot be bound; the
  // error says which and why.
  static std::unique_ptr<EnetServer> listen(const EnetServerOptions& options, std::string* error = nullptr,
                                            ListenFailure* failure = nullptr);
  ~EnetServer() override;
  int port() const;

  bool poll(ServerEvent& out, int timeoutMs) override;
  void send(PeerId peer, Delivery delivery, const std::vector<uint8_t>& bytes) override;
  void sendMany(const std::vector<PeerId>& peers, Delivery delivery,
                const std::vector<uint8_t>& bytes) override;
  void disconnect(PeerId peer) override;
  void flush() override;
  double now() const override;
  HandshakeCounts takeHandshakeCounts() override;

 private:
  struct Impl;
  explicit EnetServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// What the server reads of a datagram before ENet does (outside input: any
// bytes from anybody): a connect request and its connect id, or the peer a
// datagram is for and the size of a packet over maxPacketBytes that one of its
// fragments announces (0: none).
struct DatagramLook {
  enum class Kind { Other, ConnectRequest, ForPeer };
  Kind kind = Kind::Other;
  uint32_t connectId = 0;  // ConnectRequest, as on the wire
  uint16_t peerId = 0;     // ForPeer
  uint8_t session = 0;
  size_t oversizedPacket = 0;
};
DatagramLook lookAtDatagram(const uint8_t* data, size_t size, bool checksum, size_t maxPacketBytes);

// Splits "host:port"; false when the port is missing or out of range.
bool splitAddress(const std::string& address, std::string& host, int& port);

}  // namespace netproto
