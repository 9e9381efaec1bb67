/*
 * Up to its allowance a source's lines go straight to the sink; beyond it about() only counts, and
 * tick() later turns the counts into one summary and empties the table. Time comes only from the
 * caller of tick(), so a window stays open, however old, until that call.
 */
#include "server/server_log.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

namespace server {

std::string quoted(std::string_view clientText) {
  bool cut = clientText.size() > kQuotedBytes;
  std::string text(clientText.substr(0, kQuotedBytes));
  // The cut at kQuotedBytes can split a UTF-8 character; with the default error handler dump()
  // would throw on the broken bytes.
  std::string out = nlohmann::json(std::move(text))
                        .dump(-1, ' ', /*ensure_ascii=*/true, nlohmann::json::error_handler_t::replace);
  return cut ? out + "..." : out;
}

std::string sourceOf(const std::string& address) {
  size_t colon = address.rfind(':');
  // all_of is true for an empty range, so without the second test "host:" would lose its colon.
  if (colon == std::string::npos || colon + 1 == address.size()) return address;
  bool port = std::all_of(address.begin() + static_cast<long>(colon) + 1, address.end(),
                          [](unsigned char ch) { return std::isdigit(ch); });
  return port ? address.substr(0, colon) : address;
}

ServerLog::ServerLog(Sink sink) : sink_(std::move(sink)) {}

void ServerLog::server(const std::string& line) {
  sink_(line);
}

void ServerLog::about(const std::string& source, const char* kind, const std::string& text) {
  Source& s = sources_[source];
  if (s.lines < kLinesPerSource) {
    ++s.lines;
    sink_(std::string(kind) + ": " + text);
    return;
  }
  ++s.heldBack;
  ++s.byKind[kind];
}

bool ServerLog::tick(double now, bool last) {
  if (!last && now - windowStart_ < kWindowSeconds) return false;
  for (auto& [source, s] : sources_) {
    if (s.heldBack == 0) continue;
    std::string kinds;
    for (auto& [kind, n] : s.byKind) kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
    // Rounded up: a window closed after 60.2 s reads "61 s".
    sink_("held back: " + std::to_string(s.heldBack) + " more lines about " + source + " in the last " +
          std::to_string(static_cast<int>(std::ceil(now - windowStart_))) + " s (" + kinds + ")");
  }
  sources_.clear();
  windowStart_ = now;
  return true;
}

}  // namespace server
