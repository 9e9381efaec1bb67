#include "tests/skills/skills_fixture.h"

#include "core/SoundManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/NickButton.h"
#include "lobby/ServerManager.h"
#include "platform/ui/ui.h"

namespace skilltest {

std::vector<eng::GameObject*> rowChildren(const eng::GameObject* row) {
  std::vector<eng::GameObject*> out;
  if (!row) return out;
  for (eng::Transform* t : row->transform().children())
    if (!t->gameObject().destroyRequested()) out.push_back(&t->gameObject());
  return out;
}

bool queuedOnAlert2(const std::string& text, float seconds) {
  auto vm = ViewManager::VM.get();
  if (!vm || !vm->AlertText2) return false;
  for (const UI_AlertText::Entry& e : vm->AlertText2->Q)
    if (e.text == text && e.seconds == seconds) return true;
  return false;
}

void OfflineGame::SetUp() {
  OfflineMainScene::SetUp();
  if (HasFatalFailure()) return;
  gamefixture::ensureKeyTemplate();
  ASSERT_NO_FATAL_FAILURE(enterMainScene());
  ASSERT_TRUE(gm->CM);
  // A new player is asked for a nickname first: the popup goes before the
  // race (it would take the touches on the skill buttons), as its close
  // button takes it away, without the click the skill sounds would count.
  ASSERT_TRUE(ServerManager::SM && ServerManager::SM->NickName);
  ServerManager::SM->NickName->getComponent<NickButton>()->dis();
  ASSERT_FALSE(ServerManager::SM->NickName->activeSelf());
}

Player_Controller* OfflineGame::spawn(const character& c) {
  gamefixture::pressFreeStart(c);
  step(2);  // the player starts (and grants), then its buttons start
  return gm->PlayerTransform.get();
}

bool OfflineGame::tap(eng::GameObject& button) {
  eng::GameObject* root = world.find("UI");
  if (!root) return false;
  return ui::touchAt(*root, ui::uiPosition(button));
}

unsigned OfflineGame::skillSounds() const {
  auto sm = SoundManager::SM.get();
  if (!sm) return 0;
  unsigned n = 0;
  for (auto* as : sm->gameObject().getComponents<eng::AudioSource>())
    if (as->clip && sm->SkillButton && *as->clip == *sm->SkillButton) n += as->playCount();
  return n;
}

}  // namespace skilltest
