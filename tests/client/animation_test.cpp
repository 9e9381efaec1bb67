// The characters as the windowed client draws them: the game's main scene
// single-player, the local player on the start pad and a remote player's copy
// running circles beside it; then the local player gives up. The pictures show
// the runner's limbs in other places when it is back where it was a lap
// before, and the given-up player fallen and lying still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/client/client_app.h"
#include "app/client/glmath.h"
#include "app/client/png_file.h"
#include "app/client/virtual_display.h"
#include "core/GameManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "lobby/character.h"
#include "match/player/PlayerSpawn.h"
#include "match/player/Player_Controller.h"
#include "match/player/Player_Position.h"
#include "platform/net/net.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Box {
  int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
  void add(float x, float y) {
    x0 = std::min(x0, static_cast<int>(x));
    y0 = std::min(y0, static_cast<int>(y));
    x1 = std::max(x1, static_cast<int>(x) + 1);
    y1 = std::max(y1, static_cast<int>(y) + 1);
  }
  bool inside() const { return x0 >= 0 && y0 >= 0 && x1 <= kWidth && y1 <= kHeight && x0 < x1 && y0 < y1; }
};

// The screen box of a world box, through the main camera as the renderer projects.
Box screenBox(eng::Vec3 lo, eng::Vec3 hi) {
  Box b;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return b;
  const client::Mat4 viewProj =
      client::Mat4::perspective(cam->fieldOfView, static_cast<float>(kWidth) / kHeight, cam->nearPlane,
                                cam->farPlane) *
      client::Mat4::view(cam->transform().position(), cam->transform().rotation());
  for (int i = 0; i < 8; ++i) {
    const eng::Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    float c[4];
    viewProj.project(p, c);
    if (c[3] <= 0) return Box{};
    b.add((c[0] / c[3] * 0.5f + 0.5f) * kWidth, (0.5f - c[1] / c[3] * 0.5f) * kHeight);
  }
  b.x0 = std::max(b.x0, 0);
  b.y0 = std::max(b.y0, 0);
  b.x1 = std::min(b.x1, kWidth);
  b.y1 = std::min(b.y1, kHeight);
  return b;
}

// Pixels of the box that differ clearly between two pictures.
int changedPixels(const client::Picture& a, const client::Picture& b, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
      const int d = std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                    std::abs(a.rgba[i + 2] - b.rgba[i + 2]);
      if (d > 60) ++n;
    }
  return n;
}

TEST(ClientAnimation, ARunnersLimbsMoveBetweenTwoLapsAndAPlayerWhoGaveUpFallsAndLiesStill) {
  client::VirtualDisplay display;
  std::string err;
  ASSERT_TRUE(display.start(kWidth, kHeight, &err)) << err;

  // The frames of the script (60 a second).
  const long kReady = 120;             // the offline room and its maze are there
  const long kStart = kReady + 10;     // the local player starts
  const long kLap = 120;               // the runner's lap: 2 s
  const long kFirst = kStart + 60;     // the runner is in its stride
  const long kSecond = kFirst + kLap;  // back where it was
  const long kGiveUp = kSecond + 2;    // the local player gives up
  const long kFallen = kGiveUp + 60;   // 1 s later: lying (the fall takes 0.9 s)
  const long kLater = kFallen + 20;    // still lying, before the death's ad
  // The local player is put on the start pad's left, the runner's circle
  // beside it on the right, clear of the texts and buttons over the view.
  const eng::Vec3 kLocal{1.0f, 0.0f, -4.0f};
  const eng::Vec3 kCentre = kLocal + eng::Vec3{2.0f, 0.1f, -0.6f};
  const float kRadius = 0.43f;  // 1.35 units a second: 1.5 strides a lap

  client::ClientOptions o;
  o.hidden = true;
  o.width = kWidth;
  o.height = kHeight;
  o.frames = kLater;
  o.randomSeed = 4242;
  const std::string dir = std::string(MAZE_BINARY_DIR) + "/tests/client_animation_data";
  std::filesystem::remove_all(dir);
  o.dataDir = dir;
  o.keepFrames = {kFirst, kSecond, kGiveUp - 1, kFallen, kLater};
  o.buildScene = [](eng::World& w) {
    store::Prefs::setInt("ServerSelect", ServerManager::kOfflineServer);
    w.loadSceneNow(1);
  };

  eng::Ref<Player_Controller> runner, local;
  bool bothThere = false, localDead = false;
  eng::Vec3 runnerAt[2];
  Box runnerBox, localBox;
  o.afterFrame = [&](eng::World& w, long f) {
    if (f == kReady) {
      eng::GameObject* p = eng::instantiate("Player/Player", kCentre + eng::Vec3{kRadius, 0, 0}, eng::Quat{});
      auto* view = p ? p->getComponent<net::NetworkView>() : nullptr;
      if (!view) return;
      character ch;
      ch.head = 3, ch.body = 5, ch.chest = 7, ch.arm = 2, ch.leg = 4;
      view->bind(1000, 2, MakePlayerSpawn("Runner", ch.toJson(), 3));  // another actor's player
      runner = p->getComponent<Player_Controller>();
    }
    if (f == kReady + 5)
      if (eng::GameObject* close = w.find("Close"))
        if (auto* b = close->getComponent<ui::Button>()) b->click();  // the nickname popup
    if (f == kStart && GameManager::GM) {
      GameManager& gm = *GameManager::GM.get();
      if (gm.CM) gm.CM->CharSelect(gm.CM->GetCharSlot(1));
      gm.EndSButton();
    }
    if (f == kReady && ViewManager::VM) {
      // The count-down's "Ready" flashes under the local player's feet: these
      // pictures look at the figures, so the alert labels are put away.
      for (UI_AlertText* a : {ViewManager::VM->AlertText.get(), ViewManager::VM->AlertText2.get()})
        if (a) a->gameObject().setActive(false);
    }
    if (f == kStart + 3 && GameManager::GM && (local = GameManager::GM->PlayerTransform.get()))
      local->transform().setPosition(kLocal);
    if (f == kLater) {
      bothThere = runner && local;
      localDead = local && !local->Alive;
    }
    // The runner's stream as its owner would send it (if more often): a circle at a steady pace.
    if (runner && f > kReady) {
      auto* stream = runner->getComponent<tarvolune::Player_Position>();
      const float a = 2 * eng::kPi * static_cast<float>(f - kReady) / kLap;
      stream->m_NetworkPosition = kCentre + eng::Vec3{std::cos(a) * kRadius, 0, std::sin(a) * kRadius};
      const float heading = std::atan2(-std::sin(a), std::cos(a)) * eng::kRad2Deg;
      stream->recivey = heading < 0 ? heading + 360 : heading;
    }
    if ((f == kFirst || f == kSecond) && runner)
      runnerAt[f == kFirst ? 0 : 1] = runner->transform().position();
    if (f == kFirst) {
      const float r = kRadius + 0.45f;
      runnerBox = screenBox(kCentre + eng::Vec3{-r, -0.1f, -r}, kCentre + eng::Vec3{r, 1.6f, r});
    }
    if (f == kGiveUp && local) {
      const eng::Vec3 p = local->transform().position();
      // Standing, and lying on its back with the legs ahead.
      localBox = screenBox(p + eng::Vec3{-0.75f, 0, -1.1f}, p + eng::Vec3{0.75f, 1.5f, 0.9f});
      if (eng::GameObject* giveUp = w.find("GiveUp"))
        if (auto* b = giveUp->getComponent<ui::Button>()) b->click();
    }
  };
  client::ClientResult r = client::runClient(o);
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.glErrors, 0);
  ASSERT_EQ(r.pictures.size(), 5u);
  ASSERT_TRUE(bothThere) << "both players are in the scene";
  const client::Picture &first = r.pictures[0], &second = r.pictures[1], &standing = r.pictures[2],
                        &fallen = r.pictures[3], &later = r.pictures[4];
  for (const client::Picture* p : {&first, &fallen})
    client::writePng(
        std::string(MAZE_BINARY_DIR) + "/tests/client_animation_" + std::to_string(p->frame) + ".png",
        p->width, p->height, p->rgba);
  const int limbs = changedPixels(first, second, runnerBox);
  const int fall = changedPixels(standing, fallen, localBox);
  const int still = changedPixels(fallen, later, localBox);
  std::cout << "pictures: " << MAZE_BINARY_DIR << "/tests/client_animation_*.png; pixels changed: " << limbs
            << " by the runner's limbs, " << fall << " by the fall, " << still << " while lying\n";

  // The runner: a lap on, in the same place and heading, its legs and arms elsewhere.
  ASSERT_TRUE(runnerBox.inside());
  EXPECT_LT(eng::distance(runnerAt[0], runnerAt[1]), 0.01f) << "back where it was";
  EXPECT_GT(limbs, 150) << "the limbs moved";

  // The local player: fallen from where it stood, then still.
  ASSERT_TRUE(localBox.inside());
  EXPECT_TRUE(localDead);
  EXPECT_GT(fall, 400) << "the figure fell";
  EXPECT_LT(still, 20) << "and lies still";
}

}  // namespace
