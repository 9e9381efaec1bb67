// The game client without a window: boots the scenes and runs them on a
// simulated clock, printing the log. Used by the play command until the
// windowed client exists, and by tests and tools.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/engine/engine.h"
#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "scene/scene.h"

int main(int argc, char** argv) {
  std::string settingsError;
  if (!settings::init(argc, argv, &settingsError))
    std::cerr << "mazerace-headless: " << settingsError << "\n";
  float seconds = 10.0f;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::strtof(argv[++i], nullptr);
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
  world.runFor(seconds);
  std::cout << "mazerace-headless: ran " << world.frameCount() << " frames\n";
  return 0;
}
