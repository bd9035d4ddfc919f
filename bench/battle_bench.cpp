// The battle: the cost of one frame (the field's step and the bullets' hooks) with 10, 100 and
// 1,000 live enemies against six batteries with gems, and ten minutes (36,000 frames) of the
// idle battle on stage 10000, whose live objects and pools must not grow.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/FightBatteryView.h"
#include "battle/FightEnemy.h"
#include "battle/FightSpaceView.h"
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

// A fresh engine and UI over the shipped resources, the models and both packages.
RoleModel* Fresh() {
  engine::Log::SetEnabled(false);
  engine::Engine::Reset();
  ui::Reset();
  tween::Tweens::Reset();
  UIManager::ResetForTests();
  engine::Prefs::UseMemory();
  engine::Resources::SetRoots(engine::SplitNonEmpty(TORVESSA_RESOURCE_DIRS, ':'));
  if (!Loader::Init()) return nullptr;
  GameModel::Init();
  UIManager::LoadResource("Common", true);
  UIManager::LoadResource("Main");
  ListExtension::Seed(3);
  Utility::SeedRandom(3);
  auto* role = GameModel::Get<RoleModel>();
  if (role != nullptr) role->main().playerId = "bench";
  return role;
}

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

FightSpaceView* Field(SelectType mode, const char* component) {
  auto made = std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject("Main", component));
  if (!made) return nullptr;
  ui::Root::inst().AddChild(made);
  FightSpaceView* field = UIManager::AddComponent<FightSpaceView>(made.get(), true);
  if (field != nullptr) field->SetSelectType(mode);
  return field;
}

size_t Bullets(const FightSpaceView& field) {
  size_t n = 0;
  for (auto& child : field.space->children()) n += child->name().starts_with("组件-子弹-");
  return n;
}

// One frame of a diamond battle with `enemies` endless enemies spread along the paths (they
// come 0.02 s apart and creep), six batteries firing at them.
void BM_BattleFrame(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  RoleModel* role = Fresh();
  FightSpaceView* field = role != nullptr ? Field(SelectType::钻石本, "组件-战斗区域-钻石") : nullptr;
  if (field == nullptr) {
    state.SkipWithError("the shipped resources are missing");
    return;
  }
  const Json row = {{"time", 0}, {"inter", 0.02}, {"num", enemies}, {"mov", 0.3}, {"hp", -1}, {"size", 80}};
  const Json stage = {{"number", kStage}, {"name", "bench"}, {"data", Json::array({row})}, {"timetype", 100000}};
  SysNumberController::Append(stage.dump());
  field->FreshHeroes(Squad(*role, 6, 30), true, nullptr);
  field->Enter(SysNumberController::GetByNumber(kStage));
  int warm = 0;
  while (field->enemys().size() < static_cast<size_t>(enemies) && warm++ < 100000) engine::Engine::Step(kFrame);
  engine::Engine::Run(120, kFrame);
  for (auto _ : state) engine::Engine::Step(kFrame);
  if (!field->start() || field->enemys().size() != static_cast<size_t>(enemies)) state.SkipWithError("the battle ended");
  state.counters["enemies"] = static_cast<double>(field->enemys().size());
  state.counters["bullets"] = static_cast<double>(Bullets(*field));
  state.SetComplexityN(enemies);
  field->Exit();
}
BENCHMARK(BM_BattleFrame)->Arg(10)->Arg(100)->Arg(1000)->Iterations(2000)->Unit(benchmark::kMicrosecond)->Complexity();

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
