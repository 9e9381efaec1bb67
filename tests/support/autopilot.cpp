/*
 * Drives the local player through the maze by pushing the on-screen joystick from a frame hook.
 * Calls such as takeKey only queue tasks; update works on the front one each frame and goes
 * through follow, which plans a path on MazeMap and steers from cell centre to cell centre.
 * MazeMap is a grid built from the map code and rebuilt when the code changes, while closed key
 * boxes are passed to its search as a separate test. A task ends through finishTask, which starts
 * the next one's clock, or through fail, which drops the whole queue.
 */
#include "tests/support/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameManager.h"
#include "match/maze/MapCode.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Key.h"
#include "match/world/Object_KeyBox.h"
#include "platform/input/joystick.h"

namespace autopilot {

// Rounds to the nearest whole number, so cell 2 covers about 1.5 to 2.5 and x = 2.6 falls in cell
// 3.
CellPos cellOf(eng::Vec3 p) {
  return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z))};
}

// ---------------- MazeMap ----------------

std::optional<MazeMap> MazeMap::fromMapCode(const std::string& code, int objectCount, std::string* why) {
  auto read = maze::ReadMapCode(code, objectCount, why);
  if (!read || read->stages.empty()) {
    if (why && read) *why = "no stages";
    return std::nullopt;
  }
  MazeMap m;
  int x0 = 0, z0 = 0, maxX = 0, maxZ = 0, minX = 0;
  for (const maze::MapStage& s : read->stages) {
    m.stages_.push_back(Stage{x0, z0, s.rows, s.cols});
    minX = std::min(minX, x0);
    maxX = std::max(maxX, x0 + s.cols);
    maxZ = std::max(maxZ, z0 + s.rows);
    // The next stage starts so that its entrance column meets this exit column, with one empty row
    // between. With 11 rows and 11 columns from (0, 0), the exit is (9, 10), the next origin (8,
    // 12), its entrance (9, 12) and the tunnel cell (9, 11).
    x0 += s.cols - 3;
    z0 += s.rows + 1;
  }
  m.minX_ = minX;
  m.minZ_ = -kStartPadRows;
  m.width_ = maxX - minX;
  m.depth_ = maxZ - m.minZ_;
  m.cells_.assign(static_cast<size_t>(m.width_) * static_cast<size_t>(m.depth_), Cell::Void);

  const Stage& first = m.stages_.front();
  for (int z = -kStartPadRows; z < 0; ++z)
    for (int x = first.x0; x < first.x0 + first.cols; ++x) m.cells_[m.index({x, z})] = Cell::Open;
  for (size_t n = 0; n < read->stages.size(); ++n) {
    const maze::MapStage& s = read->stages[n];
    const Stage& st = m.stages_[n];
    for (int r = 0; r < s.rows; ++r)
      for (int c = 0; c < s.cols; ++c)
        m.cells_[m.index({st.x0 + c, st.z0 + r})] = s.at(r, c) <= maze::kCellWall ? Cell::Wall : Cell::Open;
    // Set after the stage's own cells, so it replaces what the code holds there. A Box cell is
    // walkable to path; whether it is closed comes from the blocked test.
    m.cells_[m.index(st.exit())] = Cell::Box;
    // The tunnel cell in the empty row in front of every later stage's entrance.
    if (n >= 1) m.cells_[m.index({st.x0 + 1, st.z0 - 1})] = Cell::Open;
  }
  return m;
}

bool MazeMap::inside(CellPos c) const {
  return c.x >= minX_ && c.x < minX_ + width_ && c.z >= minZ_ && c.z < minZ_ + depth_;
}

// Row by row from the grid's lowest corner; c must be inside. With minX_ 0, minZ_ -5 and width_
// 11, cell (2, -4) gives 1 * 11 + 2 = 13.
size_t MazeMap::index(CellPos c) const {
  return static_cast<size_t>(c.z - minZ_) * static_cast<size_t>(width_) + static_cast<size_t>(c.x - minX_);
}

MazeMap::Cell MazeMap::at(CellPos c) const {
  return inside(c) ? cells_[index(c)] : Cell::Void;
}

int MazeMap::stageOf(CellPos c) const {
  for (size_t n = 0; n < stages_.size(); ++n)
    if (stages_[n].contains(c)) return static_cast<int>(n);
  return -1;
}

std::vector<CellPos> MazeMap::path(CellPos from, CellPos to,
                                   const std::function<bool(CellPos)>& blocked) const {
  if (!inside(from) || !inside(to) || at(to) == Cell::Void || at(to) == Cell::Wall) return {};
  auto open = [&](CellPos c) {
    const Cell k = at(c);
    if (k == Cell::Void || k == Cell::Wall) return false;
    return c == to || !blocked || !blocked(c);
  };
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  std::vector<size_t> came(cells_.size(), kNone);
  std::deque<CellPos> frontier{from};
  // The start is its own predecessor, which marks it visited and ends the walk back below.
  came[index(from)] = index(from);
  const CellPos steps[4] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
  while (!frontier.empty()) {
    CellPos c = frontier.front();
    frontier.pop_front();
    if (c == to) break;
    for (CellPos d : steps) {
      CellPos n{c.x + d.x, c.z + d.z};
      if (!inside(n) || came[index(n)] != kNone || !open(n)) continue;
      came[index(n)] = index(c);
      frontier.push_back(n);
    }
  }
  if (came[index(to)] == kNone) return {};
  std::vector<CellPos> out;
  for (size_t i = index(to);; i = came[i]) {
    // Undoes index: in a grid 11 wide that starts at (0, -5), 13 gives x = 13 % 11 = 2 and z = 13
    // / 11 - 5 = -4.
    out.push_back({static_cast<int>(i % width_) + minX_, static_cast<int>(i / width_) + minZ_});
    if (i == came[i]) break;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// ---------------- Autopilot ----------------

Autopilot::Autopilot(eng::World& world) : Autopilot(world, Options{}) {}

Autopilot::Autopilot(eng::World& world, Options options) : world_(world), opt_(options) {
  hook_ = world_.addFrameHook([this] { update(); });
}

Autopilot::~Autopilot() {
  // The hook holds this, so it goes before the members do; the scope then makes this world current
  // for the last steer.
  world_.removeFrameHook(hook_);
  eng::World::Scope scope(world_);
  steer({});
}

Autopilot& Autopilot::takeKey(int stage) {
  push({Task::TakeKey, stage, {}});
  return *this;
}
Autopilot& Autopilot::openBox(int stage) {
  push({Task::OpenBox, stage, {}});
  return *this;
}
Autopilot& Autopilot::enterStage(int stage) {
  push({Task::EnterStage, stage, {}});
  return *this;
}
Autopilot& Autopilot::walkTo(eng::Vec3 point) {
  push({Task::WalkTo, 0, point});
  return *this;
}
Autopilot& Autopilot::throughStages(int from) {
  for (int s = std::max(from, 0); s < maze::kMaxMapStages; ++s) {
    takeKey(s).openBox(s);
    if (s + 1 < maze::kMaxMapStages) enterStage(s + 1);
  }
  return *this;
}

Autopilot& Autopilot::reachGoal() {
  push({Task::ReachGoal, -1, {}});
  return *this;
}

void Autopilot::push(const Task& t) {
  // Starts the clock just for a task that goes to the front at once; one queued behind others gets
  // its start in finishTask.
  if (tasks_.empty()) taskStart_ = world_.time();
  tasks_.push_back(t);
}

void Autopilot::clear() {
  tasks_.clear();
  havePath_ = false;
  target_.reset();
  eng::World::Scope scope(world_);
  steer({});
}

std::string Autopilot::status() const {
  if (failed()) return "failed: " + failure_;
  if (tasks_.empty()) return eng::cat("idle after ", done_, " tasks");
  // Indexed by Task::Kind, so the order must match the enum.
  static const char* names[] = {"take a key in stage", "open the key box of stage", "enter stage", "walk to",
                                "reach the goal"};
  const Task& t = tasks_.front();
  std::string s = names[t.kind];
  if (t.kind == Task::WalkTo) s += eng::cat(" ", t.point);
  if (t.kind != Task::WalkTo && t.kind != Task::ReachGoal) s += eng::cat(" ", t.stage + 1);
  if (havePath_) s += eng::cat(" (", path_.size() - std::min(next_, path_.size()), " cells to go)");
  return s;
}

input::Joystick* Autopilot::joystick() {
  if (auto* j = dynamic_cast<input::Joystick*>(stick_.get())) return j;
  for (eng::GameObject* root : world_.roots())
    if (auto* j = root->getComponentInChildren<input::Joystick>(true)) {
      stick_ = j;
      return j;
    }
  return nullptr;
}

// Set every frame: a stick that was hidden meanwhile (the menu after a death)
// has let go of what it held.
void Autopilot::steer(eng::Vec2 axis) {
  if (input::Joystick* j = joystick()) j->setAxis(axis);
}

void Autopilot::fail(const std::string& why) {
  failure_ = why;
  eng::logWarning("autopilot: " + why);
  tasks_.clear();
  havePath_ = false;
  steer({});
}

// Runs at most once per update: each caller returns right after it, so the next task starts on a
// later frame with no path or target left from this one.
void Autopilot::finishTask() {
  tasks_.pop_front();
  ++done_;
  havePath_ = false;
  target_.reset();
  taskStart_ = world_.time();
  steer({});
}

bool Autopilot::refreshMap() {
  auto& gm = GameManager::GM.get();
  if (!gm || !gm->MM) return false;
  const std::string& code = gm->MM->mapcode;
  // A code that did not read leaves map_ empty, so it is tried again on the next call instead of
  // passing as known.
  if (code == mapCode_ && map_) return true;
  mapCode_ = code;
  map_ = MazeMap::fromMapCode(code, static_cast<int>(gm->MM->MapObject.size()));
  havePath_ = false;
  // The maze's key boxes, built with it (they only ever go).
  boxes_.clear();
  if (gm->MM->mh)
    for (eng::Transform* t : gm->MM->mh->transform().children())
      if (auto* box = t->gameObject().getComponent<Object_KeyBox>()) boxes_.push_back(box);
  return map_.has_value();
}

std::vector<CellPos> Autopilot::closedBoxes() const {
  std::vector<CellPos> out;
  // A box that is opened or marked for destruction no longer closes its cell, even while its
  // object is still there.
  for (const eng::Ref<Object_KeyBox>& box : boxes_)
    if (box && !box->clear && !box->gameObject().destroyRequested())
      out.push_back(cellOf(box->transform().position()));
  return out;
}

// One frame of walking toward the goal cell's centre; true once there.
bool Autopilot::follow(eng::Vec3 position, CellPos goal, const std::function<bool(CellPos)>& blocked) {
  const double now = world_.time();
  const CellPos here = cellOf(position);
  // Plans again for a first or changed goal, or when nothing was gained for stuckSeconds. An empty
  // path also waits that long, so with the default of 1.0 a shut-off goal is searched about once a
  // second.
  if (!havePath_ || !(goal_ == goal) || now - lastProgress_ > opt_.stuckSeconds) {
    path_ = map_->path(here, goal, blocked);
    goal_ = goal;
    next_ = 0;
    havePath_ = true;
    lastProgress_ = now;
    bestDistance_ = 1e9f;
    if (path_.empty()) {
      // Nothing to walk on right now (a cell closed by a sliding block or the
      // fence): wait and plan again.
      steer({});
      return false;
    }
  }
  if (path_.empty()) return false;
  // Several waypoints may be passed in one frame. The path starts with the player's own cell, so a
  // player off centre is first led back to it before turning.
  while (next_ < path_.size()) {
    const eng::Vec3 c = centreOf(path_[next_]);
    const float d = std::hypot(c.x - position.x, c.z - position.z);
    if (d > opt_.arriveDistance) break;
    ++next_;
    bestDistance_ = 1e9f;
    lastProgress_ = now;
  }
  if (next_ >= path_.size()) {
    steer({});
    return true;
  }
  const eng::Vec3 c = centreOf(path_[next_]);
  const eng::Vec2 d{c.x - position.x, c.z - position.z};
  const float len = d.length();
  // A gain must be over 0.02 to count, so trembling against an obstacle does not pass for
  // progress: from a best of 0.80, 0.79 changes nothing and 0.77 does.
  if (len < bestDistance_ - 0.02f) {
    bestDistance_ = len;
    lastProgress_ = now;
  }
  steer(d.normalized());
  return false;
}

void Autopilot::update() {
  if (tasks_.empty()) return;
  auto& gm = GameManager::GM.get();
  Player_Controller* player = gm ? gm->PlayerTransform.get() : nullptr;
  if (!player || !player->Alive || !refreshMap()) {
    steer({});
    // The clock restarts while the player is gone or dead or the map is not ready, so that wait
    // never counts towards taskTimeout.
    taskStart_ = world_.time();
    return;
  }
  if (!joystick()) {
    fail("the scene has no on-screen joystick to steer with");
    return;
  }
  if (world_.time() - taskStart_ > opt_.taskTimeout) {
    fail(status() + ": timed out");
    return;
  }
  // A copy, because finishTask pops the front.
  const Task task = tasks_.front();
  const auto& stages = map_->stages();
  if (task.kind != Task::WalkTo && task.kind != Task::ReachGoal &&
      (task.stage < 0 || task.stage >= static_cast<int>(stages.size()))) {
    fail(eng::cat("the maze has no stage ", task.stage + 1));
    return;
  }
  const eng::Vec3 pos = player->transform().position();
  // The closed boxes, looked up once a frame (paths ask about every cell they visit).
  const std::vector<CellPos> boxes = closedBoxes();
  auto boxStands = [&boxes](CellPos c) { return std::find(boxes.begin(), boxes.end(), c) != boxes.end(); };
  const std::function<bool(CellPos)> closedBox = boxStands;

  switch (task.kind) {
    case Task::TakeKey: {
      if (gm->Key || !boxStands(stages[task.stage].exit())) return finishTask();
      auto* key = target_ ? target_->getComponent<Object_Key>() : nullptr;
      if (!key || key->getKey) {
        // The nearest key lying in the stage, by path length.
        target_.reset();
        size_t best = std::numeric_limits<size_t>::max();
        for (eng::GameObject* o : world_.findAllWithTag("Object_Key")) {
          auto* k = o->getComponent<Object_Key>();
          const CellPos c = cellOf(o->transform().position());
          if (!k || k->getKey || o->destroyRequested() || map_->stageOf(c) != task.stage) continue;
          // The length counts both ends, so a key underfoot gives 1 and 0 means out of reach; on a
          // tie the first one found stays.
          const size_t len = map_->path(cellOf(pos), c, closedBox).size();
          if (len > 0 && len < best) {
            best = len;
            target_ = o;
          }
        }
        havePath_ = false;
        if (!target_) {
          steer({});  // none yet: the key box drops a spare one in time
          return;
        }
      }
      const eng::Vec3 at = target_->transform().position();
      // The key may lie to one side of its cell's centre, so the last stretch aims at its exact
      // position.
      if (follow(pos, cellOf(at), closedBox)) steer(eng::Vec2{at.x - pos.x, at.z - pos.z}.normalized());
      return;
    }
    case Task::OpenBox: {
      const CellPos exit = stages[task.stage].exit();
      if (!boxStands(exit)) return finishTask();
      // The box's own cell is closed to the path, so the walk ends one cell short; the push toward
      // +z then goes on until the box no longer stands, which ends the task above.
      if (follow(pos, stages[task.stage].beforeExit(), closedBox)) steer({0, 1});  // into the box
      return;
    }
    case Task::EnterStage: {
      if (follow(pos, stages[task.stage].entrance(), closedBox)) return finishTask();
      return;
    }
    case Task::WalkTo: {
      const float d = std::hypot(task.point.x - pos.x, task.point.z - pos.z);
      if (d <= opt_.arriveDistance) return finishTask();
      if (follow(pos, cellOf(task.point), closedBox))
        steer(eng::Vec2{task.point.x - pos.x, task.point.z - pos.z}.normalized());
      return;
    }
    case Task::ReachGoal: {
      if (gm->MazeGoal) return finishTask();
      eng::Transform* goal = gm->MM->EndZone ? gm->MM->EndZone->transform().find("Goal") : nullptr;
      if (!goal) {
        fail("the maze has no goal");
        return;
      }
      // The end zone lies behind the last exit, off the maze's cells: once on the
      // exit cell the player walks straight onto the goal.
      const CellPos exit = stages.back().exit();
      const eng::Vec3 at = goal->position();
      // Short of the exit row or off its column, walk the maze; past the exit there are no cells
      // and follow would find no path. With the exit at (9, 10), a player at (9, 9) follows and
      // one at (9, 11) steers straight.
      if (cellOf(pos).z < exit.z || std::abs(cellOf(pos).x - exit.x) > 0) {
        if (!follow(pos, exit, closedBox)) return;
      }
      steer(eng::Vec2{at.x - pos.x, at.z - pos.z}.normalized());
      return;
    }
  }
}

}  // namespace autopilot
