#include "tests/support/connect_flood.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

std::vector<uint8_t> ConnectFlood::connectRequest(uint32_t connectId) {
  // What enet_host_connect puts on the wire: the header of a peer that has no
  // id yet, with the send time, then one acknowledged connect command.
  ENetProtocolHeader header{};
  header.peerID = htons(static_cast<uint16_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID) |
                        static_cast<uint16_t>(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME));
  header.sentTime = htons(static_cast<uint16_t>(connectId));
  ENetProtocolConnect c{};
  c.header.command = static_cast<uint8_t>(ENET_PROTOCOL_COMMAND_CONNECT) |
                     static_cast<uint8_t>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
  c.header.channelID = 0xFF;
  c.header.reliableSequenceNumber = htons(1);
  c.outgoingPeerID = htons(0);
  c.incomingSessionID = 0xFF;
  c.outgoingSessionID = 0xFF;
  c.mtu = htonl(ENET_HOST_DEFAULT_MTU);
  c.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
  c.channelCount = htonl(2);
  c.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
  c.packetThrottleAcceleration = htonl(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
  c.packetThrottleDeceleration = htonl(ENET_PEER_PACKET_THROTTLE_DECELERATION);
  c.connectID = connectId;
  std::vector<uint8_t> out(sizeof header + sizeof c);
  std::memcpy(out.data(), &header, sizeof header);
  std::memcpy(out.data() + sizeof header, &c, sizeof c);
  return out;
}

ConnectFlood::ConnectFlood(int port, int sourcePorts) : port_(port), nextId_(std::random_device{}()) {
  sockaddr_in any = loopback(0);
  for (int i = 0; i < sourcePorts; ++i) {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) break;
    if (bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
      close(s);
      break;
    }
    sockets_.push_back(s);
  }
}

ConnectFlood::~ConnectFlood() {
  for (int s : sockets_) close(s);
}

void ConnectFlood::send(int n) {
  if (sockets_.empty()) return;
  sockaddr_in to = loopback(port_);
  for (int i = 0; i < n; ++i) {
    int s = sockets_[next_++ % sockets_.size()];
    auto request = connectRequest(nextId_++);
    // A full socket buffer on loopback: read what came back, then go on.
    while (sendto(s, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) return;
      readReplies(0.001);
    }
    ++counts_.requests;
    counts_.requestBytes += request.size();
    if (s == sockets_.front()) last_ = std::move(request);
  }
}

void ConnectFlood::repeatLast() {
  if (sockets_.empty() || last_.empty()) return;
  sockaddr_in to = loopback(port_);
  if (sendto(sockets_.front(), last_.data(), last_.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
      static_cast<ssize_t>(last_.size())) {
    ++counts_.requests;
    counts_.requestBytes += last_.size();
  }
}

void ConnectFlood::sendAt(double perSecond, double seconds) {
  auto start = Clock::now();
  double sent = 0;
  for (;;) {
    double t = std::chrono::duration<double>(Clock::now() - start).count();
    if (t >= seconds) break;
    int due = static_cast<int>(t * perSecond - sent);
    if (due > 0) {
      send(due);
      sent += due;
    }
    readReplies(0.002);
  }
}

void ConnectFlood::readReplies(double seconds) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<pollfd> fds;
  for (int s : sockets_) fds.push_back(pollfd{s, POLLIN, 0});
  uint8_t buf[4096];
  for (;;) {
    for (int s : sockets_) {
      ssize_t n;
      while ((n = recv(s, buf, sizeof buf, 0)) >= 0) {
        ++counts_.replies;
        counts_.replyBytes += static_cast<uint64_t>(n);
      }
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    for (auto& f : fds) f.revents = 0;
    if (::poll(fds.data(), fds.size(), static_cast<int>(left)) <= 0) return;
  }
}

}  // namespace harness
