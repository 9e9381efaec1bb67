// Item_Speed: the speed-up or heal item. Each client draws its copy's kind when
// it starts (9 chances in 12 a speed-up, shown by `blue`, else a heal, shown by
// `red`), so two clients may show one item in different colours: the taker's
// own draw decides. A speed-up gives the taker the timed speed-up icon; a heal
// gives one hit point (none above the maximum) and says so. A lying speed item
// does not turn.
#pragma once

#include "match/world/ItemPickup.h"

class Item_Speed : public ItemPickup {
 public:
  static constexpr float kHealAlertSeconds = 2;

  int type = 1;                    // 1 speed-up, 0 heal
  eng::Ref<eng::GameObject> blue;  // the speed-up look
  eng::Ref<eng::GameObject> red;   // the heal look

  Item_Speed() { spinWhileLying = false; }

  void onStart() override;

 protected:
  void Grant(Player_Controller& pc) override;
};
