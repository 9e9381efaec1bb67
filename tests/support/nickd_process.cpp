#include "tests/support/nickd_process.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>
#include <utility>

namespace harness {

std::filesystem::path programDir() {
#ifdef MAZE_BINARY_DIR
  return std::filesystem::path(MAZE_BINARY_DIR) / "bin";
#else
  return ".";
#endif
}

NickdProcess::NickdProcess(const std::string& settingsJson) {
  dir_ = std::filesystem::temp_directory_path() /
         ("mazerace-nickd-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir_);
  db_ = dir_ / "names.db";
  settingsFile_ = dir_ / "settings.json";
  std::ofstream(settingsFile_) << settingsJson;
  start();
}

NickdProcess::~NickdProcess() {
  stop();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

bool NickdProcess::start() {
  stop();
  port_ = 0;
  child_ = std::make_unique<ChildProcess>();
  if (!child_->start({(programDir() / "mazerace-nickd").string(), "--settings", settingsFile_.string(),
                      "--port", "0", "--db", db_.string(), "--cert", cert_.pemFile().string(), "--key",
                      cert_.keyFile().string()}))
    return false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until && child_->running()) {
    int p = 0;
    if (std::sscanf(child_->line("listening on port").c_str(), "listening on port %d", &p) == 1) {
      port_ = p;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool NickdProcess::stop() {
  if (!child_) return false;
  if (child_->running()) {
    child_->signal(SIGTERM);
    if (!child_->waitExit(5)) child_->kill();
  }
  child_->finishReading();
  return child_->exitCode() == 0;
}

void NickdProcess::kill9() {
  if (child_) {
    child_->kill();
    child_->finishReading();
  }
}

std::vector<std::string> NickdProcess::storedNames() const {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM nicknames ORDER BY name", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

NickClient::NickClient(std::string caFile)
    : caFile_(std::move(caFile)), world_(eng::WorldConfig{"nickname client", 0.02f, 1.0f / 3, 1, false}) {}

web::RequestPtr NickClient::post(const std::string& host, const std::string& type, const std::string& name) {
  eng::World::Scope s(world_);
  return web::postForm("https://" + host + "/quelt.php", {{"type", type}, {"name", name}}, {},
                       web::Options{caFile_, 10.0f});
}

bool NickClient::wait(const std::vector<web::RequestPtr>& requests) {
  eng::World::Scope s(world_);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto allDone = [&] {
    for (auto& r : requests)
      if (!r->isDone()) return false;
    return true;
  };
  while (!allDone() && std::chrono::steady_clock::now() < until) {
    world_.frame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return allDone();
}

std::string NickClient::ask(const std::string& host, const std::string& type, const std::string& name) {
  auto r = post(host, type, name);
  return wait({r}) ? answer(r) : "no answer";
}

std::string NickClient::answer(const web::RequestPtr& r) {
  return r->status() ? std::to_string(r->status()) + " " + r->text() : "error: " + r->errorText();
}

}  // namespace harness
