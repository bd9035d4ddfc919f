// One answer with 200 change entries through the answer algorithm: parse, sort by change
// number, and broadcast each entry to a listener of its event. And the bus alone: one change
// broadcast to the operations of eight subscribers owned by shared_ptrs, as views are.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "net/BaseController.h"
#include "platform/engine/log.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr GameEvent kEvents[] = {GameEvent::roleChange,    GameEvent::itemsChange,    GameEvent::heroesChange,
                                 GameEvent::heroChange,    GameEvent::luckyDrawChange, GameEvent::achiDone,
                                 GameEvent::emailListChange, GameEvent::rankChange};

// 200 entries in shuffled change order, each with a small record as its payload.
std::string Answer() {
  std::mt19937 random(7);
  Json data = Json::array();
  for (int i = 0; i < 200; ++i) {
    const GameEvent e = kEvents[random() % std::size(kEvents)];
    data.push_back({{"change", static_cast<int32_t>(e)},
                    {"data", {{"id", i}, {"sysId", 1000 + i}, {"num", i * 7}, {"name", "entry-" + std::to_string(i)}}}});
  }
  return Json{{"statusCode", 200}, {"timestamp", 1767614400000}, {"data", data}}.dump();
}

void BM_AnswerWith200Changes(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  EventCenter::Reset();
  int64_t received = 0;
  for (GameEvent e : kEvents)
    EventCenter::AddListener(e, EventCenter::Callback<Json>([&](const Json& d) { received += d.size(); }));
  const std::string text = Answer();
  for (auto _ : state) {
    Result r = BaseController::Broadcast(text);
    benchmark::DoNotOptimize(r);
  }
  benchmark::DoNotOptimize(received);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * 200);
  EventCenter::Reset();
}
BENCHMARK(BM_AnswerWith200Changes);

struct View : std::enable_shared_from_this<View> {
  int64_t received = 0;
  void OnChange(const Json& d) { received += static_cast<int64_t>(d.size()); }
};

void BM_BroadcastToEightViews(benchmark::State& state) {
  EventCenter::Reset();
  std::vector<std::shared_ptr<View>> views;
  for (int i = 0; i < 8; ++i) {
    views.push_back(std::make_shared<View>());
    EventCenter::AddListener(GameEvent::roleChange, EventCenter::Method(views.back().get(), &View::OnChange));
  }
  const Json change = {{"gold", 1}, {"number", 2}};
  for (auto _ : state) EventCenter::BroadcastAs<Json>(GameEvent::roleChange, change);
  benchmark::DoNotOptimize(views.front()->received);
  state.SetItemsProcessed(state.iterations() * 8);
  EventCenter::Reset();
}
BENCHMARK(BM_BroadcastToEightViews);

}  // namespace
