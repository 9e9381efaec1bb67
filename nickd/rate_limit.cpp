/*
 * Works out each bucket's level from the time since its last request, so no timer has to refill
 * it.
 */
#include "nickd/rate_limit.h"

#include <algorithm>

namespace nickd {

double RateLimit::level(const Bucket& b, Clock::time_point now) const {
  // With burst 10 and 2 per second, 3 tokens left 1.5 s ago make 6 now.
  double seconds = std::chrono::duration<double>(now - b.at).count();
  return std::min(burst_, b.tokens + std::max(0.0, seconds) * perSecond_);
}

bool RateLimit::admit(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    if (buckets_.size() >= kMaxAddresses) {
      // A full bucket equals a new one, so forgetting it changes no answer.
      std::erase_if(buckets_, [&](const auto& e) { return level(e.second, now) >= burst_; });
      if (buckets_.size() >= kMaxAddresses) return false;
    }
    it = buckets_.emplace(address, Bucket{burst_, now}).first;
  }
  Bucket& b = it->second;
  b.tokens = level(b, now);
  b.at = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace nickd
