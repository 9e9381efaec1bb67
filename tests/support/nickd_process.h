// Runs the real nickname service program (mazerace-nickd) for a test: on a free
// loopback port, with a certificate made for the test, its database in a folder
// of its own, extra settings merged over the shipped ones (through --settings)
// and its log collected line by line. It can be stopped, killed and started
// again on the same database. NickClient asks it as the game does.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/web/web.h"
#include "tests/support/child_process.h"
#include "tests/support/test_cert.h"

namespace harness {

// The folder of the built programs (bin/ of the build tree the test belongs to).
std::filesystem::path programDir();

class NickdProcess {
 public:
  explicit NickdProcess(const std::string& settingsJson = "{}");
  ~NickdProcess();
  NickdProcess(const NickdProcess&) = delete;
  NickdProcess& operator=(const NickdProcess&) = delete;

  // Starts it (again); true once it listens. Each start takes a new free port.
  bool start();
  // SIGTERM (SIGKILL after 5 s); true when it exited by itself with status 0.
  bool stop();
  // kill -9.
  void kill9();
  bool alive() { return child_ && child_->running(); }

  int port() const { return port_; }
  // The setting "nick.host" that reaches it, and the CA file that trusts it.
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& caFile() const { return cert_.pemFile(); }
  const std::filesystem::path& dbFile() const { return db_; }
  const std::filesystem::path& keyFile() { return cert_.keyFile(); }

  // The names in the database file, read with SQLite beside the service.
  std::vector<std::string> storedNames() const;
  // The output of the run so far (of the last start).
  std::vector<std::string> lines() { return child_ ? child_->lines() : std::vector<std::string>{}; }

 private:
  TestCert cert_;
  std::filesystem::path dir_, db_, settingsFile_;
  std::unique_ptr<ChildProcess> child_;
  int port_ = 0;
};

// A client program asking a nickname service: the game's web client in a
// world of its own, whose frames deliver its requests.
class NickClient {
 public:
  explicit NickClient(std::string caFile);
  NickClient(const NickClient&) = delete;
  NickClient& operator=(const NickClient&) = delete;

  web::RequestPtr post(const std::string& host, const std::string& type, const std::string& name);
  // Runs frames until the requests are done (or 20 s have passed).
  bool wait(const std::vector<web::RequestPtr>& requests);
  // Posts and waits: the answer's status and text ("200 free"), or "error: ..." without one.
  std::string ask(const std::string& host, const std::string& type, const std::string& name);
  static std::string answer(const web::RequestPtr& r);

 private:
  std::string caFile_;
  eng::World world_;
};

}  // namespace harness
