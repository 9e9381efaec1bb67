// What the UI layer costs on screens of growing size: the renderer's draw list
// (every frame), a hit test (every touch that begins or ends), and the frames of
// a tap while another finger holds the joystick.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/input/joystick.h"
#include "platform/ui/ui.h"

namespace {

struct Screen {
  eng::World world{eng::WorldConfig{"bench", 0.02f, 1.0f / 3, 1, false}};
  eng::GameObject* root = nullptr;
  ui::Root* uiRoot = nullptr;

  // panels x (a sprite, a label and buttons each), plus a scrolling list of cards.
  explicit Screen(int panels) {
    eng::World::Scope s(world);
    root = world.createObject("UI Root");
    uiRoot = root->addComponent<ui::Root>();
    for (int p = 0; p < panels; ++p) {
      auto* panel = world.createObject("Panel" + std::to_string(p), &root->transform());
      panel->transform().setLocalPosition({float(p % 4) * 300 - 450, float(p / 4) * 150 - 300, 0});
      panel->addComponent<ui::Sprite>()->size = {280, 140};
      panel->addComponent<ui::Label>()->setText("[FFFFFF]#1. [B2EBF4]complete - Kim (Lv.12)\n");
      for (int b = 0; b < 4; ++b) {
        auto* o = world.createObject("Button", &panel->transform());
        o->transform().setLocalPosition({float(b) * 60 - 90, -40, 0});
        o->addComponent<ui::Sprite>()->sprite = "button";
        o->addComponent<ui::TouchArea>()->size = {50, 50};
        o->addComponent<ui::Button>()->depth = 2;
      }
    }
    auto* list = world.createObject("List", &root->transform());
    list->addComponent<ui::ScrollPanel>()->size = {300, 450};
    auto* content = world.createObject("Content", &list->transform());
    auto* grid = content->addComponent<ui::Grid>();
    grid->arrangement = ui::Grid::Arrangement::Vertical;
    grid->cellHeight = 150;
    for (int c = 0; c < 15; ++c) {
      auto* card = world.createObject("Card", &content->transform());
      card->addComponent<ui::Sprite>()->size = {280, 140};
      card->addComponent<ui::Label>()->setText("Skill\n[FF6C6C]5[FFFFFF]\n1.09\n4.65");
    }
    grid->reposition();
    auto* stick = world.createObject("Joystick", &root->transform());
    stick->transform().setLocalPosition({-500, -250, 0});
    stick->addComponent<input::Joystick>();
    world.frame(0.02f);
  }
  size_t widgets() { return ui::drawList(*root).size(); }
};

void BM_DrawList(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  eng::World::Scope s(screen.world);
  for (auto _ : state) benchmark::DoNotOptimize(ui::drawList(*screen.root));
  state.counters["widgets"] = static_cast<double>(screen.widgets());
}
BENCHMARK(BM_DrawList)->Arg(8)->Arg(32)->Arg(128);

void BM_HitTest(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  eng::World::Scope s(screen.world);
  for (auto _ : state) benchmark::DoNotOptimize(ui::hitTest(*screen.root, {-30, -340}));
  state.counters["widgets"] = static_cast<double>(screen.widgets());
}
BENCHMARK(BM_HitTest)->Arg(8)->Arg(32)->Arg(128);

// Two frames of the world for a tap on a button while a second finger holds the
// joystick: the root hit-tests the new touch twice (press and release).
void BM_TapWhileHoldingTheStick(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  auto& in = screen.world.input();
  eng::Vec2 size = in.screenSize;
  in.touches = {{0, ui::uiToScreen(*screen.uiRoot, {-500, -250}, size), eng::TouchPhase::Began}};
  screen.world.frame(1.0f / 60);
  in.touches[0].phase = eng::TouchPhase::Moved;
  eng::Touch tap{1, ui::uiToScreen(*screen.uiRoot, {-30, -340}, size), eng::TouchPhase::Began};
  for (auto _ : state) {
    tap.phase = eng::TouchPhase::Began;
    in.touches.resize(1);
    in.touches.push_back(tap);
    screen.world.frame(1.0f / 60);
    in.touches[1].phase = eng::TouchPhase::Ended;
    screen.world.frame(1.0f / 60);
  }
  state.counters["widgets"] = static_cast<double>(screen.widgets());
}
BENCHMARK(BM_TapWhileHoldingTheStick)->Arg(8)->Arg(32)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
