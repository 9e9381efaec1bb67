// The in-process network: servers and clients of one process on one simulated
// clock, with links that can drop, delay, reorder and duplicate datagrams.
//
// It carries the same two channels as ENet, built here on the lossy links:
// channel 0 reliable and ordered (sequence numbers, acknowledgements,
// resends, duplicates and out-of-order arrivals sorted out at the receiver),
// channel 1 unreliable and sequenced (an older record than the last one
// received is dropped). Time moves only through advance(); nothing here uses
// the wall clock, so a run with the same seed is the same run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "platform/net/protocol/transport.h"

namespace netproto {

struct LinkConditions {
  double loss = 0;       // probability that a datagram is lost
  double duplicate = 0;  // probability that a datagram arrives twice
  double minDelay = 0;   // one-way delay in seconds, drawn uniformly per datagram
  double maxDelay = 0;
};

struct SimStats {
  unsigned long long datagrams = 0, lost = 0, duplicated = 0, resent = 0;
};

class SimNetwork : public std::enable_shared_from_this<SimNetwork> {
 public:
  static std::shared_ptr<SimNetwork> create(uint64_t seed = 1);

  double now() const { return now_; }
  // Moves the clock by dt, delivering and resending what falls due (in small steps).
  void advance(double dt);

  void setConditions(const LinkConditions& c) { conditions_ = c; }
  const LinkConditions& conditions() const { return conditions_; }
  const SimStats& stats() const { return stats_; }

  // A server that clients reach under this address; null when it is taken.
  std::unique_ptr<ServerTransport> listen(const std::string& address);
  // The client side for one client; its name lets a test cut its links.
  std::shared_ptr<ClientNetwork> clientNetwork(const std::string& name = "client");
  // Drops every datagram to and from the named client while down.
  void setClientLinkDown(const std::string& name, bool down);

  explicit SimNetwork(uint64_t seed);  // use create()
  ~SimNetwork();

  // ---- for the endpoints (sim_network.cpp) ----
  struct Connection;
  struct ServerSide;
  void sendData(Connection& c, bool fromClient, Delivery d, const std::vector<uint8_t>& bytes);
  void closeConnection(Connection& c, bool fromClient);
  std::shared_ptr<Connection> openConnection(const std::string& clientName, const std::string& address);
  void removeServer(const std::string& address);

 private:
  struct InFlight;
  void sendFrame(Connection& c, bool fromClient, std::vector<uint8_t> frame);
  void deliverDue();
  void receive(Connection& c, bool atClient, const std::vector<uint8_t>& frame);
  void timers();

  double now_ = 0;
  LinkConditions conditions_;
  SimStats stats_;
  std::mt19937_64 rng_;
  std::multimap<std::pair<double, unsigned long long>, std::unique_ptr<InFlight>> flight_;
  unsigned long long flightSeq_ = 0;
  std::map<unsigned long long, std::shared_ptr<Connection>> connections_;
  unsigned long long nextConnection_ = 1;
  std::set<std::string> downClients_;
  std::map<std::string, ServerSide*> servers_;
};

}  // namespace netproto
