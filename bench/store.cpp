// Costs of the encrypted store and the preferences file: one encrypted read and
// write, the roster record read as the roster does it, and one atomic save of
// a store the size of a long-played profile.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "lobby/character.h"
#include "platform/engine/engine.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"

namespace {

struct Fixture {
  eng::World world{eng::WorldConfig{"bench", 0.02f, 1.0f / 3, 1, false}};
  eng::World::Scope scope{world};
  std::filesystem::path dir;
  Fixture() {
    store::secure::testing::useKeys("BenchKeyTextAbcd", "0123456789abcdef");
    dir =
        std::filesystem::temp_directory_path() / ("mazerace-bench-" + std::to_string(std::random_device{}()));
    store::open(world, dir);
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

std::string fullRoster() {
  character c;
  c.head = 27;
  c.skill1 = 3;
  CharSlots slots;
  for (int i = 1; i <= CharSlots::kSlots; ++i) *slots.slot(i) = c.toJson();
  return slots.toJson();
}

void BM_SecureSetInt(benchmark::State& state) {
  Fixture f;
  int v = 0;
  for (auto _ : state) store::SecurePrefs::SetInt("P12345Gold", ++v);
}
BENCHMARK(BM_SecureSetInt);

void BM_SecureGetInt(benchmark::State& state) {
  Fixture f;
  store::SecurePrefs::SetInt("P12345Gold", 1234);
  for (auto _ : state) benchmark::DoNotOptimize(store::SecurePrefs::GetInt("P12345Gold", 0));
}
BENCHMARK(BM_SecureGetInt);

// The roster reads and parses the whole record for every operation.
void BM_ReadFullRoster(benchmark::State& state) {
  Fixture f;
  store::SecurePrefs::SetString("P12345CharacterList", fullRoster());
  for (auto _ : state) {
    CharSlots slots;
    CharSlots::fromJson(store::SecurePrefs::GetString("P12345CharacterList", "none"), slots);
    benchmark::DoNotOptimize(slots.c15);
  }
}
BENCHMARK(BM_ReadFullRoster);

void BM_SaveProfile(benchmark::State& state) {
  Fixture f;
  for (int n = 0; n < 60; ++n) store::SecurePrefs::SetInt("P12345StageClear" + std::to_string(n), n);
  store::SecurePrefs::SetString("P12345CharacterList", fullRoster());
  for (auto _ : state) benchmark::DoNotOptimize(store::Prefs::save());
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
