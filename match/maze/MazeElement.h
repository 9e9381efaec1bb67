// MazeElement: the room object that carries the map code to every client. The
// master network-instantiates it with the code as its one spawn-data item; on
// every client (late joiners too, from the room's cache) it starts the race and
// hands the code to the maze manager, then parks itself under the game manager's
// object, where the master's next ClearMaze removes it.
//
// The code is outside input: it is taken only from a room-owned element (only
// the master makes room objects) and is checked whole before the race flags or
// the standing maze are touched. A bad code is logged and ignored.
//
// The master makes one element a race, after the last one's end wait; a master
// that sends them faster resets every client's race and builds a maze each
// time. So a client builds at most one maze per kMinBuildGap seconds, and only
// from the newest element it has: an older one still waiting gives way.
#pragma once

#include "platform/engine/engine.h"

class MazeManager;
namespace net {
class NetworkView;
}

class MazeElement : public eng::Component {
 public:
  static constexpr double kMinBuildGap = 1.0;

  eng::Ref<MazeManager> MM;
  eng::Ref<net::NetworkView> pv;

  void onStart() override;
  // Builds the maze once the code is complete (ends with "#"); else looks again in 1 s.
  void TryLoadMapCode();
  // Becomes a child of the scene object "GameManager" when it has no parent.
  void AttachToGameManager();

  ENG_METHODS(MazeElement, ENG_METHOD(TryLoadMapCode), ENG_METHOD(AttachToGameManager))
};
