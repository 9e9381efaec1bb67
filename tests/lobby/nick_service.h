// A loopback HTTPS stand-in for the nickname service, with a self-signed
// certificate made for the test run: "check" answers "exist" for a taken name,
// "add" takes the name. It can also answer with an error status, with a body
// of its own choosing, or slowly.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_cert.h"

namespace lobbytest {

class NickService {
 public:
  NickService() {
    server_ = std::make_unique<httplib::SSLServer>(cert_.cert(), cert_.key());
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
  }

  // "127.0.0.1:port", the value of the setting "nick.host".
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& caFile() const { return cert_.pemFile(); }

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
  harness::TestCert cert_;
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
