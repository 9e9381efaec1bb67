/*
 * Brings clients to the point where a started local player stands in the main scene: one offline
 * client through SetUp, or n networked ones through Room, which waits until every client has a
 * started copy of every player.
 */
#include "tests/world/world_fixture.h"

#include "core/PrefsManager.h"
#include "lobby/CharacterManager.h"
#include "platform/store/prefs.h"

namespace worldtest {

MazeManager* mazeManager() {
  GameManager* g = gameManager();
  return g ? g->MM.get() : nullptr;
}

int stored(const std::string& suffix, int def) {
  return store::SecurePrefs::GetInt(PrefsManager::PrefsKey.get() + suffix, def);
}

Player_Controller* spawnLocal(int hp) {
  character c;
  c.head = 2;
  c.hp = hp;
  c.speed = 1.0f;
  c.view = 4.5f;
  return gamefixture::pressFreeStart(c);
}

void OfflineWorld::SetUp() {
  OfflineMainScene::SetUp();
  // A fatal failure in the base SetUp ends only that call, so it is checked here before going on.
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(enterMainScene());
  me = spawnLocal();
  step();
  ASSERT_NE(me, nullptr);
  ASSERT_TRUE(me->started());
}

void OfflineWorld::moveTo(eng::Vec3 p) {
  me->transform().setPosition(p);
}

Room::Room(int n, bool spawn) : MainSceneRoom(n, kRoomName) {
  if (!met() || !spawn) return;
  h.each([](int) { spawnLocal(); });
  const bool seen = h.runUntil([&] {
    // i is the client and j the player, so a room of 3 needs nine started objects, each client's
    // own included.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (!copy(i, j) || !copy(i, j)->started()) return false;
    return true;
  });
  if (!seen) ADD_FAILURE() << "the player objects did not reach every client";
}

Player_Controller* Room::local(int i) {
  return h.in(i, [] { return gameManager()->PlayerTransform.get(); });
}

}  // namespace worldtest
