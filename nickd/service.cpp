/*
 * Answers nickname checks and adds over HTTPS, from reading the settings to writing the log line.
 * A start goes through configure(), checkKeyPair(), the Service constructor, bind() and run(),
 * each relying on the one before. A POST to kPath passes the rate limit first, then answer()
 * parses the form, applies the name rules and asks the registry, so a refused request costs no
 * database work. The registry, the rate limit and the log callback are shared by all requests,
 * which the library serves from its worker threads.
 */
#include "nickd/service.h"

#include <netdb.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "core/PrefsManager.h"
#include "lobby/NickRules.h"
#include "platform/settings/settings.h"
#include "platform/web/web.h"

namespace nickd {

// Keep this in step with configure(), which reads the same options and settings. The exception is
// --settings: configure() refuses it as unknown if it is still in argv by then.
const char* const kUsage =
    "usage: mazerace-nickd [--settings <file>] [--port <n>] [--db <file>] [--cert <file>] [--key <file>]\n"
    "  The nickname service: HTTPS POST /quelt.php on the address and port of the settings\n"
    "  (nickd.bindAddress, nickd.port; --port 0 takes a free port and prints it).\n"
    "  --db <file>    the SQLite database of the registered names (nickd.db)\n"
    "  --cert <file>  the PEM certificate it shows (nickd.cert)\n"
    "  --key <file>   the certificate's PEM private key (nickd.key)\n"
    "  Requests per source address: nickd.rateBurst at once, then nickd.ratePerSecond.\n"
    "  Relative file names in the settings are taken from the folder holding bin/ and share/.\n"
    "  Exit status 2: a setting or option that cannot be used; 1: the port cannot be bound.\n";

namespace {

// The length of the well-formed UTF-8 character at s[i], or 0 when the bytes
// there are not one (overlong forms and surrogates included).
size_t utf8Char(std::string_view s, size_t i, uint32_t* codePoint = nullptr) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  uint32_t cp = 0;
  if (c < 0x80) {
    n = 1;
    cp = c;
  } else if (c >= 0xC2 && c <= 0xDF) {
    // C0 and C1 are left out because they could only start an overlong form, so two-byte
    // characters need no range check further down.
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A character cut off by the end of the text counts as malformed; without this the loop below
  // would read past the view.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes (0x03 << 6) | 0x29 =
    // 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 has the right shape but decodes to 0,
  // which belongs in one byte.
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  if (codePoint) *codePoint = cp;
  return n;
}

// An empty text passes. The early return on 0 also keeps the loop from standing still on a bad
// byte.
bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8Char(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The two fields of a request, each exactly once; other fields are ignored.
struct Fields {
  std::string type, name;
};

std::optional<Fields> readFields(std::string_view contentType, std::string_view body, std::string& why) {
  // Parameters are cut off, so "application/x-www-form-urlencoded; charset=UTF-8" still counts as
  // a form. Without a ";" find() gives npos and substr() keeps the whole text.
  std::string_view mediaType = contentType.substr(0, contentType.find(';'));
  while (!mediaType.empty() && mediaType.back() == ' ') mediaType.remove_suffix(1);
  std::string lower(mediaType);
  // Media types are compared without regard to case. The cast matters because std::tolower is
  // undefined for negative char values.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower != "application/x-www-form-urlencoded") {
    why = "not a form";
    return std::nullopt;
  }
  web::Form form;
  if (!web::decodeForm(body, form)) {
    why = "bad encoding";
    return std::nullopt;
  }
  Fields f;
  // A repeated field overwrites the earlier value, but its count of 2 refuses the request below,
  // so neither value is used.
  int types = 0, names = 0;
  for (auto& [key, value] : form) {
    if (key == "type") {
      ++types;
      f.type = value;
    } else if (key == "name") {
      ++names;
      f.name = value;
    }
  }
  if (types != 1 || names != 1) {
    why = types == 0   ? "missing type"
          : names == 0 ? "missing name"
          : types > 1  ? "type given twice"
                       : "name given twice";
    return std::nullopt;
  }
  return f;
}

// Takes a key from nickrules::refusal(). Any key other than the two tested gets the last text, so
// a new rule there needs a branch here.
const char* refusalText(const char* key) {
  if (std::strcmp(key, "nick3") == 0) return "refused: two characters or fewer";
  if (std::strcmp(key, "nickn") == 0) return "refused: starts with a blank";
  return "refused: holds \"[\"";
}

// Settings of one type; a value of another type cannot be used.
bool stringSetting(const char* key, std::string& out, std::string& why) {
  auto v = settings::find(key);
  // A missing setting is not an error: out keeps what the caller put there, which is how the
  // defaults in Config survive. The two helpers below follow the same rule.
  if (!v) return true;
  if (!v->is_string()) {
    why = std::string("the setting ") + key + " must be a text";
    return false;
  }
  out = v->get<std::string>();
  return true;
}

bool fileSetting(const char* key, std::filesystem::path& out, std::string& why) {
  std::string text;
  if (!stringSetting(key, text, why)) return false;
  // The type was checked above, so filePath() is asked only about a non-empty text. An empty one
  // leaves out as it was.
  if (!text.empty()) out = settings::filePath(key);
  return true;
}

bool numberSetting(const char* key, double lowest, double& out, std::string& why) {
  auto v = settings::find(key);
  if (!v) return true;
  // The order matters: get<double>() is reached only once the value is known to be a number. The
  // bound is inclusive, and NaN and infinities are refused.
  if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lowest) {
    why = std::string("the setting ") + key + " must be a number of at least " +
          std::to_string(static_cast<int>(lowest));
    return false;
  }
  out = v->get<double>();
  return true;
}

bool portText(std::string_view text, int& out) {
  // Five digits at most keep the sum at 99999 or less, so it cannot overflow before the range
  // check. Signs and blanks are refused, leading zeros are not: "00080" gives 80.
  if (text.empty() || text.size() > 5) return false;
  int port = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    port = port * 10 + (ch - '0');
  }
  if (port > 65535) return false;
  out = port;
  return true;
}

std::string utcNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // gmtime_r fills a local tm; plain gmtime shares one buffer between threads, and log lines may
  // be made on several at once.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

// Help is looked for before any setting is read, so --help works even when the settings are
// unusable. On Unusable, c may already be partly filled.
Start configure(int argc, char** argv, Config& c, std::string& why) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Start::Help;

  if (!stringSetting("nickd.bindAddress", c.bindAddress, why)) return Start::Unusable;
  // The lookup only tests that the address resolves; its result is freed at once and bind() passes
  // the text to the library again. Host names that resolve are accepted too.
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (c.bindAddress.empty() || ::getaddrinfo(c.bindAddress.c_str(), nullptr, &hints, &found) != 0) {
    why = "the setting nickd.bindAddress (\"" + escaped(c.bindAddress) + "\") is not an address";
    return Start::Unusable;
  }
  ::freeaddrinfo(found);
  if (auto v = settings::find("nickd.port")) {
    if (!v->is_number_integer() || v->get<long long>() < 0 || v->get<long long>() > 65535) {
      why = "the setting nickd.port must be a whole number from 0 to 65535";
      return Start::Unusable;
    }
    c.port = v->get<int>();
  }
  if (!fileSetting("nickd.db", c.db, why) || !fileSetting("nickd.cert", c.cert, why) ||
      !fileSetting("nickd.key", c.key, why) || !numberSetting("nickd.rateBurst", 1, c.rateBurst, why) ||
      !numberSetting("nickd.ratePerSecond", 0, c.ratePerSecond, why))
    return Start::Unusable;
  // numberSetting() lets its lower bound through, so 0 has to be refused here. Fractions are fine:
  // 0.5 allows one request every two seconds.
  if (c.ratePerSecond <= 0) {
    why = "the setting nickd.ratePerSecond must be more than 0";
    return Start::Unusable;
  }

  // Options come after the settings so that they override them; when an option is repeated, the
  // last one wins.
  for (int i = 1; i < argc; ++i) {
    std::string_view opt = argv[i];
    bool known = opt == "--port" || opt == "--db" || opt == "--cert" || opt == "--key";
    if (!known) {
      why = "unknown option " + escaped(opt);
      return Start::Unusable;
    }
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
      why = std::string(opt) + " needs a value";
      return Start::Unusable;
    }
    std::string_view value = argv[++i];
    if (opt == "--port") {
      if (!portText(value, c.port)) {
        why = "--port needs a whole number from 0 to 65535, not \"" + escaped(value) + "\"";
        return Start::Unusable;
      }
    } else if (opt == "--db") {
      // Paths given as options are used as typed, relative to the working directory, and do not
      // pass through settings::filePath().
      c.db = value;
    } else if (opt == "--cert") {
      c.cert = value;
    } else {
      c.key = value;
    }
  }
  // Checked only now because either source may supply each path.
  if (c.db.empty() || c.cert.empty() || c.key.empty()) {
    why = c.db.empty()     ? "no database file (--db or the setting nickd.db)"
          : c.cert.empty() ? "no certificate file (--cert or the setting nickd.cert)"
                           : "no key file (--key or the setting nickd.key)";
    return Start::Unusable;
  }
  return Start::Run;
}

bool checkKeyPair(const std::filesystem::path& cert, const std::filesystem::path& key, std::string& why) {
  FILE* f = std::fopen(cert.c_str(), "r");
  if (!f) {
    why = "cannot read the certificate " + cert.string() + ": " + std::strerror(errno);
    return false;
  }
  // Reads only the first certificate in the file, so in a chain the service's own certificate must
  // come first to be matched with the key.
  X509* x = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (!x) {
    why = "the certificate " + cert.string() + " is not a PEM certificate";
    return false;
  }
  f = std::fopen(key.c_str(), "r");
  if (!f) {
    why = "cannot read the key " + key.string() + ": " + std::strerror(errno);
    X509_free(x);
    return false;
  }
  EVP_PKEY* k = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  bool ok = false;
  if (!k)
    why = "the key " + key.string() + " is not a PEM private key without a pass phrase";
  else if (X509_check_private_key(x, k) != 1)
    why = "the key " + key.string() + " does not belong to the certificate " + cert.string();
  else
    ok = true;
  // Reached with k null when the key could not be read; EVP_PKEY_free accepts null.
  EVP_PKEY_free(k);
  X509_free(x);
  return ok;
}

// The checks run from the form to the name, and the first that fails decides the text the client
// gets.
Reply answer(Registry& names, std::string_view contentType, std::string_view body) {
  std::string why;
  auto fields = readFields(contentType, body, why);
  if (!fields) return {400, why};
  if (fields->type != "check" && fields->type != "add") return {400, "unknown type"};
  const std::string& name = fields->name;
  if (!isUtf8(name)) return {400, "bad encoding"};
  if (const char* key = nickrules::refusal(name)) return {400, refusalText(key)};
  if (PrefsManager::IsNoName(name)) return {400, "refused: reserved"};

  // Only "check" and "add" get this far, so anything that is not "check" is an add.
  Registry::Result r = fields->type == "check" ? names.check(name) : names.add(name);
  switch (r) {
    case Registry::Result::Free:
      return {200, "free"};
    case Registry::Result::Taken:
      return {200, "exist"};
    case Registry::Result::Added:
      return {200, "added"};
    // Leaves the switch for the 500 below; the registry's own error text is not sent to the
    // client.
    case Registry::Result::Failed:
      break;
  }
  return {500, "storage error"};
}

std::string escaped(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t n = utf8Char(text, i, &cp);
    // Only one byte is consumed here, so a valid character right after a stray byte is still
    // recognised. A newline becomes \x0a, which keeps a log entry on one line.
    if (n == 0 || cp < 0x20 || cp == 0x7F) {
      auto b = static_cast<unsigned char>(text[i]);
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 0xF];
      i += 1;
      continue;
    }
    if (cp >= 0x80 && cp <= 0x9F) {
      out += "\\u00";
      out += hex[cp >> 4];
      out += hex[cp & 0xF];
    } else if (cp == '"' || cp == '\\') {
      // Doubling the backslash keeps a typed "\x0a" distinguishable from an escaped newline.
      out += '\\';
      out += static_cast<char>(cp);
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string logLine(const httplib::Request& req, const httplib::Response& res) {
  std::string type = "-", name = "-";
  web::Form form;
  // Parses the body again on its own, so requests that answer() refused or the rate limit stopped
  // still show their fields. A body that does not decode leaves "-" for both.
  if (req.path == kPath && web::decodeForm(req.body, form)) {
    for (const auto& [key, value] : form) {
      // Of a field given twice, the first value is logged.
      if (key == "type" && type == "-") type = escaped(value);
      if (key == "name" && name == "-") name = "\"" + escaped(value) + "\"";
    }
  }
  return utcNow() + " " + escaped(req.remote_addr) + " " + (req.method.empty() ? "-" : escaped(req.method)) +
         " " + (req.path.empty() ? "-" : escaped(req.path)) + " " + type + " " + name + " " +
         std::to_string(res.status) + " " + escaped(res.body);
}

// The handlers set here capture this, so the object must stay at its address while the server
// lives. server_ is declared last in the class and is therefore destroyed first, before the
// members its handlers use.
Service::Service(Registry& names, const Config& config, Log log)
    : names_(names), config_(config), log_(std::move(log)), rate_(config.rateBurst, config.ratePerSecond) {
  server_ = std::make_unique<httplib::SSLServer>(config_.cert.c_str(), config_.key.c_str());
  // The library's default would also set SO_REUSEPORT, which lets a second
  // service bind the same port and take half of the requests to another
  // database: one service per port.
  server_->set_socket_options([](socket_t sock) {
    // SO_REUSEADDR lets a restarted service bind its port while connections of the previous run
    // are still in TIME_WAIT.
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_->set_payload_max_length(kMaxBodyBytes);
  // Five seconds without progress end a read or write, so a stalled client does not hold a worker
  // thread for long.
  server_->set_read_timeout(5, 0);
  server_->set_write_timeout(5, 0);
  server_->Post(kPath, [this](const httplib::Request& req, httplib::Response& res) {
    Reply r = rate_.admit(req.remote_addr) ? answer(names_, req.get_header_value("Content-Type"), req.body)
                                           : Reply{429, "too many requests"};
    res.status = r.status;
    res.set_content(r.text, "text/plain");
  });
  // Every other refusal gets a short text too; a body over the bound is
  // refused like any other bad request.
  httplib::Server::HandlerWithResponse refusal = [](const httplib::Request&, httplib::Response& res) {
    if (res.status == 413) {
      res.status = 400;
      res.set_content("body too large", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A body is already there when the POST handler refused the request itself (400, 429 or 500);
    // its text must not be replaced.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(res.status == 404 ? "not found" : "bad request", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  };
  server_->set_error_handler(std::move(refusal));
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (log_) log_(logLine(req, res));
  });
}

int Service::bind(std::string& why) {
  if (!server_->is_valid()) {
    why = "the HTTPS server cannot use the certificate " + config_.cert.string() + " and key " +
          config_.key.string();
    return -1;
  }
  // Cleared so that the message below adds a system reason only if something set errno during the
  // attempt.
  errno = 0;
  int bound = config_.port;
  if (bound == 0)
    bound = server_->bind_to_any_port(config_.bindAddress.c_str());
  else if (!server_->bind_to_port(config_.bindAddress.c_str(), bound))
    bound = -1;
  if (bound <= 0) {
    why = "cannot listen on " + config_.bindAddress + " port " + std::to_string(config_.port) +
          (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return -1;
  }
  // With port 0 configured, this is where the real port replaces it; a failed bind leaves the
  // configured value.
  config_.port = bound;
  return config_.port;
}

// Needs a successful bind() first, since listen_after_bind() opens no port of its own. It blocks
// the calling thread.
void Service::run() {
  server_->listen_after_bind();
}

void Service::stop() {
  server_->stop();
}

}  // namespace nickd
