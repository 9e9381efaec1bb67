// The room server's log: one line per event that matters, written through a
// sink (standard output in the mazerace-server program).
//
// A line about a client is charged to its source, the IP address it comes
// from: a source gets at most kLinesPerSource lines in each window of
// kWindowSeconds, and what it has beyond that is counted by kind and summed up
// in one line when the window closes ("held back: ..."). So the log grows with
// the events that matter, not with what one source can repeat. Every text
// that came from a client is written through quoted().
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

// A client's text as a JSON string literal in ASCII ("room\nname" comes out
// as "\"room\\nname\""): no line break, escape sequence or other control
// character of it reaches the log, and bytes that are not UTF-8 show as
// U+FFFD. Long texts are cut to kQuotedBytes with "..." after the quote.
std::string quoted(std::string_view clientText);
constexpr size_t kQuotedBytes = 80;

// The source of a transport address: "203.0.113.5:4000" -> "203.0.113.5";
// an address without a port number stays whole.
std::string sourceOf(const std::string& address);

class ServerLog {
 public:
  static constexpr int kLinesPerSource = 60;
  static constexpr double kWindowSeconds = 60;

  using Sink = std::function<void(const std::string&)>;
  explicit ServerLog(Sink sink);

  // A line about the server itself: always written.
  void server(const std::string& line);
  // "<kind>: <text>", charged to the source.
  void about(const std::string& source, const char* kind, const std::string& text);
  // True when a window closed at `now` (its summaries are written then);
  // `last` closes it whenever (the server stops).
  bool tick(double now, bool last = false);
  double windowStart() const { return windowStart_; }

 private:
  struct Source {
    int lines = 0;
    unsigned long long heldBack = 0;
    std::map<std::string, unsigned long long> byKind;
  };
  Sink sink_;
  double windowStart_ = 0;
  std::unordered_map<std::string, Source> sources_;  // this window's; cleared as it closes
};

}  // namespace server
