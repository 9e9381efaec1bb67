// What the benchmarks of the game share: one headless client in the main scene,
// single-player and logged in, and the largest stages the generator draws.
#pragma once

#include "core/GameManager.h"
#include "lobby/ServerManager.h"
#include "match/maze/MazeManager.h"
#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "scene/scene.h"

namespace benchgame {

// Loads the main scene in the world (current), single-player, with an in-memory
// store, and runs frames of `step` until it is logged in to its one-player room.
inline GameManager* enterMainScene(eng::World& world, float step) {
  store::secure::testing::useKeys("BenchKeyTextAbcd", "0123456789abcdef");
  store::openInMemory(world);
  net::configure(world, net::ClientConfig{});
  scene::registerAll();
  store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
  world.loadSceneNow(1);
  GameManager* gm = world.findIncludingInactive("GameManager")->getComponent<GameManager>();
  for (int i = 0; i < 300 && !(ServerManager::SM && ServerManager::SM->Connected && GameManager::GM); ++i)
    world.frame(step);
  return gm;
}

// The next generation draws no sizes of its own (GenerateStages): every stage
// takes the largest rooms the generator draws for it.
inline void useLargestStages(MazeManager& mm) {
  const auto& hi = MazeManager::kMaxStageRooms;
  int* sizes[8][2] = {{&mm.s1w, &mm.s1h}, {&mm.s2w, &mm.s2h}, {&mm.s3w, &mm.s3h}, {&mm.s4w, &mm.s4h},
                      {&mm.s5w, &mm.s5h}, {&mm.s6w, &mm.s6h}, {&mm.s7w, &mm.s7h}, {&mm.s8w, &mm.s8h}};
  for (size_t k = 0; k < 8; ++k) {
    *sizes[k][0] = hi[k][0];
    *sizes[k][1] = hi[k][1];
  }
}

}  // namespace benchgame
