// Requests per source address: a bucket of `burst` requests per address that
// refills at `perSecond`. A request that finds its bucket empty is refused and
// not counted. Honest use is one check and one add per nickname change, and the
// players of one machine share its address: the shipped burst lets every player
// of a full room register at once.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace nickd {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimit(double burst, double perSecond) : burst_(burst), perSecond_(perSecond) {}

  // Whether a request from the address may be served now; counts it when so.
  bool admit(const std::string& address, Clock::time_point now = Clock::now());

  // The addresses remembered at once. A full table forgets the addresses whose
  // buckets have filled up again; while it still has no room, requests from new
  // addresses are refused.
  static constexpr size_t kMaxAddresses = 4096;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double level(const Bucket& b, Clock::time_point now) const;

  const double burst_, perSecond_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace nickd
