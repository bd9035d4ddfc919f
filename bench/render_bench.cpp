// Drawing: one frame of the main screen and one of a battle with 1,000 enemies at the design size
// 1080 x 2160, each side by side with its floor: a plain fill, row by row, of the rectangles the
// frame covers (the renderer's record of what it wrote) in their colours; and a plain memset of
// the whole frame buffer.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/screen.h"
#include "battle/FightSpaceView.h"
#include "bench/bench_fixture.h"
#include "bench/side_by_side.h"
#include "data/RoleModel.h"
#include "data/SysNumber.h"
#include "platform/engine/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/span.h"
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

// Fills the covered rectangles of a frame into `frame` (1080 x 2160 pixels), row by row, with the
// renderer's own span fill.
void RowFill(const std::vector<render::Renderer::Cover>& cover, std::vector<uint32_t>& frame) {
  for (const auto& c : cover) {
    const uint32_t px = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
    for (int y = c.y; y < c.y + c.h; ++y)
      render::FillSpan(frame.data() + static_cast<size_t>(y) * 1080 + static_cast<size_t>(c.x), static_cast<size_t>(c.w), px);
  }
  benchmark::DoNotOptimize(frame.data());
  benchmark::ClobberMemory();
}

// Times the frame as drawn beside the row fill of the area it covers, in every iteration.
void FrameBesideRowFill(benchmark::State& state, render::Renderer& r) {
  r.SetKeepCover(true);
  r.Render(ui::Root::inst(), 1080, 2160);
  const std::vector<render::Renderer::Cover> cover = r.cover();
  r.SetKeepCover(false);
  std::vector<uint32_t> floorFrame(1080 * 2160);
  double pixels = 0;
  for (const auto& c : cover) pixels += static_cast<double>(c.w) * c.h;
  bench::Clock::duration drawn{}, filled{};
  for (auto _ : state) {
    auto t0 = bench::Clock::now();
    benchmark::DoNotOptimize(r.Render(ui::Root::inst(), 1080, 2160).pixels);
    auto t1 = bench::Clock::now();
    RowFill(cover, floorFrame);
    auto t2 = bench::Clock::now();
    drawn += t1 - t0;
    filled += t2 - t1;
  }
  bench::ReportSideBySide<std::milli>(state, "rowfill", filled, "frame", drawn);
  state.counters["objects"] = r.stats().objects;
  state.counters["texts"] = r.stats().texts;
  state.counters["rects"] = static_cast<double>(cover.size());
  state.counters["coverage"] = pixels / (1080.0 * 2160.0);  // pixels written per frame pixel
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
  FrameBesideRowFill(state, *r);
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
  FrameBesideRowFill(state, *r);
  state.counters["enemies"] = static_cast<double>(field->enemys().size());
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
