// One frame of the engine with the largest maze: about 7,000 static unit blocks
// under stage holders, floor slabs, 500 triggers (coins, keys, items) and 16
// character controllers walking the corridors, one move each per frame (as the
// joystick drives them). A frame here is exactly one fixed step.
//
//   bench_engine_step --benchmark_repetitions=15   (the figure is the median)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace {

using eng::Vec3;

class CountsContacts : public eng::Component {
 public:
  int enters = 0, exits = 0;
  void onTriggerEnter(eng::Collider& other) override {
    if (other.compareTag("Player")) ++enters;
  }
  void onTriggerExit(eng::Collider&) override { ++exits; }
};

struct Walker {
  eng::CharacterController* cc;
  Vec3 dir;
};

struct Maze {
  std::unique_ptr<eng::World> world;
  std::vector<Walker> walkers;
  std::vector<eng::GameObject*> movingTriggers;
  std::vector<std::pair<int, int>> open;
  size_t blocks = 0;
  int step = 0;

  explicit Maze(int moving) {
    world = std::make_unique<eng::World>(eng::WorldConfig{"bench", 0.02f, 1.0f / 3, 77, false});
    eng::World::Scope scope(*world);
    eng::Random& rnd = world->random();
    // A carved maze of W x H cells: walls where the walk did not go.
    const int W = 121, H = 117;
    std::vector<char> wall(static_cast<size_t>(W * H), 1);
    auto at = [&](int x, int z) -> char& { return wall[static_cast<size_t>(z * W + x)]; };
    std::vector<std::pair<int, int>> stack{{1, 1}};
    at(1, 1) = 0;
    while (!stack.empty()) {
      auto [x, z] = stack.back();
      std::pair<int, int> dirs[4] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
      int n = 0;
      std::pair<int, int> ok[4];
      for (auto d : dirs) {
        int nx = x + d.first, nz = z + d.second;
        if (nx > 0 && nz > 0 && nx < W - 1 && nz < H - 1 && at(nx, nz)) ok[n++] = d;
      }
      if (!n) {
        stack.pop_back();
        continue;
      }
      auto d = ok[rnd.R(0, n)];
      at(x + d.first / 2, z + d.second / 2) = 0;
      at(x + d.first, z + d.second) = 0;
      stack.push_back({x + d.first, z + d.second});
    }
    // Open extra passages until about 7,000 walls are left, as the carvers' loops do.
    auto countWalls = [&] { return static_cast<size_t>(std::count(wall.begin(), wall.end(), 1)); };
    while (countWalls() > 7000) {
      int x = rnd.R(1, W - 1), z = rnd.R(1, H - 1);
      at(x, z) = 0;
    }
    // Eight stage holders, each with its band of rows and a floor slab.
    const int bands = 8;
    std::vector<eng::GameObject*> holders;
    for (int b = 0; b < bands; ++b) {
      auto* h = world->createObject(eng::cat("Map", b));
      holders.push_back(h);
      auto* floor = world->createObject("Land", &h->transform());
      float z0 = static_cast<float>(b * H / bands), z1 = static_cast<float>((b + 1) * H / bands);
      floor->transform().setLocalPosition({W / 2.0f - 0.5f, -0.5f, (z0 + z1) / 2 - 0.5f});
      floor->transform().setLocalScale({static_cast<float>(W), 0.1f, z1 - z0});
      floor->addComponent<eng::BoxCollider>();
      floor->setStatic(true);
    }
    for (int z = 0; z < H; ++z)
      for (int x = 0; x < W; ++x) {
        if (!at(x, z)) {
          open.push_back({x, z});
          continue;
        }
        auto* block =
            world->createObject("Block_Normal", &holders[static_cast<size_t>(z * bands / H)]->transform());
        block->setTag("Block_Normal");
        block->transform().setPosition({static_cast<float>(x), 0, static_cast<float>(z)});
        block->addComponent<eng::BoxCollider>();
        block->setStatic(true);
        ++blocks;
      }
    // 500 triggers in open cells: coins (spheres) and keys and items (boxes).
    for (int i = 0; i < 500; ++i) {
      auto [x, z] = open[static_cast<size_t>(rnd.R(0, static_cast<int>(open.size())))];
      auto* o = world->createObject(i % 3 ? "Gold" : "Item");
      o->transform().setPosition({static_cast<float>(x), 0, static_cast<float>(z)});
      if (i % 3) {
        auto* c = o->addComponent<eng::SphereCollider>();
        c->radius = 0.3f;
        c->setTrigger(true);
      } else {
        auto* c = o->addComponent<eng::BoxCollider>();
        c->size = {0.6f, 0.6f, 0.6f};
        c->setTrigger(true);
      }
      o->addComponent<CountsContacts>();
      if (static_cast<int>(movingTriggers.size()) < moving) movingTriggers.push_back(o);
    }
    // 16 players, each with a carried trigger as the block-passing skills give them.
    auto* manager = world->createObject("PlayerManager");
    for (int i = 0; i < 16; ++i) {
      auto [x, z] = open[static_cast<size_t>(rnd.R(0, static_cast<int>(open.size())))];
      auto* p = world->createObject("Player", &manager->transform());
      p->setTag("Player");
      p->transform().setPosition({static_cast<float>(x), 0, static_cast<float>(z)});
      p->transform().setLocalScale({1.5f, 1.5f, 1.5f});
      auto* cc = p->addComponent<eng::CharacterController>();
      cc->radius = 0.2f;
      cc->height = 0.8f;
      cc->center = {0, 0.1f, 0};
      p->addComponent<CountsContacts>();
      if (i % 4 == 0) {
        auto* carried = world->createObject("Skill_Sand", &p->transform());
        auto* t = carried->addComponent<eng::SphereCollider>();
        t->radius = 0.4f;
        t->setTrigger(true);
      }
      walkers.push_back({cc, {0.1f, 0, 0}});
    }
    world->frame(0.02f);  // the first step reads every shape
  }

  void frame() {
    eng::World::Scope scope(*world);
    eng::Random& rnd = world->random();
    for (Walker& w : walkers) {
      eng::CollisionFlags f = w.cc->move(w.dir);
      if (f.sides || rnd.R(0, 40) == 0) {
        static const Vec3 dirs[4] = {{0.1f, 0, 0}, {-0.1f, 0, 0}, {0, 0, 0.1f}, {0, 0, -0.1f}};
        w.dir = dirs[rnd.R(0, 4)];
      }
    }
    ++step;
    for (size_t i = 0; i < movingTriggers.size(); ++i) {
      // Sparks and snakes glide along their corridors.
      eng::Transform& t = movingTriggers[i]->transform();
      float s = ((step / 25 + static_cast<int>(i)) % 2) ? 0.02f : -0.02f;
      t.setPosition(t.position() + Vec3{s, 0, 0});
    }
    world->frame(0.02f);
  }
};

void BM_FixedStepLargestMaze(benchmark::State& state) {
  Maze maze(static_cast<int>(state.range(0)));
  std::vector<Vec3> start;
  for (const Walker& w : maze.walkers) start.push_back(w.cc->transform().position());
  for (auto _ : state) maze.frame();
  // What happened, so that the figure is known to come from players that walked
  // and triggers that fired.
  double walked = 0;
  for (size_t i = 0; i < start.size(); ++i)
    walked += distance(start[i], maze.walkers[i].cc->transform().position());
  int enters = 0;
  for (const auto* root : maze.world->roots())
    if (auto* c = root->getComponent<CountsContacts>()) enters += c->enters;
  state.counters["player_enters"] = enters;
  state.counters["mean_walk"] = walked / static_cast<double>(start.size());
  state.counters["blocks"] = static_cast<double>(maze.blocks);
  state.counters["colliders"] = static_cast<double>(maze.world->physics().colliderCount());
  state.counters["contacts"] = static_cast<double>(maze.world->physics().contactCount());
  state.SetLabel(state.range(0) ? "50 of the triggers moving" : "static triggers");
}
BENCHMARK(BM_FixedStepLargestMaze)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

// The frame after a maze reset moved every block (pooled blocks put back in place).
void BM_StepAfterEveryBlockMoved(benchmark::State& state) {
  Maze maze(0);
  eng::World::Scope scope(*maze.world);
  std::vector<eng::Transform*> blocks;
  for (auto* root : maze.world->roots())
    if (root->name().rfind("Map", 0) == 0)
      for (auto* t : root->transform().children()) blocks.push_back(t);
  float dz = 0.0f;
  for (auto _ : state) {
    dz = dz == 0 ? 50.0f : 0.0f;
    for (auto* t : blocks) t->setPosition(t->position() + Vec3{0, 0, dz == 0 ? -50.0f : 50.0f});
    maze.frame();
  }
  state.counters["moved"] = static_cast<double>(blocks.size());
}
BENCHMARK(BM_StepAfterEveryBlockMoved)->Unit(benchmark::kMillisecond);

// The fires' and snakes' short rays along the corridors.
void BM_ShortRayCast(benchmark::State& state) {
  Maze maze(0);
  eng::World::Scope scope(*maze.world);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    auto [x, z] = maze.open[i++ % maze.open.size()];
    hits +=
        maze.world->physics().raycast({static_cast<float>(x), 0, static_cast<float>(z)}, {0, 0, 1}, 0.99f);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ShortRayCast)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
