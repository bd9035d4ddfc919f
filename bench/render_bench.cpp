// Drawing: one frame of the main screen and one of a battle with 1,000 enemies at the design size
// 1080 x 2160, against a plain memset of the same frame buffer.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "app/screen.h"
#include "battle/FightSpaceView.h"
#include "bench/bench_fixture.h"
#include "data/RoleModel.h"
#include "data/SysNumber.h"
#include "platform/engine/engine.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "screens/MainView.h"
#include "view/UIManager.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr float kFrame = 1.0f / 60;

using benchfixture::Fresh;

render::Renderer* TheRenderer(benchmark::State& state) {
  std::string error;
  render::Renderer* r = app::ScreenRenderer(&error);
  if (!r) state.SkipWithError(error.c_str());
  return r;
}

void Report(benchmark::State& state, render::Renderer& r) {
  state.counters["objects"] = r.stats().objects;
  state.counters["texts"] = r.stats().texts;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1080 * 2160 * 4);
}

void BM_RenderMainScreen(benchmark::State& state) {
  RoleModel* role = Fresh();
  render::Renderer* r = TheRenderer(state);
  if (!r) return;
  if (role == nullptr || MainView::ShowView() == nullptr) {
    state.SkipWithError("the shipped resources are missing");
    return;
  }
  engine::Engine::Run(60, kFrame);
  for (auto _ : state) benchmark::DoNotOptimize(r->Render().pixels);
  Report(state, *r);
}
BENCHMARK(BM_RenderMainScreen)->Unit(benchmark::kMillisecond);

// A diamond battle with 1,000 endless enemies spread along the paths and six batteries firing.
void BM_RenderBattle1000(benchmark::State& state) {
  RoleModel* role = Fresh();
  render::Renderer* r = TheRenderer(state);
  if (!r) return;
  FightSpaceView* field = role ? benchfixture::Field(SelectType::钻石本, "组件-战斗区域-钻石") : nullptr;
  if (field == nullptr) {
    state.SkipWithError("the shipped resources are missing");
    return;
  }
  const Json row = {{"time", 0}, {"inter", 0.02}, {"num", 1000}, {"mov", 0.3}, {"hp", -1}, {"size", 80}};
  const Json stage = {{"number", 99002}, {"name", "bench"}, {"data", Json::array({row})}, {"timetype", 100000}};
  SysNumberController::Append(stage.dump());
  std::vector<int32_t> squad;
  for (int i = 0; i < 6; ++i) {
    Hero& hero = role->heroDict[i + 1];
    hero.id = i + 1;
    hero.sysId = i % 5 + 1;
    hero.level = 30;
    hero.star = 3;
    squad.push_back(i + 1);
  }
  field->FreshHeroes(squad, true, nullptr);
  field->Enter(SysNumberController::GetByNumber(99002));
  int warm = 0;
  while (field->enemys().size() < 1000 && warm++ < 100000) engine::Engine::Step(kFrame);
  engine::Engine::Run(120, kFrame);
  for (auto _ : state) benchmark::DoNotOptimize(r->Render().pixels);
  state.counters["enemies"] = static_cast<double>(field->enemys().size());
  Report(state, *r);
  field->Exit();
}
BENCHMARK(BM_RenderBattle1000)->Unit(benchmark::kMillisecond);

// The floor: clearing the same frame buffer.
void BM_MemsetFrame(benchmark::State& state) {
  render::Renderer* r = TheRenderer(state);
  if (!r) return;
  r->Render(ui::Root::inst(), 1080, 2160);
  SDL_Surface* s = r->surface();
  for (auto _ : state) {
    std::memset(s->pixels, 0x20, static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s->pitch * s->h);
}
BENCHMARK(BM_MemsetFrame)->Unit(benchmark::kMillisecond);

}  // namespace
