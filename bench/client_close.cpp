// Closing the game window while a nickname request is in flight. The player
// submits a nickname on the login's nickname panel; the nickname service takes
// the connection and never answers; the request's time-out is 3 s (the shipped
// web.timeoutSeconds of 10 s applies per connection phase). The window is then
// closed. Reports close_s: from the frame that asks the window to close to the
// end of the client's run (the world and its requests gone), median of the
// iterations:
//   CloseWaitingForTheRequest   the close as it was before the world cut its
//                               requests: the program could only end once the
//                               request had ended by its time-out
//   CloseCuttingTheRequest      the close now: the world cuts the connection
//   CloseWithoutARequest        the same close with no request (the window,
//                               GL, sound and store teardown alone)
// Run: build/default/bench/bench_client_close (under Xvfb, like the other
// client figures).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/client/client_app.h"
#include "app/client/virtual_display.h"
#include "lobby/NickButton.h"
#include "lobby/ServerManager.h"
#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "tests/support/silent_server.h"
#include "tests/support/test_cert.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Close { WaitingForTheRequest, CuttingTheRequest, WithoutARequest };

void measureClose(benchmark::State& state, Close how) {
  static client::VirtualDisplay display;
  std::string err;
  if (!display.start(1280, 720, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  harness::SilentServer service;
  if (!service.listening) {
    state.SkipWithError("no loopback port");
    return;
  }
  settings::set("nick.host", "127.0.0.1:" + std::to_string(service.port));
  settings::set("web.timeoutSeconds", 3.0f);
  // One certificate to trust, as the shipped settings name one (the system's
  // whole store would take the request a while to load, which no cut shortens).
  static harness::TestCert trusted;
  settings::set("web.caFile", trusted.pemFile().string());

  std::vector<double> closes;
  constexpr long kSubmitAt = 150;  // the main scene has logged in and shows the nickname panel
  for (auto _ : state) {
    client::ClientOptions o;
    o.hidden = true;
    o.frames = 1000000;  // ended by the close
    o.randomSeed = 7;
    std::filesystem::path data = std::filesystem::path(MAZE_BINARY_DIR) / "bench" / "client_close_data";
    std::filesystem::remove_all(data);
    o.dataDir = data.string();
    o.buildScene = [](eng::World& w) {
      store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
      w.loadSceneNow(1);
    };
    Clock::time_point closeAsked{};
    bool submitted = false, inFlight = false;
    o.afterFrame = [&](eng::World& w, long f) {
      NickButton* button = ServerManager::SM && ServerManager::SM->NickName
                               ? ServerManager::SM->NickName->getComponent<NickButton>()
                               : nullptr;
      if (f == kSubmitAt && button && how != Close::WithoutARequest) {
        if (auto* field = ServerManager::SM->NickName->getComponentInChildren<ui::Input>()) {
          field->text = "Closer";
          field->submit();
          submitted = true;
        }
      }
      if (f == kSubmitAt + 1) {
        inFlight = how == Close::WithoutARequest || (submitted && button && button->click);
        closeAsked = Clock::now();
      }
      bool requestOver = !button || !button->click;
      if (f > kSubmitAt && (how != Close::WaitingForTheRequest || requestOver))
        w.device().quitRequested = true;
      if (f > 20 * 60 * 60) w.device().quitRequested = true;  // a safety stop
    };
    client::ClientResult r = client::runClient(o);
    double closeSeconds = std::chrono::duration<double>(Clock::now() - closeAsked).count();
    if (r.exitCode != 0 || !inFlight) {
      state.SkipWithError(r.exitCode != 0 ? r.error.c_str() : "the nickname request was not in flight");
      return;
    }
    state.SetIterationTime(closeSeconds);
    closes.push_back(closeSeconds);
  }
  std::sort(closes.begin(), closes.end());
  if (!closes.empty()) state.counters["close_s"] = closes[closes.size() / 2];
  settings::set("web.timeoutSeconds", 10.0f);
}

void CloseWaitingForTheRequest(benchmark::State& state) {
  measureClose(state, Close::WaitingForTheRequest);
}
BENCHMARK(CloseWaitingForTheRequest)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void CloseCuttingTheRequest(benchmark::State& state) {
  measureClose(state, Close::CuttingTheRequest);
}
BENCHMARK(CloseCuttingTheRequest)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void CloseWithoutARequest(benchmark::State& state) {
  measureClose(state, Close::WithoutARequest);
}
BENCHMARK(CloseWithoutARequest)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
