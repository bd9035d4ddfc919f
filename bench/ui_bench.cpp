// UI toolkit hot paths: making components from a package, a battle frame of many moving
// objects, taking pooled objects on and off the stage, and scrolling a long virtual list.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace {

constexpr const char* kPackage = R"({
  "name": "Bench",
  "components": [
    {"name": "Enemy", "size": [80, 80],
     "controllers": [{"name": "viewCtr", "pages": ["none", "slow", "frozen", "critical", "poison"]}],
     "children": [
       {"type": "image", "name": "body", "size": [80, 80]},
       {"type": "text", "name": "title", "xy": [0, -30], "size": [80, 30], "text": "100"}
     ]},
    {"name": "Button", "type": "button", "size": [200, 80],
     "children": [{"type": "image", "name": "bg", "size": [200, 80]}, {"type": "text", "name": "title", "size": [200, 80]}]},
    {"name": "Row", "type": "button", "size": [1000, 120],
     "children": [{"type": "text", "name": "title"}, {"type": "text", "name": "num"}, {"name": "getBtn", "src": "Button"}]},
    {"name": "Screen", "size": [1080, 2160],
     "controllers": [{"name": "viewCtr", "pages": ["a", "b", "c"]}],
     "children": [
       {"type": "image", "name": "bg", "size": [1080, 2160]},
       {"type": "text", "name": "title", "text": "标题"},
       {"name": "okBtn", "src": "Button"}, {"name": "backBtn", "src": "Button"}, {"name": "helpBtn", "src": "Button"},
       {"type": "progress", "name": "bar", "value": 3, "max": 10},
       {"type": "combo", "name": "box", "items": ["a", "b", "c"], "values": ["0", "1", "2"]},
       {"type": "list", "name": "list", "size": [1000, 1200], "defaultItem": "ui://Bench/Row", "virtual": true},
       {"type": "group", "name": "g"}, {"type": "text", "name": "inGroup", "group": "g"},
       {"type": "loader", "name": "icon"}, {"type": "graph", "name": "model"}
     ],
     "transitions": [{"name": "show", "autoPlay": true, "labels": {"end": 0.3},
                      "items": [{"type": "scale", "duration": 0.3, "start": [0, 0], "end": [1, 1]}]}]}
  ]
})";

void Fresh() {
  engine::Engine::Reset();
  ui::Reset();
  tween::Tweens::Reset();
  ui::Package::AddPackage(kPackage, "UI/Bench", {});
}

void BM_CreateScreen(benchmark::State& state) {
  Fresh();
  for (auto _ : state) {
    auto screen = ui::Package::CreateObject("Bench", "Screen");
    benchmark::DoNotOptimize(screen.get());
    screen->Dispose();
  }
  engine::Engine::Step(0);  // releases the buried scene objects
}
BENCHMARK(BM_CreateScreen);

void BM_CreateEnemy(benchmark::State& state) {
  Fresh();
  for (auto _ : state) {
    auto enemy = ui::Package::CreateObject("Bench", "Enemy");
    benchmark::DoNotOptimize(enemy.get());
    enemy->Dispose();
  }
  engine::Engine::Step(0);
}
BENCHMARK(BM_CreateEnemy);

// One battle frame: every enemy steps along, a tenth of them change their text, then the
// engine runs its frame.
void BM_FrameOfMovingObjects(benchmark::State& state) {
  Fresh();
  auto space = std::make_shared<ui::Component>();
  space->SetSize(1080, 2160);
  ui::Root::inst().AddChild(space);
  std::vector<std::shared_ptr<ui::Component>> enemies;
  for (int i = 0; i < state.range(0); ++i) {
    auto e = std::static_pointer_cast<ui::Component>(ui::Package::CreateObject("Bench", "Enemy"));
    space->AddChild(e);
    enemies.push_back(std::move(e));
  }
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < enemies.size(); ++i) {
      auto& e = enemies[i];
      e->SetXY(e->x() + 1.5f, e->y() + 0.5f);
      if ((i + static_cast<size_t>(frame)) % 10 == 0) e->GetChildAt(1)->SetText(std::to_string(frame));
    }
    engine::Engine::Step(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfMovingObjects)->Arg(100)->Arg(1000);

// Spawning and despawning pooled objects: each moves onto the stage and off again.
void BM_PoolCycle(benchmark::State& state) {
  Fresh();
  auto space = std::make_shared<ui::Component>();
  ui::Root::inst().AddChild(space);
  std::vector<ui::Object::Ptr> pool;
  for (int i = 0; i < 1000; ++i) pool.push_back(ui::Package::CreateObject("Bench", "Enemy"));
  for (auto _ : state) {
    for (auto& e : pool) space->AddChild(e);
    for (auto& e : pool) e->RemoveFromParent();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PoolCycle);

void BM_VirtualListScroll(benchmark::State& state) {
  Fresh();
  auto screen = std::static_pointer_cast<ui::Component>(ui::Package::CreateObject("Bench", "Screen"));
  ui::Root::inst().AddChild(screen);
  auto list = screen->GetChild<ui::List>("list");
  int rendered = 0;
  list->itemRenderer = [&](int index, const ui::Object::Ptr& item) {
    ++rendered;
    item->SetText(std::to_string(index));
  };
  list->SetNumItems(1000);
  float y = 0;
  for (auto _ : state) {
    y += 37;
    if (y > list->scrollPane().contentHeight()) y = 0;
    list->scrollPane().SetPosY(y);
  }
  benchmark::DoNotOptimize(rendered);
}
BENCHMARK(BM_VirtualListScroll);

}  // namespace
