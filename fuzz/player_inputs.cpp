// What another client sends about its player object: the spawn data a copy is
// built from, and the position stream records it then follows. A copy built
// from any data, fed any records, must neither crash nor leave the finite
// world (its position, rotation and scale stay finite numbers).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ViewManager.h"
#include "match/player/PlayerSpawn.h"
#include "match/player/Player_Controller.h"
#include "match/player/Player_Position.h"
#include "platform/engine/engine.h"
#include "platform/net/net.h"
#include "scene/scene.h"

namespace {

// Reads values out of the fuzzer's bytes.
struct Reader {
  const uint8_t* p;
  size_t n;
  bool more() const { return n > 0; }
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  template <class T>
  T raw() {
    T v{};
    uint8_t b[sizeof(T)] = {};
    for (auto& x : b) x = byte();
    std::memcpy(&v, b, sizeof(T));
    return v;
  }
  eng::Value value() {
    switch (byte() % 6) {
      case 0:
        return raw<int32_t>();
      case 1:
        return raw<float>();
      case 2: {
        std::string s;
        for (int len = byte(); len > 0 && more(); --len) s.push_back(static_cast<char>(byte()));
        return s;
      }
      case 3:
        return eng::Vec3{raw<float>(), raw<float>(), raw<float>()};
      case 4: {
        // A character record with fuzzed numbers, so that the reader's range checks are reached.
        character c;
        c.head = raw<int32_t>();
        c.weapon = raw<int32_t>();
        c.hp = raw<int32_t>();
        c.grade = raw<int32_t>();
        c.skill1 = byte() % 50;
        c.skill2 = byte() % 50;
        c.skill3 = byte() % 50;
        c.speed = raw<float>();
        c.view = raw<float>();
        if (!std::isfinite(c.speed)) c.speed = 1;
        if (!std::isfinite(c.view)) c.view = 4.5f;
        return c.toJson();
      }
      default:
        return {};
    }
  }
};

struct Client {
  eng::World world{eng::WorldConfig{"fuzz", 0.02f, 1.0f / 3, 5, false}};
  eng::World::Scope scope{world};
  Client() {
    scene::registerAll();
    auto* vm = world.createObject("ViewManager")->addComponent<ViewManager>();
    for (int i = 0; i <= 8; ++i) vm->SS.push_back("Badge" + std::to_string(i));
    world.createObject("PlayerManager");
    world.frame(0.02f);
  }
};

bool finite(const eng::Transform& t) {
  const eng::Quat q = t.rotation();
  return t.position().isFinite() && t.localScale().isFinite() && std::isfinite(q.x) && std::isfinite(q.y) &&
         std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Client client;
  eng::World::Scope scope(client.world);
  Reader in{data, size};

  eng::ValueList spawn;
  for (int items = in.byte() % 5; items > 0; --items) spawn.push_back(in.value());
  PlayerSpawn read;
  ReadPlayerSpawn(spawn, read);
  const int r = Player_Controller::Rating(read.ch);
  if (r < 0 || r > 8 || read.ch.grade < 0 || read.ch.grade > 8) std::abort();

  eng::GameObject* obj = eng::instantiate("Player/Player", {1, 0, 1}, eng::Quat{});
  obj->getComponent<net::NetworkView>()->bind(77, 2, spawn);
  auto* position = obj->getComponent<tarvolune::Player_Position>();
  client.world.frame(0.02f);
  while (in.more()) {
    eng::ValueList record;
    for (int k = in.byte() % 7; k > 0; --k) record.push_back(in.value());
    net::Stream s(false, std::move(record));
    position->serializeView(s, net::MessageInfo{2, 0});
    client.world.frame(0.02f);
    if (!finite(obj->transform())) std::abort();
  }
  eng::destroy(obj);
  client.world.frame(0.02f);
  return 0;
}
