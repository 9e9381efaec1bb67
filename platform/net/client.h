// How a host sets up the multiplayer client of a world (game code uses net.h).
//
// Each eng::World has its own client. Without set-up a world's client talks
// ENet to the region table of the settings; a test binds it to the in-process
// network instead. Set up a world before the first net call in it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/net.h"
#include "platform/net/protocol/transport.h"

namespace net {

struct Region {
  std::string code;     // "us", "eu", ...
  std::string address;  // "host:port", or a name of the in-process network
};

struct ClientConfig {
  std::vector<Region> regions;  // the region table, in its order
  // Null: ENet over UDP.
  std::shared_ptr<netproto::ClientNetwork> network;
  int sendRate = 10;                // stream records per second
  float connectTimeout = 5.0f;      // seconds from connect to admission
  float pingInterval = 1.0f;        // seconds between keep-alive pings (they also sync network time)
  float backgroundTimeout = 60.0f;  // see net::setBackgroundTimeout
  size_t maxHeldPackets = 20000;    // received while the message queue is paused; more drops the connection
};

// The configuration from the settings file (region table, send rate, time-outs) with ENet.
ClientConfig configFromSettings();

// Sets up the client of a world; replaces the current one (which is disconnected).
void configure(eng::World& world, ClientConfig config);

// Counters for tests and load figures.
struct ClientStats {
  unsigned long long packetsSent = 0, packetsReceived = 0;
  unsigned long long bytesSent = 0, bytesReceived = 0;
  unsigned long long dropped = 0;  // outside input refused (bad message, unknown view or method, wrong type)
};
ClientStats stats();

}  // namespace net
