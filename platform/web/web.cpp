#include "platform/web/web.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/engine/world.h"
#include "platform/settings/settings.h"

namespace web {

namespace {

struct Target {
  std::string host;
  int port = 443;
  std::string path = "/";
};

// https://host[:port][/path]; IPv6 hosts in brackets.
bool parseUrl(std::string_view url, Target& out, std::string& why) {
  constexpr std::string_view scheme = "https://";
  if (url.substr(0, scheme.size()) != scheme) {
    why = "only https:// URLs are allowed";
    return false;
  }
  std::string_view rest = url.substr(scheme.size());
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  out.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  std::string_view portText;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      why = "bad host in URL";
      return false;
    }
    out.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        why = "bad host in URL";
        return false;
      }
      hasPort = true;
      portText = after.substr(1);
    }
  } else {
    size_t colon = authority.find(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      hasPort = true;
      portText = authority.substr(colon + 1);
    }
  }
  if (out.host.empty() || out.host.find('@') != std::string::npos) {
    why = "bad host in URL";
    return false;
  }
  if (hasPort) {
    int port = 0;
    bool ok = !portText.empty() && portText.size() <= 5;
    for (char c : portText) {
      if (c < '0' || c > '9') ok = false;
      if (ok) port = port * 10 + (c - '0');
    }
    if (!ok || port < 1 || port > 65535) {
      why = "bad port in URL";
      return false;
    }
    out.port = port;
  }
  return true;
}

// The connection of one running request, so that the world can cut it. The
// socket is held through a duplicate descriptor of our own: the library closes
// its descriptor whenever it likes, and ours keeps the number from being reused
// for another file until the request has ended.
class Line {
 public:
  ~Line() { release(); }
  // A socket the request opened (it may open several, one per address tried).
  void opened(int sock) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::fcntl(sock, F_DUPFD_CLOEXEC, 0);
    if (cut_ && fd_ >= 0) ::shutdown(fd_, SHUT_RD);
  }
  // Makes the connection fail at once, in whichever phase it is: a connect in
  // progress is dropped, a TLS handshake or a read waiting for the server ends;
  // a socket not yet connecting keeps the mark and reads nothing. Only the
  // reading side is shut: a write after it (the TLS close alert) must not
  // raise SIGPIPE in the program.
  void cut() {
    std::lock_guard lock(mutex_);
    cut_ = true;
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RD);
  }
  bool isCut() {
    std::lock_guard lock(mutex_);
    return cut_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::mutex mutex_;
  int fd_ = -1;
  bool cut_ = false;
};

// The requests a world has running. When the world goes, it stops taking
// results, cuts the connections still open and waits for the threads, which
// then end at once.
struct Tracker {
  struct Job {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
    std::shared_ptr<Line> line;
  };
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<eng::World*> world = std::make_shared<eng::World*>(nullptr);
  std::vector<Job> jobs;

  ~Tracker() {
    {
      std::lock_guard lock(*mutex);
      *world = nullptr;
    }
    for (auto& j : jobs) j.line->cut();
    for (auto& j : jobs) {
      // A cut that came before the socket connected is repeated until the
      // request gives up; the name lookup before it cannot be cut at all.
      while (!j.finished->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        j.line->cut();
      }
      j.thread.join();
    }
  }
  // Waits for every running request to end by itself (no cut).
  void joinAll() {
    for (auto& j : jobs) j.thread.join();
    jobs.clear();
  }
  void reap() {
    for (auto it = jobs.begin(); it != jobs.end();) {
      if (it->finished->load()) {
        it->thread.join();
        it = jobs.erase(it);
      } else {
        ++it;
      }
    }
  }
};

eng::WorldStatic<std::shared_ptr<Tracker>> g_tracker;

struct Outcome {
  bool error = false;
  int status = 0;
  std::string errorText;
  std::string body;
};

void setTimeouts(httplib::SSLClient& cli, float seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 10.0f;
  auto whole = static_cast<time_t>(seconds);
  auto usec = static_cast<time_t>((seconds - static_cast<float>(whole)) * 1e6f);
  cli.set_connection_timeout(whole, usec);
  cli.set_read_timeout(whole, usec);
  cli.set_write_timeout(whole, usec);
}

Outcome run(const Target& target, const std::string& body, const Options& options, Line& line) {
  Outcome o;
  if (line.isCut()) {
    o.error = true;
    o.errorText = "abandoned";
    return o;
  }
  httplib::SSLClient cli(target.host, target.port);
  cli.set_socket_options([&line](socket_t sock) { line.opened(sock); });
  cli.enable_server_certificate_verification(true);
  if (!options.caFile.empty()) cli.set_ca_cert_path(options.caFile);
  setTimeouts(cli, options.timeoutSeconds);
  cli.set_keep_alive(false);
  auto res = cli.Post(target.path, body, "application/x-www-form-urlencoded");
  if (!res) {
    o.error = true;
    o.errorText = httplib::to_string(res.error());
    if (res.error() == httplib::Error::SSLServerVerification) o.errorText = "certificate not trusted";
    return o;
  }
  o.status = res->status;
  o.body = res->body;
  if (res->status < 200 || res->status > 299) {
    o.error = true;
    o.errorText = "HTTP status " + std::to_string(res->status);
  }
  return o;
}

}  // namespace

struct Delivery {
  static void finish(Request& r, Outcome&& o) {
    r.error_ = o.error;
    r.status_ = o.status;
    r.errorText_ = std::move(o.errorText);
    r.body_ = std::move(o.body);
    r.done_ = true;
  }
};

Options Options::fromSettings() {
  Options o;
  o.caFile = settings::filePath("web.caFile").string();
  o.timeoutSeconds = settings::get<float>("web.timeoutSeconds", 10.0f);
  return o;
}

std::string encodeForm(const Form& form) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  auto put = [&](const std::string& s) {
    for (unsigned char c : s) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '.' || c == '_' || c == '~') {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 0xF];
      }
    }
  };
  for (size_t i = 0; i < form.size(); ++i) {
    if (i) out += '&';
    put(form[i].first);
    out += '=';
    put(form[i].second);
  }
  return out;
}

bool decodeForm(std::string_view body, Form& out) {
  auto hexValue = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  auto take = [&](std::string_view text, std::string& into) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        into += ' ';
      } else if (text[i] != '%') {
        into += text[i];
      } else {
        int hi = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        int lo = hi >= 0 ? hexValue(text[i + 2]) : -1;
        if (lo < 0) return false;
        into += static_cast<char>(hi * 16 + lo);
        i += 2;
      }
    }
    return true;
  };
  Form form;
  if (body.empty()) {
    out.clear();
    return true;
  }
  for (size_t start = 0;;) {
    size_t end = body.find('&', start);
    std::string_view pair =
        body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return false;
    auto& field = form.emplace_back();
    if (!take(pair.substr(0, eq), field.first) || !take(pair.substr(eq + 1), field.second)) return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  out = std::move(form);
  return true;
}

void settle() {
  if (auto& tracker = g_tracker.get()) tracker->joinAll();
}

RequestPtr postForm(std::string_view url, const Form& form, Callback done, const Options& options) {
  eng::World& world = eng::World::current();
  auto request = std::make_shared<Request>();
  auto& tracker = g_tracker.get();
  if (!tracker) {
    tracker = std::make_shared<Tracker>();
    *tracker->world = &world;
  }
  tracker->reap();

  Target target;
  std::string why;
  if (!parseUrl(url, target, why)) {
    // Reported like any other failure: on the main thread, at the next frame.
    world.post([request, done, why] {
      Delivery::finish(*request, Outcome{true, 0, why, {}});
      if (done) done(*request);
    });
    return request;
  }

  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto line = std::make_shared<Line>();
  std::string body = encodeForm(form);
  std::thread t([request, done = std::move(done), target, body, options, finished, line,
                 mutex = tracker->mutex, worldSlot = tracker->world] {
    Outcome o = run(target, body, options, *line);
    line->release();
    {
      std::lock_guard lock(*mutex);
      if (eng::World* w = *worldSlot) {
        w->post([request, done, o = std::move(o)]() mutable {
          Delivery::finish(*request, std::move(o));
          if (done) done(*request);
        });
      }
    }
    finished->store(true);
  });
  tracker->jobs.push_back({std::move(t), finished, line});
  return request;
}

}  // namespace web
