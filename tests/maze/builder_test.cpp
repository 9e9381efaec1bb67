/*
 * Checks how MazeManager turns a map code into a standing maze and clears it away again. The tests
 * take a code from MakeMapCode or write one from small grids, hand it to Recive, and read the
 * result back from the object tree by position and tag. Stage holders, floors, key boxes and
 * rollers hang under mh, while wall blocks and tunnels hang under the holder of their stage.
 * Template data has to be registered before the scene objects are built. The last test covers the
 * key box delay alone, in a world of its own.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "match/maze/MapCode.h"
#include "match/maze/MazeManager.h"
#include "match/world/Object_KeyBox.h"
#include "match/world/Object_RollerBox.h"
#include "match/world/Object_Tunnel.h"
#include "platform/engine/engine.h"
#include "scene/scene.h"

namespace {

using eng::Vec3;
using maze::MazeGrid;

// A stage of plain walls with its entrance and exit, optionally with cells set.
MazeGrid wallStage(int rows, int cols, std::map<std::pair<int, int>, int> cells = {}) {
  // Rows run along z and columns along x. The doors sit at (0, 1) and (rows - 1, cols - 2), so a 5
  // x 5 stage opens at (0, 1) and (4, 3).
  MazeGrid g(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), maze::kCellWall));
  g[0][1] = maze::kCellOpen;
  g[rows - 1][cols - 2] = maze::kCellOpen;
  for (auto& [rc, code] : cells) g[rc.first][rc.second] = code;
  return g;
}

std::string codeOf(const std::vector<MazeGrid>& stages) {
  std::string s;
  for (size_t i = 0; i < stages.size(); ++i) {
    if (i) s += ";";
    maze::WriteStageText(s, stages[i]);
  }
  return s + "#";
}

bool near(Vec3 a, Vec3 b) {
  return eng::distance(a, b) < 1e-4f;
}

// The maze scene is built anew for each test, and mm is the manager found in it. The object lists
// returned by the helpers hold raw pointers that are good only while the objects live; tests that
// look past a destruction keep eng::Ref instead.
class MazeBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::registerMazeData();
    scene::registerHazardData();  // the rotate blocks the builder puts into wall cells
    scene::registerRaceData();    // the keys and key boxes
    scene::buildMazeObjects(world);
    world.frame(0.02f);
    mm = world.find("MazeManager")->getComponent<MazeManager>();
    ASSERT_NE(mm, nullptr);
  }
  std::vector<eng::GameObject*> childrenOf(eng::GameObject& o) {
    std::vector<eng::GameObject*> out;
    for (eng::Transform* t : o.transform().children()) out.push_back(&t->gameObject());
    return out;
  }
  // Looks at direct children only. Key boxes, floors and rollers are found this way; the wall
  // blocks of a build hang one level lower, under their stage holder, and are not.
  std::vector<eng::GameObject*> underHolder(const std::string& tagPrefix) {
    std::vector<eng::GameObject*> out;
    for (eng::GameObject* o : childrenOf(*mm->mh))
      if (o->tagStartsWith(tagPrefix)) out.push_back(o);
    return out;
  }
  eng::World world{eng::WorldConfig{"builder", 0.02f, 1.0f / 3, 17, false}};
  eng::World::Scope scope{world};
  MazeManager* mm = nullptr;
};

TEST_F(MazeBuilder, SceneLayoutFollowsTheStageOrigins) {
  const std::string code = mm->MakeMapCode();
  ASSERT_TRUE(mm->Recive(code));
  EXPECT_EQ(mm->mapcode, code);
  auto parsed = maze::ReadMapCode(code, static_cast<int>(mm->MapObject.size()));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(mm->Holder.size(), 8u);

  std::vector<eng::GameObject*> boxes = underHolder("Object_KeyBox");
  std::vector<eng::GameObject*> floors = underHolder("Land");
  // Later lookups use boxes[n] and floors[n] for stage n, so the children must come in stage
  // order.
  ASSERT_EQ(boxes.size(), 8u);
  ASSERT_EQ(floors.size(), 8u);
  int x0 = 0, z0 = 0;
  for (size_t n = 0; n < 8; ++n) {
    const maze::MapStage& st = parsed->stages[n];
    eng::GameObject& holder = *mm->Holder[n];
    EXPECT_EQ(holder.name(), "Map" + std::to_string(n));
    EXPECT_EQ(holder.transform().parent(), &mm->mh->transform());

    // A block on every wall cell, at (x0 + c, 0, z0 + r).
    std::map<std::pair<int, int>, eng::GameObject*> blocks;
    eng::GameObject* tunnel = nullptr;
    for (eng::GameObject* b : childrenOf(holder)) {
      if (b->compareTag("Object_Tunnel")) {
        tunnel = b;
        continue;
      }
      ASSERT_TRUE(b->tagStartsWith("Block_")) << b->tag();
      Vec3 p = b->transform().position();
      EXPECT_EQ(p.y, 0);
      blocks[{static_cast<int>(p.z) - z0, static_cast<int>(p.x) - x0}] = b;
    }
    int walls = 0;
    for (int r = 0; r < st.rows; ++r)
      for (int c = 0; c < st.cols; ++c) {
        const int cell = st.at(r, c);
        // Codes up to and including kCellWall are the ones that get a block; higher codes leave
        // the cell without one.
        if (cell > maze::kCellWall) continue;
        ++walls;
        auto it = blocks.find({r, c});
        ASSERT_NE(it, blocks.end()) << "stage " << n << " cell " << r << "," << c;
        // On the outer wall the special codes lose their meaning: the cell gets a plain static
        // block whatever wall code it holds.
        const bool outer = r == 0 || c == 0 || r == st.rows - 1 || c == st.cols - 1;
        const std::string& tag = it->second->tag();
        // The plain style repeats every four stages: stages 0 and 4 use Block_Normal, stages 1 and
        // 5 Block_Normal2, stages 3 and 7 Block_Normal4.
        if (!outer && cell == maze::kCellSand)
          EXPECT_EQ(tag, "Block_Sand");
        else if (!outer && cell == maze::kCellIce)
          EXPECT_EQ(tag, "Block_Ice");
        else
          EXPECT_EQ(tag, n % 4 == 0 ? "Block_Normal" : "Block_Normal" + std::to_string(n % 4 + 1));
        // Inside the stage, codes at or below kCellRotate put a roller on the cell, and the block
        // beneath it is left non-static.
        const bool rotating = !outer && cell <= maze::kCellRotate;
        EXPECT_EQ(it->second->isStatic(), !rotating);
      }
    // Each wall cell was found above, so equal counts mean that no block stands on a cell that is
    // not a wall.
    EXPECT_EQ(static_cast<int>(blocks.size()), walls);

    if (n >= 1) {
      ASSERT_NE(tunnel, nullptr);
      // The tunnel lies in the gap before its stage, so stage 0 has none and stage n goes with
      // GatePoint[n - 1].
      EXPECT_TRUE(near(tunnel->transform().localPosition(), {x0 + 0.5f, -1, z0 - 1.0f}));
      EXPECT_EQ(tunnel->getComponent<Object_Tunnel>()->stage, static_cast<int>(n));
      EXPECT_TRUE(near(mm->GatePoint[n - 1], {x0 + 1.0f, 1, z0 - 1.0f}));
    } else {
      EXPECT_EQ(tunnel, nullptr);
    }

    // The key box stands on the exit cell and counts its stage's spare-key delay.
    const Vec3 exit{static_cast<float>(x0 + st.cols - 2), 0, static_cast<float>(z0 + st.rows - 1)};
    EXPECT_TRUE(near(boxes[n]->transform().position(), exit));
    EXPECT_FLOAT_EQ(boxes[n]->getComponent<Object_KeyBox>()->deletetime, Object_KeyBox::kSpareKeyDelay[n]);

    // The floor is centred under the cells.
    eng::GameObject& floor = *floors[n];
    EXPECT_TRUE(near(floor.transform().localScale(),
                     {static_cast<float>(st.cols), 0.1f, static_cast<float>(st.rows)}));
    // Cells are centred on whole coordinates, so 17 columns reach from x0 - 0.5 to x0 + 16.5 and
    // their middle is x0 + 8.
    EXPECT_TRUE(near(floor.transform().localPosition(),
                     {x0 + (st.cols - 1) / 2.0f, -0.5f, z0 + (st.rows - 1) / 2.0f}));
    auto* mr = floor.getComponent<eng::MeshRenderer>();
    ASSERT_NE(mr->material, nullptr);
    EXPECT_EQ(mr->material->name, "Material/Land " + std::to_string(n + 1));
    EXPECT_EQ(mr->textureScale, eng::Vec2(static_cast<float>(st.cols), static_cast<float>(st.rows)));

    // Puts the next entrance in line with this exit. With 17 x 17 at (0, 0) the exit is at x = 15,
    // z = 16; the next origin is (14, 18) and its entrance is at x = 15, z = 18, leaving z = 17
    // for the gate.
    x0 += st.cols - 3;
    z0 += st.rows + 1;
  }
  const Vec3 last = boxes[7]->transform().position();
  EXPECT_TRUE(near(mm->EndVector, last));
  ASSERT_TRUE(mm->EndZone);
  EXPECT_TRUE(near(mm->EndZone->transform().position(), {last.x - 1.5f, -2.85f, last.z + 3.5f}));
  ASSERT_TRUE(mm->ArrowStart);
  EXPECT_EQ(mm->ArrowStart->transform().parent(), &mm->mt->transform());
}

TEST_F(MazeBuilder, GatePointOfTheSecondStageAfterASeventeenSquareFirstStage) {
  ASSERT_TRUE(mm->Recive(codeOf({wallStage(17, 17), wallStage(11, 11)})));
  // The second origin is (14, 18), so the gate is (14 + 1, 1, 18 - 1). The 11 x 11 stage has its
  // exit at column 9, row 10, which gives the end point checked next.
  EXPECT_TRUE(near(mm->GatePoint[0], {15, 1, 17}));
  EXPECT_TRUE(near(mm->EndVector, {14 + 9, 0, 18 + 10}));
}

TEST_F(MazeBuilder, StaticBlocksAreBatchedUnderTheirStageHolder) {
  ASSERT_TRUE(mm->Recive(codeOf({wallStage(5, 5, {{{1, 1}, -12}, {{1, 2}, -8}})})));
  int batched = 0, loose = 0;
  for (eng::GameObject* b : childrenOf(*mm->Holder[0])) {
    auto* mr = b->getComponent<eng::MeshRenderer>();
    if (b->isStatic()) {
      EXPECT_EQ(mr->batchRoot, mm->Holder[0].get());
      ++batched;
    } else {
      EXPECT_EQ(mr->batchRoot, nullptr);
      ++loose;
    }
  }
  EXPECT_EQ(loose, 1);  // the normal block under the rotate block
  EXPECT_EQ(batched, 5 * 5 - 2 - 1);
}

TEST_F(MazeBuilder, RotateCodesBuildRollersOfTheirTypeButNotOnTheOuterWall) {
  // Inside: -12 (rotate type 2), -23 (spike type 3). On the outer wall: -15 in row 0, -21 in column 0.
  ASSERT_TRUE(mm->Recive(codeOf(
      {wallStage(7, 7, {{{2, 2}, -12}, {{4, 4}, -23}, {{0, 3}, -15}, {{3, 0}, -21}, {{6, 3}, -10}})})));
  std::map<std::pair<int, int>, std::pair<std::string, int>> rollers;
  for (eng::GameObject* o : underHolder("Block_Rotate")) {
    Vec3 p = o->transform().position();
    rollers[{static_cast<int>(p.z), static_cast<int>(p.x)}] = {o->name(),
                                                               o->getComponent<Object_RollerBox>()->type};
  }
  EXPECT_EQ(rollers.size(), 2u);
  EXPECT_EQ(rollers[std::make_pair(2, 2)], std::make_pair(std::string("RotateBlock"), 2));
  EXPECT_EQ(rollers[std::make_pair(4, 4)], std::make_pair(std::string("RotateSpikeBlock"), 3));
  // Every wall cell still has its normal block, the outer ones static.
  int normal = 0;
  for (eng::GameObject* b : childrenOf(*mm->Holder[0])) {
    EXPECT_EQ(b->tag(), "Block_Normal");
    Vec3 p = b->transform().position();
    const bool under = (p.z == 2 && p.x == 2) || (p.z == 4 && p.x == 4);
    EXPECT_EQ(b->isStatic(), !under);
    ++normal;
  }
  // 49 cells less two doors: cells with a roller keep a block beneath it, and the three coded
  // outer cells got plain ones.
  EXPECT_EQ(normal, 7 * 7 - 2);
}

TEST_F(MazeBuilder, CodesNoGeneratorWritesAreBuiltAsTheTableReadsThem) {
  // Inside a 9 x 9 stage of plain walls, one cell per code: what stands there.
  struct Cell {
    int code;
    const char* roller;  // nullptr: no block at all
    int type;
  };
  // The first five codes build nothing. For a RotateBlock the type is the code without its sign
  // less 10, so -16 gives 6; for a RotateSpikeBlock it is less 20, so -27 gives 7 and -100 gives
  // 80.
  const Cell cells[] = {
      {-1, nullptr, 0},
      {-3, nullptr, 0},
      {-4, nullptr, 0},
      {-5, nullptr, 0},
      {-6, nullptr, 0},
      {-16, "RotateBlock", 6},
      {-19, "RotateBlock", 9},
      {-26, "RotateSpikeBlock", 6},
      {-27, "RotateSpikeBlock", 7},
      {-100, "RotateSpikeBlock", 80},
  };
  std::map<std::pair<int, int>, int> codes;
  std::map<std::pair<int, int>, const Cell*> at;
  int i = 0;
  for (const Cell& cell : cells) {
    // Fills the seven inner columns row by row: i = 6 lands on (1, 7) and i = 7 on (2, 1). Staying
    // off the outer wall matters, as roller codes there give plain blocks.
    const std::pair<int, int> rc{1 + i / 7, 1 + i % 7};
    codes[rc] = cell.code;
    at[rc] = &cell;
    ++i;
  }
  ASSERT_TRUE(mm->Recive(codeOf({wallStage(9, 9, codes)})));
  std::map<std::pair<int, int>, std::pair<std::string, int>> rollers;
  for (eng::GameObject* o : underHolder("Block_Rotate")) {
    Vec3 p = o->transform().position();
    rollers[{static_cast<int>(p.z), static_cast<int>(p.x)}] = {o->name(),
                                                               o->getComponent<Object_RollerBox>()->type};
  }
  std::set<std::pair<int, int>> blocks;
  for (eng::GameObject* b : childrenOf(*mm->Holder[0])) {
    const Vec3 p = b->transform().position();
    blocks.insert({static_cast<int>(p.z), static_cast<int>(p.x)});
  }
  for (const auto& [rc, cell] : at) {
    SCOPED_TRACE(testing::Message() << "code " << cell->code);
    if (!cell->roller) {
      EXPECT_FALSE(blocks.count(rc)) << "nothing is built";
      EXPECT_FALSE(rollers.count(rc));
    } else {
      EXPECT_TRUE(blocks.count(rc)) << "a normal block under the roller";
      EXPECT_EQ(rollers[rc], std::make_pair(std::string(cell->roller), cell->type));
    }
  }
  EXPECT_EQ(rollers.size(), 5u);
}

TEST_F(MazeBuilder, ObjectCellsGetTheirTemplateAndUnsetTemplatesNothing) {
  // Codes from 0 up index MapObject. An entry that is null is accepted and builds nothing, while
  // an index past its end makes Recive refuse the code.
  mm->MapObject[0] = eng::Templates::find("Map/Key");
  mm->MapObject[1] = nullptr;
  ASSERT_TRUE(mm->Recive(codeOf({wallStage(5, 5, {{{1, 1}, 0}, {{1, 2}, maze::kCellOpen}, {{1, 3}, 1}})})));
  std::vector<eng::GameObject*> keys;
  for (eng::GameObject* o : childrenOf(*mm->mh))
    if (o->compareTag("Object_Key")) keys.push_back(o);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(near(keys[0]->transform().position(), {1, 0, 1}));
  EXPECT_EQ(childrenOf(*mm->Holder[0]).size(), 5u * 5 - 2 - 3);
}

TEST_F(MazeBuilder, TwoSuccessiveMazesLeaveNothingOfTheFirst) {
  ASSERT_TRUE(mm->Recive(mm->MakeMapCode()));
  // References, unlike raw pointers, test false once their object is destroyed. Two levels are
  // gathered: what stands under mh, and what each of those holds.
  std::vector<eng::Ref<eng::GameObject>> first;
  for (eng::GameObject* o : childrenOf(*mm->mh)) {
    first.push_back(o);
    for (eng::GameObject* b : childrenOf(*o)) first.push_back(b);
  }
  ASSERT_GT(first.size(), 3000u);
  // A block placed directly under the maze holder goes back into its pool; a
  // skill object under the holder and a flag go.
  eng::GameObject* loose =
      eng::instantiate("Map/Block_Normal3", {4, 0, 4}, eng::Quat{}, &mm->mh->transform());
  eng::Ref<eng::GameObject> thrown = eng::createObject("Trap", &mm->mh->transform());
  eng::Ref<eng::GameObject> flag = eng::createObject("Flag", &mm->rankflag->transform());
  eng::Ref<eng::GameObject> cast = eng::createObject("Cast", &mm->PS->transform());
  mm->keymake = true;
  mm->waypointtime = 12;
  world.frame(0.02f);

  mm->Reset();
  EXPECT_FALSE(mm->keymake);
  EXPECT_EQ(mm->waypointtime, 0);
  // The pools refill only from blocks directly under the maze holder: the first
  // maze's blocks stood under its stage holders and went with them.
  ASSERT_EQ(mm->mtn3->transform().childCount(), 1);
  EXPECT_EQ(&mm->mtn3->transform().child(0)->gameObject(), loose);
  EXPECT_TRUE(near(loose->transform().position(), {0, 0, -50}));
  for (auto* pool : {&mm->mtn, &mm->mtn2, &mm->mtn4, &mm->mts, &mm->mti, &mm->mtw})
    EXPECT_EQ((*pool)->transform().childCount(), 0);
  // Moves into the pools show at once after Reset; destroyed objects disappear only when the frame
  // ends, so the references are checked after it.
  world.frame(0.02f);
  for (auto& ref : first) EXPECT_FALSE(ref) << "left over from the first maze";
  EXPECT_FALSE(thrown);
  EXPECT_FALSE(flag);
  EXPECT_FALSE(cast);
  EXPECT_EQ(mm->mh->transform().childCount(), 0);

  // The next build takes the pooled block; what stands is the second maze alone.
  const std::string second = mm->MakeMapCode();
  ASSERT_TRUE(mm->Recive(second));
  world.frame(0.02f);
  // Stages 2 and 6 both use Block_Normal3; stage 2 is built first and takes the single pooled
  // block.
  EXPECT_EQ(loose->transform().parent(), &mm->Holder[2]->transform());
  EXPECT_EQ(underHolder("Object_KeyBox").size(), 8u);
  EXPECT_EQ(underHolder("Land").size(), 8u);
  EXPECT_EQ(mm->mapcode, second);
}

TEST_F(MazeBuilder, PoolsGiveOutTheirBlocksBeforeNewOnesAreMade) {
  std::vector<eng::GameObject*> pooled;
  for (int i = 0; i < 30; ++i)
    pooled.push_back(eng::instantiate("Map/Block_Normal2", mm->tmp, eng::Quat{}, &mm->mtn2->transform()));
  eng::GameObject* sand = eng::instantiate("Map/Block_Sand", mm->tmp, eng::Quat{}, &mm->mts->transform());
  // Stage 2 takes style-2 blocks: 5 x 5 cells, 2 doors, 1 sand = 22 normal blocks.
  ASSERT_TRUE(mm->Recive(codeOf({wallStage(3, 3), wallStage(5, 5, {{{1, 1}, maze::kCellSand}})})));
  EXPECT_EQ(mm->mtn2->transform().childCount(), 30 - 22);
  EXPECT_EQ(mm->mts->transform().childCount(), 0);
  EXPECT_EQ(sand->transform().parent(), &mm->Holder[1]->transform());
  int fromPool = 0;
  for (eng::GameObject* b : pooled) fromPool += b->transform().parent() == &mm->Holder[1]->transform();
  EXPECT_EQ(fromPool, 22);
}

TEST_F(MazeBuilder, MapCodeFromAnotherClientIsCheckedBeforeReset) {
  const std::string good = mm->MakeMapCode();
  ASSERT_TRUE(mm->Recive(good));
  std::vector<eng::Ref<eng::GameObject>> standing;
  for (eng::GameObject* o : childrenOf(*mm->mh)) standing.push_back(o);
  eng::Ref<eng::GameObject> flag = eng::createObject("Flag", &mm->rankflag->transform());
  mm->waypointtime = 30;
  // Each code breaks one rule. The second has the full 15 cells for 3 x 5, but 99 lies past the
  // end of MapObject; the third has its 20 cells but four rows; the last has 14 cells instead of
  // 15.
  const std::vector<std::string> bad{
      good.substr(0, good.size() - 1) + ";" + good.substr(0, good.find(';')) + "#",  // nine stages
      "3,5.-7,-2,-7,-7,-7,-7,-2,-2,99,-7,-7,-7,-7,-2,-7,#",                          // no such object
      "4,5.-7,-2,-7,-7,-7,-7,-2,-2,0,-7,-7,-7,-7,-2,-7,-7,-7,-7,-7,-7,#",            // even side
      "3,5.-7,-2,-7,-7,-7,-7,-2,-2,0,-7,-7,-7,-7,-2,#",                              // too few cells
  };
  for (const std::string& code : bad) {
    EXPECT_FALSE(mm->Recive(code));
    // An object wrongly destroyed would vanish only at the end of a frame, so one is run before
    // the references are checked.
    world.frame(0.02f);
    EXPECT_EQ(mm->mapcode, good);
    // Reset sets this to 0, so the kept 30 shows that a refused code never got as far as Reset.
    EXPECT_EQ(mm->waypointtime, 30);
    EXPECT_TRUE(flag);
    for (auto& ref : standing) EXPECT_TRUE(ref);
  }
  // BuildMaze checks what mapcode holds, too.
  mm->mapcode = "none";
  mm->BuildMaze();
  world.frame(0.02f);
  for (auto& ref : standing) EXPECT_TRUE(ref);
}

}  // namespace

namespace {

TEST(KeyBoxSetting, TakesTheSpareKeyDelayOfItsStage) {
  eng::World world{eng::WorldConfig{"keybox", 0.02f, 1.0f / 3, 3, false}};
  eng::World::Scope scope{world};
  // Indices 0 to 7 have their own delay; outside that range, tried with 8 and -1, the delay is
  // 1000, the same as for index 4.
  const std::vector<std::pair<int, float>> cases{{0, 100},  {1, 200},  {2, 400},  {3, 700},  {4, 1000},
                                                 {5, 1400}, {6, 2000}, {7, 2500}, {8, 1000}, {-1, 1000}};
  for (auto [n, delay] : cases) {
    auto* box = world.createObject("KeyBox")->addComponent<Object_KeyBox>();
    box->Setting(n);
    EXPECT_FLOAT_EQ(box->deletetime, delay) << "stage index " << n;
    EXPECT_TRUE(box->delete_);
  }
}

}  // namespace
