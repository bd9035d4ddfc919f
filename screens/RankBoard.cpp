/*
 * Drives the tabs and the virtual list of a rank screen. A tab click runs Request, which switches
 * the tab at once and then waits for Fetch. The rows come through the ListEvent listener, not from
 * that result, and OnListChange keeps them in rankList for RenderRow. The listener is registered
 * only between OnActivate and OnDeactivate.
 */
#include "screens/RankBoard.h"

#include "core/EventCenter.h"
#include "core/JsonDataExtension.h"
#include "core/ReflectFields.h"
#include "data/SysGlobal.h"
#include "net/Result.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "screens/RankRow.h"

TORVESSA_FIELDS(RankBoard, viewCtr, rank1Btn, rank2Btn, rank3Btn, backBtn, list)

std::string RankBoard::RankText(int32_t rank) {
  const int32_t maxRank = SysGlobalController::main().maxRank;
  // If maxRank were 100, rank 100 would show "100" and rank 101 "100+".
  return rank > maxRank ? std::to_string(maxRank) + "+" : std::to_string(rank);
}

int RankBoard::ColorPage(int32_t rank) { return rank >= 1 && rank <= 3 ? rank : 0; }

std::string RankBoard::Text(const Json& entry, std::string_view key) {
  const Json* member = JsonDataExtension::GetValue(entry, key);
  return member != nullptr && !member->is_null() ? reflect::TextForm(*member) : std::string();
}

int32_t RankBoard::Int(const Json& entry, std::string_view key) {
  const Json* member = JsonDataExtension::GetValue(entry, key);
  return member != nullptr && !member->is_null() ? reflect::ToInt32(*member) : 0;
}

// try_emplace inserts only an absent rank and reports whether it did, so asking also uses up the
// rank's one animation.
bool RankBoard::IsDoActionAndDo(int32_t rank) { return actionDict.try_emplace(rank, true).second; }

void RankBoard::OnCreate() {
  UIComponent::OnCreate();
  if (backBtn != nullptr) backBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView("Main", true); });
  for (const Tab& tab : Tabs()) {
    if (tab.button == nullptr) continue;
    tab.button->onClick.Add([this, type = tab.type](ui::InputEvent&) {
      if (list != nullptr) list->scrollPane().ScrollTop();
      actionDict.clear();
      // The third argument is the tab to return to; it is read here, before Request overwrites
      // currentType.
      async::Spawn(Request(type, true, currentType), "rank tab");
    });
  }
  if (list != nullptr) {
    list->SetVirtual();
    list->itemRenderer = [this](int index, const ui::Object::Ptr& cell) {
      RenderRow(index, dynamic_cast<ui::Component*>(cell.get()));
    };
  }
}

void RankBoard::OnActivate() {
  UIComponent::OnActivate();
  // Registered before the request starts, so that its change event finds a listener.
  EventCenter::AddListener(ListEvent(), EventCenter::Method(this, &RankBoard::OnListChange));
  // Empties only the drawn list; rankList keeps its rows for Redraw should the request fail.
  if (list != nullptr) list->SetNumItems(0);
  // The check is off because the type equals currentType, which would otherwise end the request at
  // once.
  async::Spawn(Request(currentType, false, currentType), "rank list");
}

void RankBoard::OnDeactivate() {
  UIComponent::OnDeactivate();
  actionDict.clear();
  EventCenter::RemoveListener(ListEvent(), EventCenter::Method(this, &RankBoard::OnListChange));
}

async::Task<void> RankBoard::Request(int32_t type, bool check, int32_t back) {
  if (check && currentType == type) co_return;
  BeforeRequest();
  currentType = type;
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(type - 1);
  std::weak_ptr<BaseComponent> alive = weak_from_this();
  const Result result = co_await Fetch(type);
  // On success nothing is left to do here, and a destroyed screen must not be touched; only a
  // failure goes on to restore the earlier tab.
  if (alive.expired() || result.IsOk()) co_return;
  currentType = back;
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(back - 1);
  Redraw();
}

// Passes a copy, so that OnListChange does not assign rankList from a reference to itself.
void RankBoard::Redraw() { OnListChange(Json(rankList)); }

void RankBoard::OnListChange(const Json& data) {
  rankList = data;
  if (list != nullptr) list->SetNumItems(rankList.is_array() ? static_cast<int>(rankList.size()) : 0);
}

void RankBoard::RenderRow(int index, ui::Component* cell) {
  if (cell == nullptr || !rankList.is_array() || index < 0 || static_cast<size_t>(index) >= rankList.size()) return;
  RankRow* row = RowOf(cell);
  if (row == nullptr) return;
  row->info = rankList[static_cast<size_t>(index)];
  row->Fresh(true);
}
