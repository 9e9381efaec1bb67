#include "tests/player/player_fixture.h"

#include "match/world/Object_Bomb.h"
#include "match/world/Object_Mushroom.h"
#include "match/world/Object_Trap.h"

namespace playertest {

namespace {

template <class C>
void addThrown(const char* path) {
  if (eng::Templates::find(path)) return;
  eng::Templates::add(path, [](eng::GameObject& root) {
    root.addComponent<eng::SphereCollider>()->radius = 0.2f;
    auto* body = root.addComponent<eng::Rigidbody>();
    body->useGravity = false;
    root.addComponent<C>();
  });
}

}  // namespace

void ensureWorldObjectTemplates() {
  gamefixture::ensureKeyTemplate();
  addThrown<Object_Bomb>("Map/Bomb");
  addThrown<Object_Trap>("Map/Object_Trap");
  addThrown<Object_Mushroom>("Map/Object_Mushroom");
}

void OfflineGame::SetUp() {
  OfflineMainScene::SetUp();
  if (HasFatalFailure()) return;
  ensureWorldObjectTemplates();
  // The player tests run without a race: GameStart is held, so the master's
  // tick generates no maze.
  ASSERT_NO_FATAL_FAILURE(enterMainScene());
  ASSERT_TRUE(gm->CM);
  // Once the menu shows, the roster's selection frame reads the card in it and
  // selects it; after that it changes CurrentChar only when that card changes,
  // so a test's own choice stays.
  for (int i = 0; i < 5; ++i) step();
}

Player_Controller* OfflineGame::spawn(const character& c) {
  gamefixture::pressFreeStart(c);
  step();
  return gm->PlayerTransform.get();
}

}  // namespace playertest
