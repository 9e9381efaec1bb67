#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/web/web.h"

namespace {

// A self-signed certificate for 127.0.0.1 and localhost, made for one test run.
struct TestCert {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::filesystem::path pemFile;

  TestCert() {
    key = EVP_RSA_gen(2048);
    cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), std::random_device{}() & 0x7fffffff);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"},
                              std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    pemFile = std::filesystem::temp_directory_path() /
              ("mazerace-ca-" + std::to_string(std::random_device{}()) + ".pem");
    FILE* f = std::fopen(pemFile.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
  ~TestCert() {
    X509_free(cert);
    EVP_PKEY_free(key);
    std::filesystem::remove(pemFile);
  }
};

// A loopback HTTPS server standing in for the nickname service.
class LocalServer {
 public:
  explicit LocalServer(TestCert& c) : server_(c.cert, c.key) {
    server_.Post("/quelt.php", [this](const httplib::Request& req, httplib::Response& res) {
      lastBody = req.body;
      lastType = req.get_header_value("Content-Type");
      res.set_content(req.get_param_value("name") == "taken" ? " exist\n" : "free", "text/plain");
    });
    server_.Post("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string lastBody, lastType;

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
};

// A loopback port that accepts connections (the kernel completes them) but
// never speaks.
struct SilentServer {
  SilentServer() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 4) == 0;
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~SilentServer() {
    if (fd >= 0) ::close(fd);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int fd = -1;
  int port = 0;
  bool listening = false;
};

class WebTest : public ::testing::Test {
 protected:
  // Runs frames until the request is done or the wall-clock limit passes.
  bool waitFor(const web::RequestPtr& r, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!r->isDone() && std::chrono::steady_clock::now() < until) {
      world.frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return r->isDone();
  }
  web::Options trusting() const { return web::Options{cert.pemFile.string(), 5.0f}; }

  eng::World world{eng::WorldConfig{"web", 0.02f, 1.0f / 3, 1, false}};
  eng::World::Scope scope{world};
  TestCert cert;
};

TEST(WebForm, EncodesFieldsInOrderAsAUrlEncodedForm) {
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
  EXPECT_EQ(r->text(), " exist\n");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calledOn, std::this_thread::get_id());
  EXPECT_EQ(server.lastBody, "type=check&name=taken");
  EXPECT_EQ(server.lastType, "application/x-www-form-urlencoded");
}

// Without a CA file the system's authorities decide; OpenSSL finds them through
// SSL_CERT_FILE, which lets the test stand its own CA in for them.
TEST_F(WebTest, WithoutACaFileTheSystemAuthoritiesAreUsed) {
  LocalServer server(cert);
  const char* old = std::getenv("SSL_CERT_FILE");
  std::string saved = old ? old : "";
  ::setenv("SSL_CERT_FILE", cert.pemFile.c_str(), 1);
  auto r =
      web::postForm(server.url("/quelt.php"), {{"type", "add"}, {"name", "n"}}, {}, web::Options{"", 5.0f});
  bool done = waitFor(r);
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
  for (const web::Options& opts : {web::Options{"", 5.0f}, web::Options{stranger.pemFile.string(), 5.0f}}) {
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
  auto r = web::postForm(url, {{"type", "check"}}, {}, web::Options{cert.pemFile.string(), 0.5f});
  ASSERT_TRUE(waitFor(r, 10));
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(r->isError());
  EXPECT_GE(took, 0.4);
  EXPECT_LT(took, 5.0);
}

TEST_F(WebTest, BadUrlsFailWithoutSendingAnything) {
  for (const char* url : {"http://127.0.0.1/quelt.php", "ftp://x", "https://", "https://host:0/",
                          "https://host:99999/", "https://host:8a/", "https://user@host/", "https://[::1/"}) {
    auto r = web::postForm(url, {{"type", "check"}}, {}, trusting());
    ASSERT_TRUE(waitFor(r, 2)) << url;
    EXPECT_TRUE(r->isError()) << url;
  }
}

TEST(WebLifetime, AWorldThatGoesAwayFirstDropsTheResult) {
  SilentServer silent;
  ASSERT_TRUE(silent.listening);
  bool called = false;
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

}  // namespace
