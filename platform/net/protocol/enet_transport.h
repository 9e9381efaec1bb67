// The wire protocol's transports over ENet (UDP).
//
// ENet's limits are set far below its defaults (32 MB packets, 32 MB of data
// waiting per peer): a packet is at most kMaxPacketBytes, and a peer with more
// than kMaxWaitingBytes received but not yet read is dropped by ENet.
#pragma once

#include <memory>
#include <string>

#include "platform/net/protocol/transport.h"

namespace netproto {

constexpr size_t kMaxWaitingBytes = 1024 * 1024;
constexpr int kChannelCount = 2;

// Client connections, one ENet host each.
std::shared_ptr<ClientNetwork> makeEnetNetwork();

struct EnetServerOptions {
  std::string bindAddress = "0.0.0.0";
  int port = 0;            // 0: any free port (see EnetServer::port)
  size_t maxPeers = 4095;  // ENet's own ceiling
  int peerTimeoutMs = 10000;
};

class EnetServer : public ServerTransport {
 public:
  // Null when the port cannot be bound.
  static std::unique_ptr<EnetServer> listen(const EnetServerOptions& options, std::string* error = nullptr);
  ~EnetServer() override;
  int port() const;

  bool poll(ServerEvent& out, int timeoutMs) override;
  void send(PeerId peer, Delivery delivery, const std::vector<uint8_t>& bytes) override;
  void sendMany(const std::vector<PeerId>& peers, Delivery delivery,
                const std::vector<uint8_t>& bytes) override;
  void disconnect(PeerId peer) override;
  void flush() override;
  double now() const override;

 private:
  struct Impl;
  explicit EnetServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Splits "host:port"; false when the port is missing or out of range.
bool splitAddress(const std::string& address, std::string& host, int& port);

}  // namespace netproto
