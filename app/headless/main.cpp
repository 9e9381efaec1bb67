// The game client without a window: boots the scenes and runs them, printing
// the log. Used by the play command until the windowed client exists, and by
// tests and tools.
//
//   mazerace-headless [--settings <file>] [--data-dir <dir>] [--seconds <s>]
//                     [--script "<steps>" | --script-file <file>] [--step-timeout <s>]
//                     [--realtime] [--speed <x>] [--watch]
//
// Without a script it runs --seconds of game time (default 10). With one it
// runs until the script ends (see app/headless/script.h) and exits with 1 when
// a step failed. --realtime paces the frames to the wall clock (needed against
// a real room server), --speed runs that many game seconds per wall second.
// --watch prints the race as this client shows it: alerts, gate passes,
// finishes and the rank board (app/headless/watch.h).
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/headless/script.h"
#include "app/headless/watch.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "scene/scene.h"

namespace {
constexpr const char* kUsage =
    "usage: mazerace-headless [--settings <file>] [--data-dir <dir>] [--seconds <s>]\n"
    "                         [--script \"<steps>\" | --script-file <file>] [--step-timeout <s>]\n"
    "                         [--realtime] [--speed <x>] [--watch]\n";
int usage() {
  std::cerr << kUsage;
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
  std::string settingsError;
  if (!settings::init(argc, argv, &settingsError))
    std::cerr << "mazerace-headless: " << settingsError << "\n";
  float seconds = 10.0f, stepTimeout = 60.0f, speed = 1.0f;
  bool realtime = false, scripted = false, watch = false;
  std::string scriptText;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (std::strcmp(argv[i], "--seconds") == 0 && more) {
      seconds = std::strtof(argv[++i], nullptr);
    } else if (std::strcmp(argv[i], "--script") == 0 && more) {
      scriptText = argv[++i];
      scripted = true;
    } else if (std::strcmp(argv[i], "--script-file") == 0 && more) {
      std::ifstream in(argv[++i]);
      if (!in) {
        std::cerr << "mazerace-headless: cannot read the script file " << argv[i] << "\n";
        return 2;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      scriptText = ss.str();
      scripted = true;
    } else if (std::strcmp(argv[i], "--step-timeout") == 0 && more) {
      stepTimeout = std::strtof(argv[++i], nullptr);
    } else if (std::strcmp(argv[i], "--speed") == 0 && more) {
      speed = std::strtof(argv[++i], nullptr);
      if (!(speed > 0)) return usage();
    } else if (std::strcmp(argv[i], "--realtime") == 0) {
      realtime = true;
    } else if (std::strcmp(argv[i], "--watch") == 0) {
      watch = true;
    } else {
      return usage();
    }
  }
  std::vector<headless::Step> steps;
  std::string why;
  if (scripted && !headless::ParseScript(scriptText, steps, &why)) {
    std::cerr << "mazerace-headless: " << why << "\n";
    return 2;
  }

  scene::registerAll();
  eng::World world(eng::WorldConfig{"headless"});
  eng::World::Scope scope(world);
  store::open(world, store::dataDir());
  if (!eng::Scenes::has(0)) {
    std::cout << "mazerace-headless: no scenes are built into this program yet\n";
    return 0;
  }
  world.loadSceneNow(0);
  std::unique_ptr<headless::ScriptRunner> script;
  if (scripted) script = std::make_unique<headless::ScriptRunner>(world, std::move(steps), stepTimeout);
  std::unique_ptr<headless::Watcher> watcher;
  if (watch) watcher = std::make_unique<headless::Watcher>(world);

  const float dt = 1.0f / 60.0f;
  const auto wallStart = std::chrono::steady_clock::now();
  double played = 0;
  while (!world.device().quitRequested) {
    if (script ? script->finished() : played >= seconds - 1e-6) break;
    world.frame(dt);
    played += dt;
    if (script) script->update();
    if (watcher) watcher->update();
    if (realtime) std::this_thread::sleep_until(wallStart + std::chrono::duration<double>(played / speed));
  }
  std::cout << "mazerace-headless: ran " << world.frameCount() << " frames\n";
  const bool failed = script && script->failed();
  if (failed && script->timedOut() && !realtime) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::cout << std::fixed << std::setprecision(2) << "mazerace-headless: the game clock ran " << played
              << " s in " << wall << " s of wall time, and the network runs on the wall clock: against a room"
              << " server add --realtime\n";
  }
  script.reset();  // the autopilot lets go of the world before the world goes
  return failed ? 1 : 0;
}
