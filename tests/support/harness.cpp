#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <thread>

#include "platform/settings/settings.h"
#include "platform/store/prefs.h"

namespace harness {

namespace {
std::filesystem::path makeRoot() {
  const char* tmp = std::getenv("TEST_TMPDIR");
  std::filesystem::path base = tmp && *tmp ? tmp : std::filesystem::temp_directory_path();
  std::string tag = "mazerace-harness-" + std::to_string(::getpid()) + "-";
  for (int n = 0;; ++n) {
    auto p = base / (tag + std::to_string(n));
    std::error_code ec;
    if (std::filesystem::create_directories(p, ec)) return p;
  }
}
}  // namespace

Harness::Harness(Options options) : opt_(std::move(options)), started_(std::chrono::steady_clock::now()) {
  const bool real = !opt_.serverAddress.empty();
  server::ServerConfig sc;
  if (opt_.server) {
    sc = *opt_.server;
  } else {
    sc = server::configFromSettings();
    sc.allowedTemplates = {"*"};
    sc.allowedMethods = {"*"};
  }
  const std::string address = real ? opt_.serverAddress : kServerAddress;
  if (!real) {
    net_ = netproto::SimNetwork::create(opt_.seed);
    net_->setConditions(opt_.link);
    transport_ = net_->listen(kServerAddress);
    server_ = std::make_unique<server::RoomServer>(
        sc, *transport_, [this](const std::string& line) { serverLog_.push_back(line); });
  }
  root_ = makeRoot();
  net::ClientConfig base = net::configFromSettings();
  for (auto& r : base.regions) r.address = address;
  if (base.regions.empty())
    for (const auto& code : sc.regions) base.regions.push_back(net::Region{code, address});
  logs_.resize(opt_.clients);
  frameSeconds_.assign(static_cast<size_t>(opt_.clients), 0);
  for (int i = 0; i < opt_.clients; ++i) {
    eng::WorldConfig wc;
    wc.name = "client" + std::to_string(i);
    wc.randomSeed = static_cast<unsigned>(opt_.seed + 1 + i);
    wc.logToStderr = false;
    auto w = std::make_unique<eng::World>(wc);
    w->setLogSink([this, i](eng::LogLevel level, std::string_view line) {
      logs_[i].emplace_back(line);
      if (opt_.logToStderr || level == eng::LogLevel::Error)
        std::cerr << "[client" << i << "] " << line << "\n";
    });
    auto dir = root_ / ("client" + std::to_string(i));
    std::filesystem::create_directories(dir);
    dirs_.push_back(dir);
    net::ClientConfig cc = base;
    if (net_) cc.network = net_->clientNetwork(wc.name);
    net::configure(*w, cc);
    if (opt_.openStores) store::open(*w, dir);
    worlds_.push_back(std::move(w));
  }
  for (int i = 0; i < opt_.clients; ++i) {
    if (!opt_.setUp) break;
    eng::World::Scope scope(*worlds_[i]);
    opt_.setUp(*worlds_[i], i);
  }
}

Harness::~Harness() {
  for (auto& w : worlds_)
    if (w) store::close(*w);
  worlds_.clear();
  server_.reset();
  transport_.reset();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

net::ConnectSettings Harness::connectSettings(const std::string& region) const {
  net::ConnectSettings s;
  s.host = net::HostType::FixedRegion;
  s.region = region;
  if (server_)
    s.appId = server_->config().appIds.empty() ? "" : server_->config().appIds.front();
  else
    s.appId = settings::get<std::string>("net.appId", "");
  return s;
}

void Harness::step() {
  if (net_) {
    net_->advance(opt_.frameDt);
    server_->update(0);
  }
  for (size_t i = 0; i < worlds_.size(); ++i) {
    if (!worlds_[i]) continue;
    const auto t0 = std::chrono::steady_clock::now();
    worlds_[i]->frame(opt_.frameDt);
    frameSeconds_[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  if (!net_) {
    // The real network runs on the wall clock: no step comes before its time.
    clock_ += opt_.frameDt;
    std::this_thread::sleep_until(started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(clock_)));
  }
}

void Harness::run(double seconds) {
  double end = now() + seconds - 1e-9;
  while (now() < end) step();
}

bool Harness::runUntil(const std::function<bool()>& cond, double timeoutSeconds) {
  double end = now() + timeoutSeconds;
  while (!cond()) {
    if (now() >= end) return false;
    step();
  }
  return true;
}

bool Harness::connectAll(const std::string& region, double timeoutSeconds) {
  auto s = connectSettings(region);
  each([&](int) {
    if (!net::connected() && !net::connecting()) net::connect(s, "1.1");
  });
  return runUntil([&] { return all([] { return net::connected(); }); }, timeoutSeconds);
}

bool Harness::joinAll(const std::string& room, double timeoutSeconds) {
  if (!connectAll("eu", timeoutSeconds)) return false;
  for (int i = 0; i < size(); ++i) {
    if (!worlds_[i] || in(i, [] { return net::inRoom(); })) continue;
    in(i, [&] { net::joinOrCreateRoom(room, net::RoomOptions{}); });
    if (!runUntil([&] { return in(i, [] { return net::inRoom(); }); }, timeoutSeconds)) return false;
  }
  int n = 0;
  for (auto& w : worlds_) n += w ? 1 : 0;
  return runUntil([&] { return all([&] { return static_cast<int>(net::players().size()) == n; }); },
                  timeoutSeconds);
}

void Harness::each(const std::function<void(int)>& f) {
  for (int i = 0; i < size(); ++i)
    if (worlds_[i]) in(i, [&] { f(i); });
}

bool Harness::all(const std::function<bool()>& pred) {
  for (int i = 0; i < size(); ++i)
    if (worlds_[i] && !in(i, pred)) return false;
  return true;
}

void Harness::removeWorld(int i) {
  if (!worlds_.at(i)) return;
  store::close(*worlds_[i]);
  worlds_[i].reset();
}

}  // namespace harness
