/*
 * Pays a stage's reward from a box that follows the player. Setting fixes the amounts and the coin
 * pace, then starts MainLoop, which pays one coin per interval through PayCoin and the exp last.
 * The loop uses oexp and ogold as its remaining work and destroys the box when both are spent.
 */
#include "match/world/Object_StageBox.h"

#include <algorithm>

#include "core/GameManager.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Exp.h"
#include "match/world/Object_Gold.h"

void Object_StageBox::onCreate() {
  if (!AS) AS = getComponent<eng::AudioSource>();
}

void Object_StageBox::Setting(int exp, int gold, eng::Transform& player, int stage) {
  std::string caption = "Maze Clear";
  if (stage != kMazeClearStage) {
    if (AS) AS->play();
    caption = eng::cat(stage, " Stage Clear");
    auto* pc = player.gameObject().getComponent<Player_Controller>();
    bounus20 = pc && pc->StageBounus20;
  }
  if (tk) tk->text = caption;
  oexp = exp;
  ogold = gold;
  // The bonus is cut to whole numbers: 7 gold becomes 8.4 and pays 8.
  if (bounus20) {
    oexp = static_cast<int>(static_cast<float>(exp) * kBonus);
    ogold = static_cast<int>(static_cast<float>(gold) * kBonus);
  }
  oPlayer = &player.gameObject();
  // The pace follows the gold after the bonus, so larger rewards pay faster: 40 coins give 0.2 and
  // an interval of 0.2 s.
  t = static_cast<float>(ogold) * kPacePerGold;
  startRoutine("MainLoop");
}

void Object_StageBox::PayCoin(eng::Transform& player) {
  Object_Gold* coin = nullptr;
  auto& gm = GameManager::GM.get();
  if (gm && gm->Gold2 && gm->Gold2->transform().childCount() > 0) {
    eng::Transform* first = gm->Gold2->transform().child(0);
    coin = first->gameObject().getComponent<Object_Gold>();
    // The coin must leave the pool here, or the next payment would find the same first child while
    // it still flies.
    first->setParent(nullptr, true);
    if (!coin) {
      // Not a coin: it has no business in the pool.
      eng::logWarning(
          eng::cat("stage box: \"", first->gameObject().name(), "\" in the coin pool is no coin"));
      eng::destroy(&first->gameObject());
    }
  }
  // Reached with no coin when the pool was empty or its first child was not a coin.
  if (!coin) {
    if (eng::GameObject* made = eng::instantiate("Map/Gold2", player.position(), eng::Quat{}))
      coin = made->getComponent<Object_Gold>();
  }
  if (coin)
    coin->Set(&player);
  else
    eng::logWarning("stage box: no reward coin (\"Map/Gold2\")");
}

eng::Routine Object_StageBox::MainLoop() {
  while (true) {
    if (!oPlayer) {
      eng::destroy(&gameObject());
      co_return;
    }
    eng::Transform& player = oPlayer->transform();
    const eng::Vec3 p = player.position();
    transform().setPosition({p.x, p.y + kAbove, p.z});
    if (time_ > 0) {
      time_ -= eng::Time::fixedDeltaTime();
    } else if (ogold > 0) {
      PayCoin(player);
      ogold -= 1;
      // The cap keeps the interval at 0.03 s or more. It takes hold above 74 coins: 100 would give
      // 0.5 and a negative wait.
      t = std::min(t, kMaxPace);
      time_ = kInterval - t;
      // With no exp left to give, the box goes with its last coin instead of waiting another
      // interval.
      if (oexp <= 0 && ogold <= 0) {
        eng::destroy(&gameObject());
        co_return;
      }
    } else {
      if (oexp > 0) {
        eng::GameObject* orb = eng::instantiate("Map/Exp2", p, eng::Quat{});
        if (auto* e = orb ? orb->getComponent<Object_Exp>() : nullptr)
          e->setting(oexp);
        else
          eng::logWarning("stage box: no reward orb (\"Map/Exp2\")");
        oexp = 0;
      }
      eng::destroy(&gameObject());
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
