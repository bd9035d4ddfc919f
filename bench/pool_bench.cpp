// The pools: one take and one give-back with n components (or scene objects) in the pool,
// for n from 10 to 10,000. Each costs the same at every n:
//   *_Free:  n free; take the oldest onto a parent, give it back.
//   *_InUse: n in use; give back the oldest taken, take one again (ControllerPool: with its
//            controller, through a view, as the battle field takes its enemies). The oldest
//            is the first of its n siblings (on the layer, or among the top-level objects):
//            it leaves a hole in its parent's ordered child list, which is closed when the
//            list is next read in order or once holes outnumber children.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>

#include "battle/FightEnemy.h"
#include "bench/bench_fixture.h"
#include "core/PoolerManager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"
#include "view/UIManager.h"

namespace {

constexpr const char* kComponent = "组件-敌人-60";

// A fresh game UI over the shipped resources; the layer the components go on.
std::shared_ptr<ui::Component> FreshUi() {
  if (benchfixture::Fresh() == nullptr) return nullptr;
  auto layer = std::make_shared<ui::Component>();
  ui::Root::inst().AddChild(layer);
  return layer;
}

ui::Component* Take(ui::Component* layer) {
  return UIManager::GetGComponent<ui::Component>(layer, "Main", kComponent);
}

// A fresh UI with n components of the pool taken onto a layer (nullptr: no resources).
std::shared_ptr<ui::Component> TakeMany(benchmark::State& state, std::deque<ui::Component*>& taken) {
  auto layer = FreshUi();
  if (!layer) {
    state.SkipWithError("the shipped resources are missing");
    return nullptr;
  }
  for (int64_t i = 0; i < state.range(0); ++i) taken.push_back(Take(layer.get()));
  state.SetComplexityN(state.range(0));
  return layer;
}

void BM_ComponentPool_Free(benchmark::State& state) {
  std::deque<ui::Component*> taken;
  auto layer = TakeMany(state, taken);
  if (!layer) return;
  for (ui::Component* c : taken) UIManager::PutGComponet(c);
  for (auto _ : state) UIManager::PutGComponet(Take(layer.get()));
  state.counters["free"] = static_cast<double>(UIManager::FreeCount(kComponent));
}
BENCHMARK(BM_ComponentPool_Free)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kNanosecond)->Complexity();

void BM_ComponentPool_InUse(benchmark::State& state) {
  std::deque<ui::Component*> taken;
  auto layer = TakeMany(state, taken);
  if (!layer) return;
  for (auto _ : state) {
    UIManager::PutGComponet(taken.front());
    taken.pop_front();
    taken.push_back(Take(layer.get()));
  }
  state.counters["inUse"] = static_cast<double>(UIManager::UsingCount(kComponent));
}
BENCHMARK(BM_ComponentPool_InUse)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kNanosecond)->Complexity();

// A view that takes pooled enemies with their controllers, as the battle field does: each take
// also lists the controller among the view's child classes.
class Taker : public UIComponent {
 public:
  ui::Component* Take(ui::Component* layer) {
    FightEnemy* enemy = GetGComponentAndBindComponent<ui::Component, FightEnemy>(layer, "Main", kComponent, "", true);
    return enemy != nullptr ? enemy->view : nullptr;
  }
};

void BM_ControllerPool_InUse(benchmark::State& state) {
  auto layer = FreshUi();
  if (!layer) {
    state.SkipWithError("the shipped resources are missing");
    return;
  }
  auto taker = BaseComponent::New<Taker>();
  std::deque<ui::Component*> taken;
  for (int64_t i = 0; i < state.range(0); ++i) taken.push_back(taker->Take(layer.get()));
  for (auto _ : state) {
    UIManager::PutGComponet(taken.front());
    taken.pop_front();
    taken.push_back(taker->Take(layer.get()));
  }
  state.counters["inUse"] = static_cast<double>(UIManager::UsingCount(kComponent));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ControllerPool_InUse)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kNanosecond)->Complexity();

// Scene objects through PoolerManager, cloned from one template.
std::shared_ptr<engine::SceneObject> FreshScene() {
  engine::Log::SetEnabled(false);
  engine::Engine::Reset();
  PoolerManager::Reset();
  auto proto = std::make_shared<engine::SceneObject>("effect");
  proto->SetActive(false);
  PoolerManager::OnLoad([proto](const std::string&, const std::string&) -> engine::ObjectPtr { return proto; });
  return proto;
}

void BM_ScenePool_Free(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  auto proto = FreshScene();
  std::deque<engine::SceneObject*> taken;
  for (size_t i = 0; i < n; ++i) taken.push_back(PoolerManager::Get("effect"));
  for (engine::SceneObject* go : taken) PoolerManager::Set(go, true);
  for (auto _ : state) PoolerManager::Set(PoolerManager::Get("effect"), true);
  state.SetComplexityN(state.range(0));
  PoolerManager::Reset();
}
BENCHMARK(BM_ScenePool_Free)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kNanosecond)->Complexity();

void BM_ScenePool_InUse(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  auto proto = FreshScene();
  std::deque<engine::SceneObject*> taken;
  for (size_t i = 0; i < n; ++i) taken.push_back(PoolerManager::Get("effect"));
  for (auto _ : state) {
    PoolerManager::Set(taken.front(), true);
    taken.pop_front();
    taken.push_back(PoolerManager::Get("effect"));
  }
  state.SetComplexityN(state.range(0));
  PoolerManager::Reset();
}
BENCHMARK(BM_ScenePool_InUse)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kNanosecond)->Complexity();

}  // namespace
