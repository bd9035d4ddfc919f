// UI toolkit hot paths: loading the shipped "Main" package beside a full parse of its bytes with
// the same JSON parser (simdjson's DOM parser), making components from a package, a battle frame
// of many moving objects, taking pooled objects on and off the stage, and scrolling a long
// virtual list.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <fstream>
#include <sstream>
#include <string>

#include <memory>
#include <vector>

#include "bench/side_by_side.h"
#include "platform/engine/engine.h"
#include "platform/engine/text.h"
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

// The shipped package's bytes; empty when the generated resources are not there.
const std::string& MainPackage() {
  static const std::string text = [] {
    for (const std::string& root : engine::SplitNonEmpty(TORVESSA_RESOURCE_DIRS, ':')) {
      std::ifstream in(root + "/UI/Main/Main_fui.json", std::ios::binary);
      if (in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
      }
    }
    return std::string();
  }();
  return text;
}

// Adds the shipped package and removes it again; false when it does not load.
bool AddAndRemoveMain() {
  auto package = ui::Package::AddPackage(MainPackage(), "UI/Main", {});
  if (!package) return false;
  benchmark::DoNotOptimize(package.get());
  ui::Package::RemovePackage("Main");
  return true;
}

void BM_AddMainPackage(benchmark::State& state) {
  if (MainPackage().empty()) {
    state.SkipWithError("the generated Main package is missing");
    return;
  }
  Fresh();
  for (auto _ : state) {
    if (!AddAndRemoveMain()) {
      state.SkipWithError("the Main package does not load");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MainPackage().size()));
}
BENCHMARK(BM_AddMainPackage)->Unit(benchmark::kMicrosecond);

void BM_ParseMainPackage(benchmark::State& state) {
  if (MainPackage().empty()) {
    state.SkipWithError("the generated Main package is missing");
    return;
  }
  const simdjson::padded_string text(MainPackage());
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS) {
      state.SkipWithError("the Main package does not parse");
      return;
    }
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MainPackage().size()));
}
BENCHMARK(BM_ParseMainPackage)->Unit(benchmark::kMicrosecond);

// Loading the package and the full parse of its bytes interleaved in every iteration, so that a
// machine busy with other work slows both alike; the package is removed again after the clock
// stops, as the parser keeps its buffers. "ratio" is the load over the parse.
void BM_AddMainPackageBesideParse(benchmark::State& state) {
  if (MainPackage().empty()) {
    state.SkipWithError("the generated Main package is missing");
    return;
  }
  Fresh();
  const simdjson::padded_string text(MainPackage());
  simdjson::dom::parser parser;
  using bench::Clock;
  Clock::duration parse{}, load{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS) {
      state.SkipWithError("the Main package does not parse");
      return;
    }
    benchmark::DoNotOptimize(root);
    const auto t1 = Clock::now();
    auto package = ui::Package::AddPackage(MainPackage(), "UI/Main", {});
    const auto t2 = Clock::now();
    if (!package) {
      state.SkipWithError("the Main package does not load");
      return;
    }
    ui::Package::RemovePackage("Main");
    package.reset();
    parse += t1 - t0;
    load += t2 - t1;
  }
  bench::ReportSideBySide<std::micro>(state, "parse", parse, "load", load);
}
BENCHMARK(BM_AddMainPackageBesideParse)->Unit(benchmark::kMicrosecond);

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
