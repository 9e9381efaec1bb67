// The maze builder and the maze reset: every client's half of MazeManager.
#include "match/maze/MazeManager.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_KeyBox.h"
#include "match/world/Object_RollerBox.h"
#include "match/world/Object_Tunnel.h"
#include "platform/net/net.h"

namespace {

// The else-if chain in Reset leaves Block_Water to its last else, so a tag added here without its
// own branch there would send its blocks to the water pool.
bool isPoolTag(const std::string& tag) {
  return tag == "Block_Normal" || tag == "Block_Normal2" || tag == "Block_Normal3" ||
         tag == "Block_Normal4" || tag == "Block_Sand" || tag == "Block_Ice" || tag == "Block_Water";
}

// A network object this client may remove from the room; anything else goes locally.
void removeObject(eng::GameObject& obj) {
  auto* view = obj.getComponent<net::NetworkView>();
  if (view && view->isMine())
    net::destroy(&obj);
  else
    eng::destroy(&obj);
}

}  // namespace

void MazeManager::onStart() {
  findReferences();
  CheckObjectCounts();
}

// Parses without changing the manager, so a caller can refuse a code while the standing maze is
// whole. The size of MapObject goes along because a cell code of 0 or more is an index into that
// table.
std::optional<maze::MapCode> MazeManager::CheckMapCode(const std::string& code) const {
  std::string why;
  auto parsed = maze::ReadMapCode(code, static_cast<int>(MapObject.size()), &why);
  if (!parsed)
    eng::logDropped("maze: map code refused",
                    eng::cat("maze: map code refused (", why, "); the standing maze stays"));
  return parsed;
}

bool MazeManager::Recive(const std::string& code) {
  // The code comes from another client: it is checked whole before anything of
  // the standing maze is reset.
  auto parsed = CheckMapCode(code);
  if (!parsed) return false;
  // Reset is what makes EndZone, so finding one here means an earlier maze was set up and this is
  // a restart. The test has to come before the Reset below, which would make it true on the first
  // maze too.
  if (EndZone) {
    auto& vm = ViewManager::VM.get();
    auto& lm = LangManager::LM.get();
    if (vm && lm && vm->AlertText) vm->AlertText->addText(lm->getLang("Restart"), 3);
  }
  // Reset has to run before the build: it empties the maze holder, returns blocks to the pools the
  // build draws from and makes the EndZone that the build moves to the last exit.
  Reset();
  mapcode = code;
  buildMaze(*parsed);
  return true;
}

// Unlike Recive, this neither resets nor changes mapcode, so anything still under the maze holder
// stays there beside the newly built objects.
void MazeManager::BuildMaze() {
  auto parsed = CheckMapCode(mapcode);
  if (parsed) buildMaze(*parsed);
}

// Lays all stages in one pass, carrying the origin (x0, z0) from stage to stage. Walls and tunnels
// go under the stage's own holder; scattered objects, rollers, key boxes and floors go directly
// under mh. Both kinds are found by Reset through the children of mh.
void MazeManager::buildMaze(const maze::MapCode& code) {
  GameReady();
  findReferences();
  if (!mh) {
    eng::logError("maze: no maze holder, nothing built");
    return;
  }
  eng::World& world = eng::World::current();
  const eng::Template* tunnel = eng::loadTemplate("Map/Tunnel");
  const eng::Template* keyBox = eng::loadTemplate("Map/KeyBox");
  Holder.assign(code.stages.size(), nullptr);
  int x0 = 0, z0 = 0;
  for (size_t n = 0; n < code.stages.size(); ++n) {
    const maze::MapStage& stage = code.stages[n];
    const int stageNumber = static_cast<int>(n) + 1;
    eng::GameObject* holder = world.createObject(eng::cat("Map", n), &mh->transform());
    Holder[n] = holder;
    // A holder standing at the world origin unturned and unscaled (as the maze
    // holder does) takes its blocks without recomputing their world placement.
    const eng::Transform& ht = holder->transform();
    plainHolder_ =
        ht.position() == eng::Vec3{} && ht.rotation() == eng::Quat{} && ht.lossyScale() == eng::Vec3::one()
            ? holder
            : nullptr;

    for (int r = 0; r < stage.rows; ++r) {
      for (int c = 0; c < stage.cols; ++c) {
        const int cell = stage.at(r, c);
        // Codes of 0 and up are scattered objects, codes from kCellWall down are walls of some
        // kind. A negative code above kCellWall matches neither branch and places nothing.
        if (cell >= 0) {
          const eng::Template* t =
              static_cast<size_t>(cell) < MapObject.size() ? MapObject[static_cast<size_t>(cell)] : nullptr;
          if (t)
            world.instantiate(t, {static_cast<float>(x0 + c), 0, static_cast<float>(z0 + r)}, eng::Quat{},
                              &mh->transform());
        } else if (cell <= maze::kCellWall) {
          PlaceWallBlock(stage, r, c, *holder, x0, z0, stageNumber);
        }
      }
    }

    // The first stage has no tunnel before it. For n = 1 to 7 the tunnel in front of stage n + 1
    // carries gate number n, and its gate point is stored at index n - 1.
    if (n >= 1) {
      if (eng::GameObject* t = world.instantiate(tunnel, &holder->transform())) {
        t->transform().setLocalPosition({x0 + 0.5f, -1, z0 - 1.0f});
        if (auto* ot = t->getComponentInChildren<Object_Tunnel>(true)) ot->stage = static_cast<int>(n);
      }
      if (n - 1 < GatePoint.size()) GatePoint[n - 1] = {x0 + 1.0f, 1, z0 - 1.0f};
    }

    // Comes after the stage's walls and tunnel are in place under the holder, when PlaceWallBlock
    // has already marked each block static or not.
    eng::staticBatch(*holder);

    const eng::Vec3 exit{static_cast<float>(x0 + stage.cols - 2), 0, static_cast<float>(z0 + stage.rows - 1)};
    if (eng::GameObject* box = world.instantiate(keyBox, &mh->transform())) {
      box->transform().setLocalPosition(exit);
      if (auto* kb = box->getComponent<Object_KeyBox>()) kb->Setting(static_cast<int>(n));
      // Overwritten by each stage, so after the loop it holds the last key box. The EndZone
      // placement below relies on this stage's value having just been written.
      EndVector = box->transform().position();
    }
    if (n + 1 == code.stages.size() && EndZone)
      EndZone->transform().setPosition({EndVector.x - 1.5f, -2.85f, EndVector.z + 3.5f});

    if (eng::GameObject* floor = world.instantiate(Land, &mh->transform())) {
      if (auto* mr = floor->getComponent<eng::MeshRenderer>()) {
        if (const eng::Material* m = eng::Materials::find(eng::cat("Material/Land ", stageNumber)))
          mr->material = m;
        else
          eng::logError(eng::cat("maze: no material \"Material/Land ", stageNumber, "\""));
        mr->textureScale = {static_cast<float>(stage.cols), static_cast<float>(stage.rows)};
      }
      floor->transform().setLocalScale(
          {static_cast<float>(stage.cols), 0.1f, static_cast<float>(stage.rows)});
      // Centred under the cells x0 .. x0 + cols - 1 and z0 .. z0 + rows - 1.
      floor->transform().setLocalPosition(
          {x0 + stage.cols / 2.0f - 0.5f, -0.5f, z0 + stage.rows / 2.0f - 0.5f});
    }

    // The step lines up this exit with the next entrance. With 13 columns and 15 rows at origin
    // (0, 0), the exit is at x 11, z 14; the next origin is (10, 16), so its entrance, column 1,
    // is at x 11, z 16. The free row z 15 between them takes the tunnel and the gate point.
    // Changing either offset means changing those too.
    x0 += stage.cols - 3;
    z0 += stage.rows + 1;
  }
}

// Returns the wall block, or null when none could be made. The outer test comes first, so a
// special code on the rim still gives a normal block; inside the rim the code decides.
eng::GameObject* MazeManager::PlaceWallBlock(const maze::MapStage& grid, int r, int c,
                                             eng::GameObject& holder, int x0, int z0, int stage) {
  const float px = static_cast<float>(x0 + c), pz = static_cast<float>(z0 + r);
  const int code = grid.at(r, c);
  const bool outer = r == 0 || c == 0 || r == grid.rows - 1 || c == grid.cols - 1;
  eng::GameObject* block = nullptr;
  bool isStatic = true;
  if (outer) {
    block = TakeNormalBlock(px, pz, stage);
  } else if (code <= maze::kCellRotateSpike || (code <= maze::kCellRotate && code > maze::kCellRotateSpike)) {
    const bool spike = code <= maze::kCellRotateSpike;
    // A rotating cell gets two objects: a normal block, kept non-static and returned under the
    // stage holder, and a roller placed directly under mh.
    block = TakeNormalBlock(px, pz, stage);
    isStatic = false;
    eng::GameObject* roller = eng::instantiate(spike ? "Map/RotateSpikeBlock" : "Map/RotateBlock",
                                               {px, 0, pz}, eng::Quat{}, mh ? &mh->transform() : nullptr);
    if (roller) {
      // Undoes the generator's encoding, which subtracts the type from the base code: a cell of
      // kCellRotate - 2 gives type 2, and the base code itself gives type 0.
      if (auto* rb = roller->getComponentInChildren<Object_RollerBox>(true))
        rb->type = (spike ? maze::kCellRotateSpike : maze::kCellRotate) - code;
    }
  } else if (code == maze::kCellSand) {
    block = takeFromPool(mts.get(), px, pz);
    if (!block) block = eng::instantiate(Block_Sand, {px, 0, pz}, eng::Quat{});
  } else if (code == maze::kCellIce) {
    block = takeFromPool(mti.get(), px, pz);
    if (!block) block = eng::instantiate(Block_Ice, {px, 0, pz}, eng::Quat{});
  } else {
    block = TakeNormalBlock(px, pz, stage);
  }
  if (!block) return nullptr;
  block->setStatic(isStatic);
  // Under the plain holder local and world coordinates are the same, so a block at (5, 0, 7) needs
  // no conversion and the flag can be false. Under any other holder it is true.
  block->transform().setParent(&holder.transform(), &holder != plainHolder_);
  return block;
}

// The four styles repeat, so stages 1 and 5 share mtn, 2 and 6 share mtn2, and so on.
// NewNormalBlock holds the same mapping for templates; the two must agree, or one stage would mix
// styles once its pool runs out.
eng::GameObject* MazeManager::stagePool(int stage) const {
  switch (stage) {
    case 2:
    case 6:
      return mtn2.get();
    case 3:
    case 7:
      return mtn3.get();
    case 4:
    case 8:
      return mtn4.get();
    default:
      return mtn.get();
  }
}

// Null for a missing or empty pool tells the caller to instantiate a block instead. A block handed
// out has no parent until PlaceWallBlock gives it one.
eng::GameObject* MazeManager::takeFromPool(eng::GameObject* pool, float x, float z) {
  if (!pool || pool->transform().childCount() == 0) return nullptr;
  // The pooled blocks of one style are all alike; the pool gives out its last
  // one, which leaves it in constant time however many it holds.
  eng::GameObject& block = pool->transform().child(pool->transform().childCount() - 1)->gameObject();
  // Out of the pool at once, so that the next take finds the next block.
  block.transform().setParent(nullptr);
  block.transform().setPosition({x, 0, z});
  return &block;
}

eng::GameObject* MazeManager::TakeNormalBlock(float x, float z, int stage) {
  if (eng::GameObject* block = takeFromPool(stagePool(stage), x, z)) return block;
  return NewNormalBlock(x, z, stage);
}

eng::GameObject* MazeManager::NewNormalBlock(float x, float z, int stage) {
  const eng::Template* t = Block_Normal;
  switch (stage) {
    case 2:
    case 6:
      t = Block_Normal2;
      break;
    case 3:
    case 7:
      t = Block_Normal3;
      break;
    case 4:
    case 8:
      t = Block_Normal4;
      break;
    default:
      break;
  }
  return eng::instantiate(t, {x, 0, z}, eng::Quat{});
}

// Fills only references that are still unset, so those already assigned are kept. mt has to be
// resolved before the pools, which are looked up beneath it; a name that isn't found leaves its
// reference as it was.
void MazeManager::findReferences() {
  eng::Transform& self = transform();
  auto byName = [](eng::Ref<eng::GameObject>& ref, eng::Transform* parent, const char* name) {
    if (ref || !parent) return;
    if (eng::Transform* t = parent->find(name)) ref = &t->gameObject();
  };
  byName(mh, &self, "MazeHolder");
  byName(mt, &self, "MazeTemp");
  eng::Transform* temp = mt ? &mt->transform() : nullptr;
  byName(mtn, temp, "normal");
  byName(mtn2, temp, "normal2");
  byName(mtn3, temp, "normal3");
  byName(mtn4, temp, "normal4");
  byName(mts, temp, "sand");
  byName(mti, temp, "ice");
  byName(mtw, temp, "water");
}

// Clears the old maze and prepares for the next, but builds nothing.
void MazeManager::Reset() {
  keymake = false;
  if (rankflag) {
    std::vector<eng::Transform*> flags = rankflag->transform().children();
    for (eng::Transform* f : flags) removeObject(f->gameObject());
  }
  if (mh) {
    // Blocks placed directly under the maze holder go back into their pools;
    // everything else (the stage holders with their blocks among it) goes.
    std::vector<eng::Transform*> children = mh->transform().children();
    // Works on a copy of the child list, because each pass moves a child out of mh.
    for (eng::Transform* child : children) {
      eng::GameObject& obj = child->gameObject();
      const std::string& tag = obj.tag();
      eng::GameObject* pool = nullptr;
      if (isPoolTag(tag)) {
        if (tag == "Block_Normal")
          pool = mtn.get();
        else if (tag == "Block_Normal2")
          pool = mtn2.get();
        else if (tag == "Block_Normal3")
          pool = mtn3.get();
        else if (tag == "Block_Normal4")
          pool = mtn4.get();
        else if (tag == "Block_Sand")
          pool = mts.get();
        else if (tag == "Block_Ice")
          pool = mti.get();
        else
          pool = mtw.get();
      }
      if (pool) {
        obj.transform().setPosition(tmp);
        obj.transform().setParent(&pool->transform());
      } else {
        // Moved out of mh first, so the holder is already empty of the old maze when the next
        // build adds to it, whenever the destruction takes effect. A pool-tagged block whose pool
        // is missing also ends here.
        obj.transform().setParent(mt ? &mt->transform() : nullptr);
        eng::destroy(&obj);
      }
    }
  }
  findReferences();
  // The arrow and the end zone hang under mt, not mh, so the loop above never reaches them and one
  // of each serves every later maze.
  if (!ArrowStart && Arrow) {
    eng::GameObject* arrow =
        eng::instantiate(Arrow, transform().position(), eng::Quat{}, mt ? &mt->transform() : nullptr);
    if (arrow) {
      arrow->transform().setEulerAngles({0, -40, 0});
      arrow->transform().setLocalPosition({0, 1, 0});
      ArrowStart = arrow;
    }
  }
  if (!EndZone) EndZone = eng::instantiate("Map/EndZone", mt ? &mt->transform() : nullptr);
  DeletePlayerSkill();
  waypointtime = 0;
}

void MazeManager::ClearMaze() {
  auto& gm = GameManager::GM.get();
  if (!gm) return;
  // The maze element attaches itself under the game manager's object; only
  // network objects are removed, whatever else the scene keeps there stays.
  std::vector<eng::Transform*> children = gm->transform().children();
  for (eng::Transform* child : children) {
    eng::GameObject& obj = child->gameObject();
    if (!obj.getComponent<net::NetworkView>()) continue;
    // The master removes the object through the network, while any other client drops only its
    // local copy.
    if (gm->Master)
      net::destroy(&obj);
    else
      eng::destroy(&obj);
  }
}

// Runs at the start of buildMaze, before the holder check, so the gate is reset and the player
// warped even if nothing can then be built.
void MazeManager::GameReady() {
  auto& gm = GameManager::GM.get();
  if (!gm) return;
  gm->gate = -1;
  if (gm->PlayerTransform) gm->PlayerTransform->PlayerStartPointWarp();
}

void MazeManager::DeletePlayerSkill() {
  if (!PS) return;
  std::vector<eng::Transform*> children = PS->transform().children();
  for (eng::Transform* child : children) removeObject(child->gameObject());
}
