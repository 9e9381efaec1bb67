// mazerace-nickd, the nickname service: HTTPS on cpp-httplib's OpenSSL server,
// names in the registry (nickd/registry.h). It answers the one request the
// game's nickname panels send (lobby/NickButton.h):
//
//   POST /quelt.php, Content-Type application/x-www-form-urlencoded,
//   body  type=check&name=<name>   ->  200 "exist" (taken) or "free"
//         type=add&name=<name>     ->  200 "added", or "exist" when it was taken already
//
// Refused with 400 and nothing stored: a body over kMaxBodyBytes, a body that
// is not such a form (another content type, a pair without "=", a bad "%"
// escape), a field missing or given twice, another type, a name that is not
// UTF-8, a name the panels refuse (lobby/NickRules.h) and the name "none",
// which the game reads as "no nickname yet" (PrefsManager::IsNoName). Over the per-address rate
// (nickd/rate_limit.h): 429. A storage failure: 500 (the game then keeps the
// name on the player's device). Other paths: 404.
//
// One log line per answered request: time (UTC), source address, method, path,
// type, name (quoted, control characters and bytes that are not UTF-8 written
// as \xNN or \u00NN), status and the answer's text.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "nickd/rate_limit.h"
#include "nickd/registry.h"

namespace nickd {

// The largest request body: several times what a panel sends for the longest
// name its field takes (12 characters of up to 4 bytes, each written as %XX).
inline constexpr size_t kMaxBodyBytes = 1024;
inline constexpr const char* kPath = "/quelt.php";

// The service's settings ("nickd.*" in the settings file), then its options.
struct Config {
  std::string bindAddress = "127.0.0.1";
  int port = 8443;             // 0: any free port
  std::filesystem::path db;    // the registry's database file
  std::filesystem::path cert;  // PEM certificate (chain) the service shows
  std::filesystem::path key;   // its PEM private key
  double rateBurst = 60;       // requests per address at once
  double ratePerSecond = 1;    // and then per second
};

extern const char* const kUsage;

enum class Start { Run, Help, Unusable };
// Reads the settings (already loaded by settings::init) and the options left
// in argv. Unusable: why says which setting or option and what is wrong.
Start configure(int argc, char** argv, Config& out, std::string& why);

// Whether the certificate and key files can be read and belong together; the
// reason names the file (never its contents).
bool checkKeyPair(const std::filesystem::path& cert, const std::filesystem::path& key, std::string& why);

struct Reply {
  int status = 200;
  std::string text;
};
// The answer to one POST to kPath.
Reply answer(Registry& names, std::string_view contentType, std::string_view body);

// Text for a log line: printable UTF-8 as it is, '"' and '\' escaped, control
// characters and stray bytes as \xNN (C1 controls as \u00NN).
std::string escaped(std::string_view text);
// The log line of one request and its answer.
std::string logLine(const httplib::Request& req, const httplib::Response& res);

class Service {
 public:
  using Log = std::function<void(const std::string&)>;
  // The certificate and key must have passed checkKeyPair.
  Service(Registry& names, const Config& config, Log log);
  // Binds the address and port; the port bound, or -1 (why says so).
  int bind(std::string& why);
  // Serves until stop() (from another thread).
  void run();
  void stop();

 private:
  Registry& names_;
  Config config_;
  Log log_;
  RateLimit rate_;
  std::unique_ptr<httplib::SSLServer> server_;
};

}  // namespace nickd
