// The battle: the cost of one frame (the field's step and the bullets' hooks) with 10 to
// 10,000 live enemies against six batteries with gems, next to a bare loop over the same
// enemies' positions side by side (each enemy one step toward its next point, each battery the
// nearest enemy in reach by squared distances), also both in turn in one benchmark; and ten minutes (36,000 frames) of the idle
// battle on stage 10000, whose live objects and pools must not grow.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/FightBatteryView.h"
#include "battle/FightEnemy.h"
#include "battle/FightSpaceView.h"
#include "bench/bench_fixture.h"
#include "bench/side_by_side.h"
#include "core/GameModel.h"
#include "core/ListExtension.h"
#include "core/Loader.h"
#include "core/Utility.h"
#include "data/ConfigTables.h"
#include "data/RoleModel.h"
#include "data/SysNumber.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/text.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "view/UIManager.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kStage = 99001;
constexpr float kFrame = 1.0f / 60;

using benchfixture::Field;
using benchfixture::Fresh;

// Six turrets of the five kinds with slow, freeze, poison and critical gems.
std::vector<int32_t> Squad(RoleModel& role, int count, int level) {
  const std::vector<std::vector<int32_t>> gems{{101, 701}, {201, 601}, {101, -1}, {601, 0}, {701, 201}, {602, 102}};
  std::vector<int32_t> ids;
  for (int i = 0; i < count; ++i) {
    Hero& hero = role.heroDict[i + 1];
    hero.id = i + 1;
    hero.sysId = i % 5 + 1;
    hero.level = level;
    hero.star = 3;
    hero.gems = gems[static_cast<size_t>(i) % gems.size()];
    ids.push_back(i + 1);
  }
  return ids;
}

size_t Bullets(const FightSpaceView& field) {
  size_t n = 0;
  for (auto& child : field.space->children()) n += child->name().starts_with("组件-子弹-");
  return n;
}

// A diamond battle with `enemies` endless enemies spread along the paths (rows of 1,000 that
// come 0.02 s apart and creep), six batteries firing at them, after its warm-up.
FightSpaceView* Battle(benchmark::State& state, int enemies) {
  RoleModel* role = Fresh();
  FightSpaceView* field = role != nullptr ? Field(SelectType::钻石本, "组件-战斗区域-钻石") : nullptr;
  if (field == nullptr) {
    state.SkipWithError("the shipped resources are missing");
    return nullptr;
  }
  Json rows = Json::array();
  for (int left = enemies; left > 0; left -= 1000)
    rows.push_back({{"time", 0}, {"inter", 0.02}, {"num", std::min(left, 1000)}, {"mov", 0.3}, {"hp", -1}, {"size", 80}});
  const Json stage = {{"number", kStage}, {"name", "bench"}, {"data", rows}, {"timetype", 100000}};
  SysNumberController::Append(stage.dump());
  field->FreshHeroes(Squad(*role, 6, 30), true, nullptr);
  field->Enter(SysNumberController::GetByNumber(kStage));
  int warm = 0;
  while (field->enemys().size() < static_cast<size_t>(enemies) && warm++ < 100000) engine::Engine::Step(kFrame);
  engine::Engine::Run(120, kFrame);
  return field;
}

// One frame of that battle.
void BM_BattleFrame(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  FightSpaceView* field = Battle(state, enemies);
  if (field == nullptr) return;
  for (auto _ : state) engine::Engine::Step(kFrame);
  if (!field->start() || field->enemys().size() != static_cast<size_t>(enemies)) state.SkipWithError("the battle ended");
  state.counters["enemies"] = static_cast<double>(field->enemys().size());
  state.counters["bullets"] = static_cast<double>(Bullets(*field));
  const auto& places = field->EnemyPlaces();
  state.counters["walkPlain"] = static_cast<double>(
      std::count_if(places.begin(), places.end(), [](const FightSpaceView::EnemyAt& at) { return at.plain; }));
  state.SetComplexityN(enemies);
  field->Exit();
}
BENCHMARK(BM_BattleFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(2000)->Unit(benchmark::kMicrosecond)
    ->Complexity();

// The bare loop over a battle's enemies and batteries: positions and next points side by side,
// one step per enemy, then per battery the nearest enemy in reach by squared distance.
class BareLoop {
 public:
  explicit BareLoop(FightSpaceView& field) {
    for (FightEnemy* enemy : field.enemys()) {
      at_.push_back(enemy->xy());
      next_.push_back(enemy->xy() + engine::Vector2{0, 10000});
    }
    for (FightBatteryView* slot : field.GetBatterys())
      if (slot->hero() != nullptr) batteries_.push_back({slot->xy(), static_cast<float>(slot->radius() + 40)});
  }
  void Step() {
    // Locals, as a hand-written loop over the arrays would keep them.
    std::vector<engine::Vector2>& at = at_;
    const std::vector<engine::Vector2>& next = next_;
    const float step = 0.3f;
    size_t chosen = chosen_;
    for (size_t i = 0; i < at.size(); ++i) {
      const float dx = next[i].x - at[i].x, dy = next[i].y - at[i].y;
      const float d2 = dx * dx + dy * dy;
      if (d2 > 1) {
        const float k = step / std::sqrt(d2);
        at[i] = {at[i].x + dx * k, at[i].y + dy * k};
      }
    }
    for (const Battery& b : batteries_) {
      float best = b.reach * b.reach;
      size_t choice = at.size();
      for (size_t i = at.size(); i-- > 0;) {
        const float dx = at[i].x - b.xy.x, dy = at[i].y - b.xy.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 <= best) {
          best = d2;
          choice = i;
        }
      }
      chosen += choice;
    }
    chosen_ = chosen;
    benchmark::DoNotOptimize(at.data());
    benchmark::DoNotOptimize(chosen_);
  }
  size_t enemies() const { return at_.size(); }
  size_t batteries() const { return batteries_.size(); }

 private:
  struct Battery {
    engine::Vector2 xy;
    float reach;
  };
  std::vector<engine::Vector2> at_, next_;
  std::vector<Battery> batteries_;
  size_t chosen_ = 0;
};

void BM_BareLoop(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  FightSpaceView* field = Battle(state, enemies);
  if (field == nullptr) return;
  BareLoop bare(*field);
  field->Exit();
  for (auto _ : state) bare.Step();
  state.counters["enemies"] = static_cast<double>(bare.enemies());
  state.counters["batteries"] = static_cast<double>(bare.batteries());
  state.SetComplexityN(enemies);
}
BENCHMARK(BM_BareLoop)->Arg(1000)->Arg(10000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A battle frame and the bare loop over the same enemies timed in turn in every iteration, so
// that both see the same machine: "ratio" is the frame over the bare loop.
void BM_BattleFrameVsBareLoop(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  FightSpaceView* field = Battle(state, enemies);
  if (field == nullptr) return;
  BareLoop bare(*field);
  bench::Clock::duration frame{}, floor{};
  for (auto _ : state) {
    const auto t0 = bench::Clock::now();
    engine::Engine::Step(kFrame);
    const auto t1 = bench::Clock::now();
    bare.Step();
    const auto t2 = bench::Clock::now();
    frame += t1 - t0;
    floor += t2 - t1;
  }
  if (!field->start() || field->enemys().size() != static_cast<size_t>(enemies)) state.SkipWithError("the battle ended");
  bench::ReportSideBySide<std::micro>(state, "bare", floor, "frame", frame);
  state.counters["enemies"] = static_cast<double>(field->enemys().size());
  field->Exit();
}
BENCHMARK(BM_BattleFrameVsBareLoop)->Arg(1000)->Arg(10000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Bytes of the heap in use.
double HeapBytes() { return static_cast<double>(mallinfo2().uordblks); }

size_t Pooled() {
  size_t n = 0;
  for (const char* name : {"组件-敌人-60", "组件-敌人-100", "组件-子弹-18", "组件-子弹-20", "组件-子弹-24",
                                  "组件-子弹-28", "组件-子弹-32", "组件-子弹-爆炸"})
    n += UIManager::FreeCount(name) + UIManager::UsingCount(name);
  return n;
}

// Ten minutes of the idle page's battle: stage 10000, five turrets, speed 1. The counters are
// taken at the end of the run: UI objects alive, pooled components, heap bytes in use, and how
// much each grew over the second five minutes (0 when nothing grows).
void BM_IdleBattleTenMinutes(benchmark::State& state) {
  RoleModel* role = Fresh();
  FightSpaceView* field = role != nullptr ? Field(SelectType::选择挂机英雄, "组件-战斗区域-挂机") : nullptr;
  const SysNumber* stage = SysNumberController::GetByNumber(10000);
  if (field == nullptr || stage == nullptr) {
    state.SkipWithError("the shipped resources are missing");
    return;
  }
  field->FreshHeroes(Squad(*role, 5, 20), false, nullptr);
  field->Enter(stage);
  size_t objects = 0, pooled = 0, objectsHalf = 0, pooledHalf = 0;
  double heap = 0, heapHalf = 0;
  for (auto _ : state) {
    engine::Engine::Run(18000, kFrame);
    objectsHalf = ui::Object::liveCount();
    pooledHalf = Pooled();
    heapHalf = HeapBytes();
    engine::Engine::Run(18000, kFrame);
    objects = ui::Object::liveCount();
    pooled = Pooled();
    heap = HeapBytes();
  }
  state.counters["uiObjects"] = static_cast<double>(objects);
  state.counters["pooled"] = static_cast<double>(pooled);
  state.counters["heapBytes"] = heap;
  state.counters["objectsGrowth"] = static_cast<double>(objects) - static_cast<double>(objectsHalf);
  state.counters["pooledGrowth"] = static_cast<double>(pooled) - static_cast<double>(pooledHalf);
  state.counters["heapGrowth"] = heap - heapHalf;
  state.counters["enemies"] = static_cast<double>(field->enemys().size());
  if (!field->start()) state.SkipWithError("the idle battle ended");
}
BENCHMARK(BM_IdleBattleTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
