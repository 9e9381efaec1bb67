// A loopback HTTPS stand-in for the nickname service, with a self-signed
// certificate made for the test run: "check" answers "exist" for a taken name,
// "add" takes the name. It can also answer with an error status, with a body
// of its own choosing, or slowly.
#pragma once

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lobbytest {

class NickService {
 public:
  NickService() {
    makeCert();
    server_ = std::make_unique<httplib::SSLServer>(cert_, key_);
    server_->Post("/quelt.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::chrono::milliseconds wait{0};
      std::string body;
      int status = 200;
      {
        std::lock_guard lock(mutex_);
        const std::string type = req.get_param_value("type");
        const std::string name = req.get_param_value("name");
        requests_.push_back(type + ":" + name);
        wait = delay_;
        status = status_;
        if (type == "add") taken_.insert(name);
        if (body_)
          body = *body_;
        else if (type == "check")
          body = taken_.count(name) ? " exist\r\n" : "free";
      }
      if (wait.count() > 0) std::this_thread::sleep_for(wait);
      res.status = status;
      res.set_content(body, "text/plain");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~NickService() {
    server_->stop();
    thread_.join();
    X509_free(cert_);
    EVP_PKEY_free(key_);
    std::filesystem::remove(pem_);
  }

  // "127.0.0.1:port", the value of the setting "nick.host".
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& caFile() const { return pem_; }

  void take(const std::string& name) {
    std::lock_guard lock(mutex_);
    taken_.insert(name);
  }
  void answerWith(int status, std::optional<std::string> body = std::nullopt) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  void delayAnswers(std::chrono::milliseconds d) {
    std::lock_guard lock(mutex_);
    delay_ = d;
  }
  // The requests so far, as "type:name".
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void makeCert() {
    key_ = EVP_RSA_gen(2048);
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), std::random_device{}() & 0x7fffffff);
    X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(cert_, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"},
                              std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert_, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert_, key_, EVP_sha256());
    pem_ = std::filesystem::temp_directory_path() /
           ("mazerace-nick-ca-" + std::to_string(std::random_device{}()) + ".pem");
    FILE* f = std::fopen(pem_.c_str(), "w");
    PEM_write_X509(f, cert_);
    std::fclose(f);
  }

  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  std::filesystem::path pem_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::set<std::string> taken_;
  std::vector<std::string> requests_;
  int status_ = 200;
  std::optional<std::string> body_;
  std::chrono::milliseconds delay_{0};
};

}  // namespace lobbytest
