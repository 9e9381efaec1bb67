/*
 * Exercises the HTTPS form client end to end against loopback servers that run on their own
 * threads. A test posts a form, then steps the engine world frame by frame until the request is
 * done, because results and callbacks are handed over during a frame of the world that was current
 * at the post. LocalServer answers, fails or holds requests by path and records what it received,
 * while SilentServer takes connections and says nothing. The later tests destroy the world while a
 * request is still running, so there the servers and the captured flags must outlive the world.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/web/web.h"
#include "tests/support/silent_server.h"
#include "tests/support/test_cert.h"

namespace {

using harness::SilentServer;
using harness::TestCert;

// A loopback HTTPS server standing in for the nickname service.
class LocalServer {
 public:
  // The routes are registered before the listening thread starts. Binding comes first and on this
  // thread, so port_ is set before url() can be called. The constructor returns only once the
  // server is running, so a test can connect at once and the destructor's stop() acts on a running
  // server.
  explicit LocalServer(TestCert& c) : server_(c.cert(), c.key()) {
    server_.Post("/quelt.php", [this](const httplib::Request& req, httplib::Response& res) {
      lastBody = req.body;
      lastType = req.get_header_value("Content-Type");
      res.set_content(req.get_param_value("name") == "taken" ? " exist\n" : "free", "text/plain");
    });
    server_.Post("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    // Takes the request and keeps the answer until the server goes.
    server_.Post("/hold", [this](const httplib::Request&, httplib::Response& res) {
      // The predicate guards against spurious wake-ups and against a release that came before the
      // wait began. The 20 s limit bounds the handler even if no release comes. held is atomic
      // because the test thread polls it without taking holdMutex_.
      std::unique_lock lock(holdMutex_);
      ++held;
      holdRelease_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Order matters: held handlers are released first, then the server is stopped, then its thread
  // is joined. Without the release, a handler sitting in /hold could keep the shutdown waiting for
  // up to 20 s.
  ~LocalServer() {
    {
      std::lock_guard lock(holdMutex_);
      released_ = true;
    }
    holdRelease_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Written on a server thread by the /quelt.php handler without a lock, so read them only after
  // the request that fills them is done.
  std::string lastBody, lastType;
  std::atomic<int> held{0};

 private:
  std::mutex holdMutex_;
  std::condition_variable holdRelease_;
  bool released_ = false;
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
};

class WebTest : public ::testing::Test {
 protected:
  // Runs frames until the request is done or the wall-clock limit passes.
  bool waitFor(const web::RequestPtr& r, double seconds = 10) {
    // The frame step is simulated time, while the limit is wall-clock time, since the network runs
    // in real time. The short sleep yields to the threads doing the transfer. On a time-out this
    // returns false, so callers assert on the result before reading the response.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!r->isDone() && std::chrono::steady_clock::now() < until) {
      world.frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return r->isDone();
  }
  web::Options trusting() const { return web::Options{cert.pemFile().string(), 5.0f}; }

  // The scope refers to the world and makes it current for postForm, so it is declared after it
  // and destroyed before it.
  eng::World world{eng::WorldConfig{"web", 0.02f, 1.0f / 3, 1, false}};
  eng::World::Scope scope{world};
  TestCert cert;
};

TEST(WebForm, EncodesFieldsInOrderAsAUrlEncodedForm) {
  // A space becomes a plus sign, so a literal plus has to be escaped as %2B to stay distinct. The
  // é is escaped byte by byte from its UTF-8 form, C3 A9.
  EXPECT_EQ(web::encodeForm({{"type", "check"}, {"name", "A b&c=d+é"}}),
            "type=check&name=A+b%26c%3Dd%2B%C3%A9");
  EXPECT_EQ(web::encodeForm({}), "");
}

TEST_F(WebTest, AGoodRequestDeliversItsBodyOnTheMainThread) {
  LocalServer server(cert);
  std::thread::id calledOn;
  int calls = 0;
  auto r = web::postForm(
      server.url("/quelt.php"), {{"type", "check"}, {"name", "taken"}},
      [&](const web::Request& req) {
        ++calls;
        calledOn = std::this_thread::get_id();
        EXPECT_TRUE(req.isDone());
      },
      trusting());
  EXPECT_FALSE(r->isDone());  // never before a frame of this world ran
  ASSERT_TRUE(waitFor(r));
  EXPECT_FALSE(r->isError()) << r->errorText();
  EXPECT_EQ(r->status(), 200);
  // The leading space and the newline must survive: the body is delivered untrimmed.
  EXPECT_EQ(r->text(), " exist\n");
  EXPECT_EQ(calls, 1);
  // waitFor runs the frames on this thread, so equal ids show that the callback came from a frame
  // and not from a network thread.
  EXPECT_EQ(calledOn, std::this_thread::get_id());
  EXPECT_EQ(server.lastBody, "type=check&name=taken");
  EXPECT_EQ(server.lastType, "application/x-www-form-urlencoded");
}

// Without a CA file the system's authorities decide; OpenSSL finds them through
// SSL_CERT_FILE, which lets the test stand its own CA in for them.
TEST_F(WebTest, WithoutACaFileTheSystemAuthoritiesAreUsed) {
  LocalServer server(cert);
  const char* old = std::getenv("SSL_CERT_FILE");
  // Copied because setenv may invalidate the pointer that getenv returned; afterwards old only
  // tells whether the variable was set.
  std::string saved = old ? old : "";
  ::setenv("SSL_CERT_FILE", cert.pemFile().c_str(), 1);
  auto r =
      web::postForm(server.url("/quelt.php"), {{"type", "add"}, {"name", "n"}}, {}, web::Options{"", 5.0f});
  bool done = waitFor(r);
  // Restored before the first ASSERT, which would leave the function on failure and let the
  // changed variable leak into later tests. It stays set until the wait has ended, so the running
  // request can still read it.
  if (old)
    ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
  else
    ::unsetenv("SSL_CERT_FILE");
  ASSERT_TRUE(done);
  EXPECT_FALSE(r->isError()) << r->errorText();
  EXPECT_EQ(r->text(), "free");
}

TEST_F(WebTest, AnErrorStatusIsReportedAsAnError) {
  LocalServer server(cert);
  auto r = web::postForm(server.url("/broken"), {{"type", "add"}}, {}, trusting());
  ASSERT_TRUE(waitFor(r));
  EXPECT_TRUE(r->isError());
  EXPECT_EQ(r->status(), 500);
}

TEST_F(WebTest, AServerWithAnUntrustedCertificateIsRefused) {
  LocalServer server(cert);
  TestCert stranger;
  // Two ways to lack trust: the system's authorities do not know the test certificate, and a CA
  // file made for another certificate does not vouch for it. Status 0 means that no HTTP answer
  // was received.
  for (const web::Options& opts : {web::Options{"", 5.0f}, web::Options{stranger.pemFile().string(), 5.0f}}) {
    auto r = web::postForm(server.url("/quelt.php"), {{"type", "check"}, {"name", "x"}}, {}, opts);
    ASSERT_TRUE(waitFor(r));
    EXPECT_TRUE(r->isError());
    EXPECT_EQ(r->errorText(), "certificate not trusted");
    EXPECT_EQ(r->status(), 0);
    EXPECT_TRUE(r->text().empty());
  }
  EXPECT_TRUE(server.lastBody.empty());  // the form never left the client
}

TEST_F(WebTest, AServerThatNeverAnswersTimesOut) {
  SilentServer silent;
  ASSERT_TRUE(silent.listening);
  std::string url = "https://127.0.0.1:" + std::to_string(silent.port) + "/quelt.php";
  auto start = std::chrono::steady_clock::now();
  auto r = web::postForm(url, {{"type", "check"}}, {}, web::Options{cert.pemFile().string(), 0.5f});
  ASSERT_TRUE(waitFor(r, 10));
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(r->isError());
  // The lower bound shows that the client really waited for its 0.5 s limit instead of failing at
  // once; the upper one shows that this limit ended the wait, with slack for a slow machine.
  EXPECT_GE(took, 0.4);
  EXPECT_LT(took, 5.0);
}

TEST_F(WebTest, BadUrlsFailWithoutSendingAnything) {
  // In order: two wrong schemes, no host, port 0, a port above 65535, a port with a letter in it,
  // user info before the host, and an unclosed IPv6 bracket.
  for (const char* url : {"http://127.0.0.1/quelt.php", "ftp://x", "https://", "https://host:0/",
                          "https://host:99999/", "https://host:8a/", "https://user@host/", "https://[::1/"}) {
    auto r = web::postForm(url, {{"type", "check"}}, {}, trusting());
    // The 2 s wait is shorter than the 5 s time-out in trusting(), so a URL that fails only by
    // timing out does not pass.
    ASSERT_TRUE(waitFor(r, 2)) << url;
    EXPECT_TRUE(r->isError()) << url;
  }
}

TEST(WebLifetime, AWorldThatGoesAwayFirstDropsTheResult) {
  SilentServer silent;
  ASSERT_TRUE(silent.listening);
  bool called = false;
  // The handle is held outside the block so that the request can still be inspected after its
  // world is gone. No frame runs in between, so it stays not done.
  web::RequestPtr r;
  {
    eng::World w(eng::WorldConfig{"short", 0.02f, 1.0f / 3, 1, false});
    eng::World::Scope s(w);
    r = web::postForm(
        "https://127.0.0.1:" + std::to_string(silent.port) + "/", {},
        [&](const web::Request&) { called = true; }, web::Options{"", 0.3f});
  }
  EXPECT_FALSE(called);
  EXPECT_FALSE(r->isDone());
}

// A program that closes while a request waits for the service does not wait
// out the request's time-out: its world cuts the connection, in the TLS
// handshake (a port that takes the connection and never speaks) as well as
// while the answer is awaited.
TEST(WebLifetime, AWorldThatGoesAwayCutsItsRunningRequestsAtOnce) {
  TestCert cert;
  LocalServer server(cert);
  SilentServer silent;
  ASSERT_TRUE(silent.listening);
  const std::string handshake = "https://127.0.0.1:" + std::to_string(silent.port) + "/quelt.php";
  for (const std::string& url : {handshake, server.url("/hold")}) {
    SCOPED_TRACE(url);
    bool called = false;
    web::RequestPtr r;
    // An optional lets the test pick the moment of destruction and time it. The scope inside the
    // block below must end before the world it refers to is reset.
    std::optional<eng::World> w(std::in_place, eng::WorldConfig{"closing", 0.02f, 1.0f / 3, 1, false});
    {
      eng::World::Scope s(*w);
      r = web::postForm(
          url, {{"type", "check"}, {"name", "Alice"}}, [&](const web::Request&) { called = true; },
          web::Options{cert.pemFile().string(), 5.0f});
    }
    // Into the waiting phase: the server holds the request, or the handshake has had time to begin.
    const int heldBefore = server.held;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The silent server gives no sign that a handshake has begun, so that case sleeps for a fixed
    // time, while the other can watch the held counter.
    if (url == handshake)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    else
      while (server.held == heldBefore && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto start = std::chrono::steady_clock::now();
    w.reset();
    double closing = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(closing, 1.0) << "the 5 s time-out was waited out";
    EXPECT_FALSE(called);
    EXPECT_FALSE(r->isDone());
  }
  // Only the second URL leads to this server, so one held request is expected over the whole loop.
  EXPECT_EQ(server.held, 1) << "the held request reached the server";
}

}  // namespace
