/*
 * Builds a repeatable scene from a seed in one pass: materials are registered first, then eight
 * stages are carved, filled with blocks and batched, and the runners, the camera and the UI
 * follow. One generator feeds the mazes and the pickups in turn, so an added or removed draw
 * changes what comes after it. The pair x0, z0 carries the corner of the current stage through the
 * loop, and open cells gathered on the way become the runners' places. Two small components
 * defined here move things afterwards: one circles its start place, the other keeps the camera by
 * its target.
 */
#include "app/client/test_scene.h"

#include <random>
#include <string>
#include <vector>

#include "platform/input/joystick.h"
#include "platform/ui/ui.h"

namespace client {

// Rows come first, then columns. Both must be odd: carve opens cells at odd indices, and its exit
// joins the maze only if rows - 2 and cols - 2 are odd.
const int kLargestStages[8][2] = {{17, 17}, {17, 25}, {27, 21}, {13, 35},
                                  {41, 25}, {31, 33}, {45, 31}, {27, 69}};

namespace {

using eng::Color;
using eng::MeshShape;
using eng::Vec3;

// Walks in a circle around where it started.
class Runner : public eng::Component {
 public:
  // Radius is in cells, speed in radians per second of frame time, and phase in radians.
  float radius = 2, speed = 1, phase = 0;
  Vec3 centre{};
  // The centre is taken from the transform, so the object must be placed before this runs.
  void onStart() override { centre = transform().position(); }
  void onUpdate() override {
    // The place is worked out from the time itself, not added up frame by frame, so it cannot
    // drift with the frame rate.
    float t = static_cast<float>(world().frameTime()) * speed + phase;
    transform().setPosition(centre + Vec3{std::cos(t) * radius, 0, std::sin(t) * radius});
    // The path's direction is (-sin t, cos t), which makes one turn per lap; a yaw of -t turns at
    // the same rate. At t = 0 the runner moves along +z with yaw 0.
    transform().setEulerAngles({0, -t * eng::kRad2Deg, 0});
  }
};

// Follows a target from above and behind, as the game's camera does.
class Follow : public eng::Component {
 public:
  eng::Ref<eng::GameObject> target;
  // Sets the distance behind the target too: at 6 the camera stays 0.45 * 6 = 2.7 back in z.
  float height = 6;
  void onUpdate() override {
    // Without a target the camera stays where it is.
    if (!target) return;
    Vec3 p = target->transform().position();
    // The target's own y is ignored, so height is measured from the world's zero. Only the
    // position is set; the angle is left to whoever made the camera.
    transform().setPosition({p.x, height, p.z - 0.45f * height});
  }
};

// Size and offset go to the renderer, not to the transform, so children of the object are not
// scaled or moved by them. The renderer is returned for further settings.
eng::MeshRenderer* mesh(eng::GameObject* o, MeshShape shape, Color c, Vec3 size = {1, 1, 1},
                        Vec3 offset = {}) {
  auto* r = o->addComponent<eng::MeshRenderer>();
  r->shape = shape;
  r->color = c;
  r->size = size;
  r->offset = offset;
  return r;
}

// The material registry is not tied to a world, so a second scene finds these names already there;
// each is added only when missing. Must run before buildTestScene looks the names up.
void materials() {
  const uint32_t floors[8] = {0xb9d98c, 0xe6cf9a, 0xcfd8e6, 0xd9b48c, 0xa7c7a0, 0xe0e0e0, 0xc2b0d8, 0xe8c0a0};
  const char* tex[8] = {"grass", "sand", "tile", "dirt", "grass", "snow", "stone", "wood"};
  for (int i = 0; i < 8; ++i) {
    std::string name = "Test/Land " + std::to_string(i + 1);
    if (!eng::Materials::find(name)) eng::Materials::add({name, Color::hex(floors[i]), tex[i]});
  }
  const uint32_t walls[4] = {0xc9a27a, 0x9fb4c8, 0xb8a0c8, 0xa8c890};
  const char* wallTex[4] = {"brick", "stone", "brick", "stone"};
  for (int i = 0; i < 4; ++i) {
    std::string name = "Test/Block " + std::to_string(i + 1);
    if (!eng::Materials::find(name)) eng::Materials::add({name, Color::hex(walls[i]), wallTex[i]});
  }
  if (!eng::Materials::find("Test/Sand")) eng::Materials::add({"Test/Sand", Color::hex(0xe8d3a0), "sand"});
  if (!eng::Materials::find("Test/Ice")) eng::Materials::add({"Test/Ice", Color::hex(0xd8f0ff), "ice"});
}

// A perfect maze of rows x cols cells by depth-first carving: true = wall.
std::vector<std::vector<bool>> carve(int rows, int cols, std::mt19937& rng) {
  std::vector<std::vector<bool>> wall(rows, std::vector<bool>(cols, true));
  // The stack holds the path from (1, 1) to the current cell. A cell is pushed once, when it is
  // opened, and popped when it has no closed neighbour left, so the loop ends with every odd cell
  // reached.
  std::vector<std::pair<int, int>> stack{{1, 1}};
  wall[1][1] = false;
  while (!stack.empty()) {
    auto [r, c] = stack.back();
    int dirs[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
    std::vector<int> open;
    for (int d = 0; d < 4; ++d) {
      int nr = r + dirs[d][0], nc = c + dirs[d][1];
      // The bounds keep the outer border closed, and a cell that is still wall has not been
      // visited yet; that test is what prevents loops.
      if (nr > 0 && nr < rows - 1 && nc > 0 && nc < cols - 1 && wall[nr][nc]) open.push_back(d);
    }
    if (open.empty()) {
      stack.pop_back();
      continue;
    }
    // A plain remainder is used, not a standard distribution, so the same seed gives the same maze
    // with every standard library.
    int d = open[rng() % open.size()];
    // Half the step is the wall between the two cells: going {0, 2} from (1, 1) opens (1, 2) here
    // and (1, 3) next.
    wall[r + dirs[d][0] / 2][c + dirs[d][1] / 2] = false;
    wall[r + dirs[d][0]][c + dirs[d][1]] = false;
    stack.push_back({r + dirs[d][0], c + dirs[d][1]});
  }
  // The way in lies above cell (1, 1) and the way out below cell (rows - 2, cols - 2): for 17 x 17
  // these are (0, 1) and (16, 15).
  wall[0][1] = false;
  wall[rows - 1][cols - 2] = false;
  return wall;
}

eng::GameObject* player(eng::World& w, eng::Transform* parent, Vec3 at, int index, std::mt19937& rng) {
  // The mask leaves the top bit of each channel alone, so red and green stay below 0x80 and blue
  // at 0x80 or above: shirts differ but remain bluish.
  Color shirt = Color::hex(0x4060ff ^ static_cast<uint32_t>(rng() & 0x7f7f7f));
  auto* p = w.createObject("Player" + std::to_string(index), parent);
  p->setTag("Player");
  p->transform().setPosition(at);
  auto part = [&](const char* name, MeshShape s, Color c, Vec3 size, Vec3 pos) {
    auto* o = w.createObject(name, &p->transform());
    o->transform().setLocalPosition(pos);
    mesh(o, s, c, size);
    return o;
  };
  part("Body", MeshShape::Capsule, shirt, {0.42f, 0.5f, 0.3f}, {0, 0.55f, 0});
  part("Head", MeshShape::Sphere, Color::hex(0xffd9b8), {0.38f, 0.38f, 0.38f}, {0, 0.98f, 0});
  part("Hair", MeshShape::Sphere, Color::hex(0x4a3020), {0.4f, 0.22f, 0.4f}, {0, 1.1f, -0.02f});
  part("ArmL", MeshShape::Capsule, shirt, {0.12f, 0.4f, 0.12f}, {-0.28f, 0.58f, 0});
  part("ArmR", MeshShape::Capsule, shirt, {0.12f, 0.4f, 0.12f}, {0.28f, 0.58f, 0});
  part("LegL", MeshShape::Cylinder, Color::hex(0x303848), {0.14f, 0.34f, 0.14f}, {-0.1f, 0.17f, 0});
  part("LegR", MeshShape::Cylinder, Color::hex(0x303848), {0.14f, 0.34f, 0.14f}, {0.1f, 0.17f, 0});
  part("Weapon", MeshShape::Cube, Color::hex(0xc0c8d0), {0.05f, 0.5f, 0.05f}, {0.36f, 0.7f, 0.1f});
  // The quarter turn about z lays the disc's thin axis along x, so that it stands upright beside
  // the arm.
  part("Shield", MeshShape::Cylinder, Color::hex(0xa06030), {0.3f, 0.04f, 0.3f}, {-0.36f, 0.6f, 0.05f})
      ->transform()
      .setLocalEulerAngles({0, 0, 90});
  auto* label = w.createObject("Name", &p->transform());
  label->transform().setLocalPosition({0, 1.5f, 0});
  auto* t = label->addComponent<eng::TextMesh>();
  // Together the names hold characters of all three font faces, and one has colour tags. From
  // index 5 on the names repeat with the number added: index 5 is "Runner 5".
  const char* names[] = {"Runner", "[FFE400]Lv.7[ffffff] 달리기", "走る人", "Corredor", "นักวิ่ง"};
  t->text = std::string(names[index % 5]) + (index >= 5 ? " " + std::to_string(index) : "");
  t->characterSize = 0.08f;
  t->fontSize = 40;
  return p;
}

}  // namespace

void addTestRunners(eng::World& w, eng::Transform* parent, const std::vector<Vec3>& spots, bool moving,
                    unsigned seed) {
  // Has a generator of its own, so adding runners does not disturb the draws of the caller.
  std::mt19937 rng(seed);
  for (size_t i = 0; i < spots.size(); ++i) {
    auto* p = player(w, parent, spots[i], static_cast<int>(i), rng);
    if (moving) {
      auto* run = p->addComponent<Runner>();
      // Radii cycle through 0.6, 0.9 and 1.2 and speeds through 0.8 to 1.4, so runners are out of
      // step. The circles take no account of walls.
      run->radius = 0.6f + (i % 3) * 0.3f;
      run->speed = 0.8f + (i % 4) * 0.2f;
      run->phase = static_cast<float>(i);
    }
  }
}

eng::GameObject* buildTestScene(eng::World& w, const TestSceneOptions& opt) {
  materials();
  std::mt19937 rng(opt.seed);
  auto* maze = w.createObject("MazeHolder");
  int x0 = 0, z0 = 0;
  Vec3 firstStart{};
  std::vector<Vec3> runnerSpots;
  for (int n = 0; n < 8; ++n) {
    int rows = kLargestStages[n][0], cols = kLargestStages[n][1];
    auto* holder = w.createObject("Map" + std::to_string(n), &maze->transform());
    auto wall = carve(rows, cols, rng);
    const eng::Material* blockMat = eng::Materials::find("Test/Block " + std::to_string(n % 4 + 1));
    int counter = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (!wall[r][c]) {
          // Both indices are odd here, so these cells are always carved. The limit of 64 is
          // reached within the fourth stage (12 + 16 + 28 + 8).
          if (r % 4 == 1 && c % 6 == 1 && runnerSpots.size() < 64)
            runnerSpots.push_back({float(x0 + c), 0, float(z0 + r)});
          continue;
        }
        auto* b = w.createObject("Block", &holder->transform());
        // The count goes up for every wall cell, border included, and starts again in each stage.
        // Each 35th block is special unless it lies on the border: the 35th is sand (odd), the
        // 70th ice (even).
        bool special = ++counter % 35 == 0 && r > 0 && c > 0 && r < rows - 1 && c < cols - 1;
        const eng::Material* m = blockMat;
        if (special) m = eng::Materials::find(counter % 2 ? "Test/Sand" : "Test/Ice");
        b->setTag(special ? (counter % 2 ? "Block_Sand" : "Block_Ice") : "Block_Normal");
        b->transform().setPosition({float(x0 + c), 0, float(z0 + r)});
        b->setStatic(true);
        auto* mr = mesh(b, MeshShape::Cube, Color::white(), {1, 1, 1}, {0, 0.5f, 0});
        mr->material = m;
      }
    // The tunnel into the stage, part of its holder.
    if (n >= 1) {
      // Fills the one-row gap at z0 - 1 between the previous stage's exit and this one's entry;
      // the first stage has none before it.
      auto* tunnel = w.createObject("Tunnel", &holder->transform());
      tunnel->transform().setLocalPosition({x0 + 0.5f, -1, z0 - 1.0f});
      tunnel->setStatic(true);
      mesh(tunnel, MeshShape::Cube, Color::hex(0x505860), {2, 0.3f, 1}, {0, 1.2f, 0});
    }
    // Comes after the blocks and the tunnel are placed and marked static. The floor and the
    // pickups hang under the maze object instead, outside this batch.
    eng::staticBatch(*holder);
    // Floor.
    auto* land = w.createObject("Land", &maze->transform());
    land->transform().setLocalScale({float(cols), 0.1f, float(rows)});
    // Cells are centred on whole coordinates, so a stage spans x0 - 0.5 to x0 + cols - 0.5; with
    // 17 columns the middle is x0 + 8.
    land->transform().setLocalPosition({x0 + cols / 2.0f - 0.5f, -0.5f, z0 + rows / 2.0f - 0.5f});
    auto* lr = mesh(land, MeshShape::Cube, Color::white());
    lr->material = eng::Materials::find("Test/Land " + std::to_string(n + 1));
    // One texture repeat per cell, since a single cube is stretched over the whole stage.
    lr->textureScale = {float(cols), float(rows)};
    // Key box at the exit, a key and coins in the stage.
    auto* box = w.createObject("KeyBox", &maze->transform());
    box->transform().setLocalPosition({float(x0 + cols - 2), 0, float(z0 + rows - 1)});
    mesh(box, MeshShape::Cube, Color::hex(0x8a5a2a), {0.9f, 0.9f, 0.9f}, {0, 0.45f, 0});
    mesh(w.createObject("Lock", &box->transform()), MeshShape::Torus, Color::hex(0xffd040),
         {0.4f, 0.4f, 0.4f}, {0, 0.95f, 0});
    auto* caption = w.createObject("Caption", &box->transform());
    caption->transform().setLocalPosition({0, 1.6f, 0});
    auto* ct = caption->addComponent<eng::TextMesh>();
    ct->text = "Stage " + std::to_string(n + 1);
    ct->color = Color::hex(0xFAED7D);
    if (n == 0) firstStart = {float(x0 + 1), 0, float(z0 + 1)};
    for (int k = 0; k < 12; ++k) {
      // Picks odd rows and columns only, so a pickup never lands in a wall; with 17 columns the
      // offsets are 1, 3 ... 15. Two pickups may share a cell. Braces fix the order of the two
      // draws, x before z.
      Vec3 spot{float(x0 + 1 + 2 * (rng() % ((cols - 1) / 2))), 0,
                float(z0 + 1 + 2 * (rng() % ((rows - 1) / 2)))};
      // Each stage gets one key, eight coins (k = 1 to 8) and three orbs.
      auto* coin = w.createObject(k == 0 ? "Key" : k < 9 ? "Coin" : "Orb", &maze->transform());
      coin->transform().setLocalPosition(spot + Vec3{0, 0.45f, 0});
      if (k == 0) {
        mesh(coin, MeshShape::Diamond, Color::hex(0xffd040), {0.35f, 0.5f, 0.35f});
      } else if (k < 9) {
        // The tilt is kept in the renderer, so the object's own rotation stays free for the spin
        // about y below.
        mesh(coin, MeshShape::Cylinder, Color::hex(0xffc020), {0.45f, 0.06f, 0.45f})->rotation = {90, 0, 0};
      } else {
        mesh(coin, MeshShape::Sphere, Color::hex(0x40a0ff, 0.8f), {0.35f, 0.35f, 0.35f});
        auto* ps = coin->addComponent<eng::ParticleSystem>();
        ps->loop = true;
        ps->color = Color::hex(0x80c0ff);
        ps->size = 0.12f;
        ps->rate = 12;
        ps->play();
      }
      if (opt.moving) coin->addComponent<eng::TweenRotation>()->degreesPerSecond = {0, 120, 0};
    }
    // Puts the next entry column, x0 + 1, on this exit column: after 17 columns x0 is 14, and 14 +
    // 1 = 17 - 2. The extra row in z leaves room for the tunnel.
    x0 += cols - 3;
    z0 += rows + 1;
  }
  // The start fence and a flag at the goal.
  auto* fence = w.createObject("Fence");
  fence->transform().setPosition({1, 0, 0});
  mesh(fence, MeshShape::Cube, Color::hex(0xd04040, 0.7f), {1, 1.2f, 0.15f}, {0, 0.6f, 0});
  auto* flag = w.createObject("Flag");
  // By now x0 and z0 have moved past the last stage; in its 27 x 69 grid this is row 25, column
  // 64, three columns before the exit.
  flag->transform().setPosition({float(x0 - 2), 0, float(z0 - 3)});
  mesh(flag, MeshShape::Cylinder, Color::hex(0xe0e0e0), {0.06f, 1.6f, 0.06f}, {0, 0.8f, 0});
  auto* cloth = w.createObject("Cloth", &flag->transform());
  cloth->transform().setLocalPosition({0.3f, 1.35f, 0});
  mesh(cloth, MeshShape::Quad, Color::hex(0xff4040), {0.6f, 0.4f, 1});
  auto* sprite = w.createObject("Marker");
  sprite->transform().setPosition(firstStart + Vec3{1, 1.4f, 1});
  sprite->addComponent<eng::SpriteRenderer>()->sprite = "KeyMarker";

  // Runners.
  auto* pm = w.createObject("PlayerManager");
  // The first runner starts at the first stage's entry cell. The others take every third gathered
  // place; 3 and 64 share no factor, so places repeat only from the 65th runner on.
  std::vector<Vec3> spots;
  for (int i = 0; i < opt.players; ++i)
    spots.push_back(i == 0 ? firstStart : runnerSpots[static_cast<size_t>(i * 3) % runnerSpots.size()]);
  addTestRunners(w, &pm->transform(), spots, opt.moving, opt.seed);
  // With no players this stays null; the camera then has no target, and the caller gets null back.
  eng::GameObject* first =
      pm->transform().childCount() > 0 ? &pm->transform().child(0)->gameObject() : nullptr;
  // Camera.
  auto* cam = w.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setEulerAngles({60, 0, 0});
  cam->addComponent<eng::Camera>();
  cam->addComponent<eng::AudioListener>();
  auto* follow = cam->addComponent<Follow>();
  follow->target = first;
  follow->height = 6;
  // Called once by hand so that the camera is in place before the first frame.
  follow->onUpdate();

  if (!opt.ui) return first;
  // The variable may share its name with the namespace: before :: the compiler looks only for
  // namespaces and types, so ui::Root still resolves.
  auto* ui = w.createObject("UI Root");
  ui->addComponent<ui::Root>();
  // Without a parent a widget hangs under the UI root; with one, x and y count from that parent.
  auto widget = [&](const char* name, float x, float y, eng::Transform* parent = nullptr) {
    auto* o = w.createObject(name, parent ? parent : &ui->transform());
    o->transform().setLocalPosition({x, y, 0});
    return o;
  };
  auto* top = widget("TopBar", 0, 330);
  auto* bar = top->addComponent<ui::Sprite>();
  bar->sprite = "ui:box";
  bar->size = {1280, 60};
  bar->color = Color::hex(0x1b2433, 0.6f);
  auto* gold = widget("GoldIcon", -590, 330)->addComponent<ui::Sprite>();
  gold->sprite = "Coin";
  gold->size = {44, 44};
  gold->depth = 2;
  auto* goldLabel = widget("GoldLabel", -500, 330)->addComponent<ui::Label>();
  goldLabel->setText("[FFE400]1,250");
  goldLabel->size = {120, 40};
  goldLabel->fontSize = 28;
  goldLabel->depth = 2;
  goldLabel->align = ui::Label::Align::Left;
  const char* langs[] = {"[ffffff]Maze Race", "[5CD1E5]미로 레이스", "[FAED7D]迷路レース",
                         "Carrera del laberinto", "[B2EBF4]การแข่งขันเขาวงกต"};
  for (int i = 0; i < 5; ++i) {
    // One label per language, 40 apart downwards: y runs from 260 to 100.
    auto* l = widget("Lang", 380, 260 - i * 40.0f)->addComponent<ui::Label>();
    l->setText(langs[i]);
    l->size = {480, 40};
    l->fontSize = 26;
    l->align = ui::Label::Align::Right;
    l->depth = 3;
  }
  auto* skill = widget("Skill1", 560, -260)->addComponent<ui::Sprite>();
  skill->sprite = "Skill_Dash";
  skill->size = {110, 110};
  // Same place and size as the skill icon, told apart by depth: a dark disc with 0.35 of its
  // circle filled.
  auto* dial = widget("Cooldown", 560, -260)->addComponent<ui::Sprite>();
  dial->sprite = "ui:circle";
  dial->size = {110, 110};
  dial->color = Color{0, 0, 0, 0.55f};
  dial->fill = 0.35f;
  dial->radialFill = true;
  dial->depth = 1;
  auto* button = widget("SpawnButton", 0, -300);
  auto* b = button->addComponent<ui::Button>();
  b->size = {220, 64};
  auto* face = button->addComponent<ui::Sprite>();
  face->sprite = "ui:box";
  face->size = {220, 64};
  face->color = Color::hex(0x3c8dde);
  button->addComponent<ui::TouchArea>()->size = {220, 64};
  // A child of the button, so the caption moves along with it.
  auto* bl = widget("Text", 0, 0, &button->transform())->addComponent<ui::Label>();
  bl->setText("Start");
  bl->fontSize = 30;
  bl->depth = 1;
  auto* slider = widget("Volume", -480, 260)->addComponent<ui::Slider>();
  slider->size = {240, 30};
  slider->color = Color::hex(0x7fd67f);
  auto* stick = widget("Joystick", -480, -200);
  auto* j = stick->addComponent<input::Joystick>();
  j->size = {220, 220};
  return first;
}

}  // namespace client
