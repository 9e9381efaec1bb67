// The autopilot: test and tool driver that plays the local player of a world
// through the on-screen joystick, the way a person would.
//
// It reads the maze the world has built (the map code held by the maze
// manager), plans 4-way paths over its cells with the start pad in front of the
// first entrance and the tunnel cells between stages, and every frame pushes
// the scene's joystick toward the next cell. It knows nothing the player could
// not see: it finds keys and key boxes by their components in the scene and
// waits for blocked cells (sliding blocks, a closed box, the start fence) to
// clear. Tasks run one after the other:
//
//   autopilot::Autopilot ap(world);
//   ap.takeKey(0).openBox(0).enterStage(1);
//   harness.runUntil([&] { return ap.idle(); }, 120);
//
// Nothing of the game links this; it lives with the test support and the
// headless tool.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace input {
class Joystick;
}
class Object_KeyBox;

namespace autopilot {

struct CellPos {
  int x = 0, z = 0;
  bool operator==(const CellPos&) const = default;
};
// The cell a world position stands in (cell centres are at whole numbers).
CellPos cellOf(eng::Vec3 p);
inline eng::Vec3 centreOf(CellPos c) {
  return {static_cast<float>(c.x), 0, static_cast<float>(c.z)};
}

// The walkable cells of a maze in world cells, built from its map code.
class MazeMap {
 public:
  enum class Cell : unsigned char { Void, Wall, Open, Box };
  struct Stage {
    int x0 = 0, z0 = 0, rows = 0, cols = 0;
    CellPos entrance() const { return {x0 + 1, z0}; }
    CellPos exit() const { return {x0 + cols - 2, z0 + rows - 1}; }  // where the key box stands
    CellPos beforeExit() const { return {x0 + cols - 2, z0 + rows - 2}; }
    bool contains(CellPos c) const { return c.x >= x0 && c.x < x0 + cols && c.z >= z0 && c.z < z0 + rows; }
  };
  // Rows of open cells in front of the first entrance, where players spawn.
  static constexpr int kStartPadRows = 5;

  // Null for a code that does not read (objectCount: the maze's MapObject count).
  static std::optional<MazeMap> fromMapCode(const std::string& code, int objectCount,
                                            std::string* why = nullptr);

  Cell at(CellPos c) const;
  const std::vector<Stage>& stages() const { return stages_; }
  // The stage whose rectangle holds the cell; -1 for none (start pad, tunnels).
  int stageOf(CellPos c) const;
  // A shortest 4-way path from `from` to `to`, both included; empty when none.
  // Walls and void are never entered; `blocked` may close more cells (a closed
  // key box), but not the goal itself.
  std::vector<CellPos> path(CellPos from, CellPos to, const std::function<bool(CellPos)>& blocked = {}) const;

 private:
  int minX_ = 0, minZ_ = 0, width_ = 0, depth_ = 0;
  std::vector<Cell> cells_;
  std::vector<Stage> stages_;
  size_t index(CellPos c) const;
  bool inside(CellPos c) const;
};

class Autopilot {
 public:
  struct Options {
    float arriveDistance = 0.18f;  // a waypoint counts as reached this close to its centre
    float taskTimeout = 240;       // seconds of world time one task may take
    float stuckSeconds = 1.0f;     // no progress for this long: plan again
  };

  explicit Autopilot(eng::World& world);
  Autopilot(eng::World& world, Options options);
  ~Autopilot();
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Walk to the nearest key lying in stage n (0 = the first) and take it; done
  // when the local player holds a key, or at once when stage n's box is open.
  Autopilot& takeKey(int stage);
  // Walk into stage n's key box; done when it opened.
  Autopilot& openBox(int stage);
  // Walk through the tunnel onto stage n's entrance cell.
  Autopilot& enterStage(int stage);
  // Walk to a point (on a planned path to its cell).
  Autopilot& walkTo(eng::Vec3 point);
  // Through the last stage's exit (its box must be open) onto the goal of the
  // end zone behind it; done when the local player has finished the race.
  Autopilot& reachGoal();
  // The whole race from stage n on: every key, box and tunnel through the last
  // stage's box (not the goal).
  Autopilot& throughStages(int from);
  // Drops every task and lets go of the stick.
  void clear();

  bool idle() const { return tasks_.empty(); }
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  int tasksDone() const { return done_; }
  // What the autopilot is doing, for logs.
  std::string status() const;

 private:
  struct Task {
    enum Kind { TakeKey, OpenBox, EnterStage, WalkTo, ReachGoal } kind;
    int stage = 0;
    eng::Vec3 point{};
  };

  void push(const Task& t);
  void update();
  void finishTask();
  void fail(const std::string& why);
  void steer(eng::Vec2 axis);
  bool refreshMap();
  input::Joystick* joystick();
  // The cells of the key boxes that stand closed.
  std::vector<CellPos> closedBoxes() const;
  bool follow(eng::Vec3 position, CellPos goal, const std::function<bool(CellPos)>& blocked);

  eng::World& world_;
  Options opt_;
  int hook_ = 0;
  std::deque<Task> tasks_;
  int done_ = 0;
  std::string failure_;
  std::string mapCode_;
  std::optional<MazeMap> map_;
  std::vector<eng::Ref<Object_KeyBox>> boxes_;  // the key boxes of the map's maze
  eng::Ref<eng::Component> stick_;
  eng::Ref<eng::GameObject> target_;  // the key or box being walked to
  std::vector<CellPos> path_;
  size_t next_ = 0;
  CellPos goal_{};
  bool havePath_ = false;
  double taskStart_ = 0;
  double lastProgress_ = 0;
  float bestDistance_ = 1e9f;
};

}  // namespace autopilot
