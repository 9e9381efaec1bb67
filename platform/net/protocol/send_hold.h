// Messages to a peer held a moment before they go to ENet.
//
// ENet puts what is queued for a peer into one datagram when the host sends.
// A relay that queues each message as it comes and sends at once gives every
// message its own datagram when its senders send on their own clocks, as a
// room's players do; the datagrams, not the bytes, are what the kernel's send
// path costs. Held, the messages that reach one peer within `seconds` of the
// first go out together: no message waits longer than that.
//
// A packet may be held for several peers; each holds a reference of its own,
// so that the caller's rule stays ENet's: a packet nobody took (reference
// count 0 after the sends) is the caller's to destroy.
#pragma once

#include <enet/enet.h>

#include <deque>
#include <utility>
#include <vector>

namespace netproto {

class SendHold {
 public:
  // seconds <= 0: nothing is held, a send goes to ENet at once.
  SendHold(ENetHost* host, double seconds);
  ~SendHold();
  SendHold(const SendHold&) = delete;
  SendHold& operator=(const SendHold&) = delete;

  // Queues packet for peer on channel, now or once due.
  void send(ENetPeer* peer, enet_uint8 channel, ENetPacket* packet, double now);
  // Gives ENet what is due by now (the host's next send takes it).
  void releaseDue(double now);
  // Drops what is held for a peer whose connection is gone or reset.
  void drop(ENetPeer* peer);
  // timeoutMs, or less when something is due sooner.
  int untilDue(int timeoutMs, double now) const;

 private:
  struct Held {
    ENetPacket* packet;
    enet_uint8 channel;
  };
  void release(size_t slot, bool send);

  ENetHost* host_;
  double seconds_;
  std::vector<std::vector<Held>> held_;          // by peer slot
  std::vector<double> since_;                    // by slot: when its first held message came (-1: none)
  std::deque<std::pair<size_t, double>> order_;  // (slot, since), oldest first; stale entries skipped
};

}  // namespace netproto
