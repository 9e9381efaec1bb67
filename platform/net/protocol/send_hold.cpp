/*
 * Collects the packets bound for each peer slot and hands them to ENet together once the first of
 * them has waited long enough. send() fills a slot's list and notes the start of the wait in both
 * since_ and order_; releaseDue() empties slots from the front of order_, and untilDue() tells the
 * poll loop how long it may sleep. Emptying a slot leaves its order_ entry behind, recognized as
 * stale because since_ no longer matches.
 */
#include "platform/net/protocol/send_hold.h"

#include <algorithm>
#include <cmath>

namespace netproto {

SendHold::SendHold(ENetHost* host, double seconds)
    : host_(host), seconds_(std::max(0.0, seconds)), held_(host->peerCount), since_(host->peerCount, -1) {}

SendHold::~SendHold() {
  for (size_t s = 0; s < held_.size(); ++s) release(s, /*send=*/false);
}

void SendHold::send(ENetPeer* peer, enet_uint8 channel, ENetPacket* packet, double now) {
  if (seconds_ <= 0) {
    enet_peer_send(peer, channel, packet);
    return;
  }
  const auto s = static_cast<size_t>(peer - host_->peers);
  if (held_[s].empty()) {
    since_[s] = now;
    order_.emplace_back(s, now);
  }
  // The hold's own reference keeps the caller from destroying the packet after its sends.
  ++packet->referenceCount;
  held_[s].push_back(Held{packet, channel});
}

void SendHold::release(size_t s, bool send) {
  ENetPeer* peer = &host_->peers[s];
  for (const Held& h : held_[s]) {
    // Given back before the send, so that a count of 0 afterwards means neither ENet nor another
    // slot has the packet.
    --h.packet->referenceCount;
    if (send) enet_peer_send(peer, h.channel, h.packet);  // refused by a peer no longer connected
    if (h.packet->referenceCount == 0) enet_packet_destroy(h.packet);
  }
  held_[s].clear();
  since_[s] = -1;
}

void SendHold::releaseDue(double now) {
  while (!order_.empty()) {
    auto [s, since] = order_.front();
    const bool current = since_[s] == since;
    // One hold time for all slots keeps order_ sorted by due time, so nothing behind this entry is
    // due either.
    if (current && since + seconds_ > now) break;
    order_.pop_front();
    if (current) release(s, /*send=*/true);
  }
}

void SendHold::drop(ENetPeer* peer) {
  release(static_cast<size_t>(peer - host_->peers), /*send=*/false);
}

int SendHold::untilDue(int timeoutMs, double now) const {
  for (const auto& [s, since] : order_)
    if (since_[s] == since)
      return static_cast<int>(std::clamp<double>(std::ceil((since + seconds_ - now) * 1000), 0, timeoutMs));
  return timeoutMs;
}

}  // namespace netproto
