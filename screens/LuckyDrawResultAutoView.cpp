/*
 * Repeats draws of one kind without a tap for each. ShowView stores the pool state and the latest
 * rewards in statics, which OnActivate displays; a run button then calls Begin, which fixes the
 * number of draws and starts Step. Each Step makes at most one draw, shows its rewards and
 * schedules the next, until the count, a stop, a lack of means or a failure leads to ResetRun. The
 * run_ counter rises when a run is reset or the overlay closes, so a Step left from an earlier run
 * notices and quits.
 */
#include "screens/LuckyDrawResultAutoView.h"

#include <array>
#include <string>
#include <utility>

#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysLuckyDraw.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/prefs.h"
#include "platform/ui/ui.h"
#include "screens/LuckyDrawResultItem.h"
#include "screens/LuckyDrawView.h"
#include "view/ComName.h"
#include "view/SaveTip.h"

TORVESSA_FIELDS(LuckyDrawResultAutoView, viewCtr, auto5Btn, auto10Btn, auto20Btn, autoAllBtn, backBtn, stopBtn,
                skipBtn, list, ouValue, ouGroup, title, times, roleModel)

namespace {

constexpr int32_t kTenDraw = 10;

}  // namespace

LuckyDrawResultAutoView* LuckyDrawResultAutoView::ShowView(const LuckyDraw& lucky, std::vector<LuckyDrawItem> list) {
  luckyDraw = lucky;
  result = std::move(list);
  return UIManager::ShowView<LuckyDrawResultAutoView>(PkgName::Main, ComName::LuckyDrawResultAuto, true, false);
}

void LuckyDrawResultAutoView::OnCreate() {
  UIComponent::OnCreate();
  if (backBtn != nullptr) backBtn->onClick.Add([this](ui::InputEvent&) { Close(); });
  // The 0 of the last button asks for as many draws as the player can pay for.
  const std::array<std::pair<ui::Button*, int32_t>, 4> runs{{{auto5Btn, 5}, {auto10Btn, 10}, {auto20Btn, 20}, {autoAllBtn, 0}}};
  for (auto [button, n] : runs)
    if (button != nullptr) button->onClick.Add([this, n = n](ui::InputEvent&) { Begin(n); });
  // Only sets a flag: a draw already requested still finishes and shows its rewards before Step
  // ends the run.
  if (stopBtn != nullptr) stopBtn->onClick.Add([this](ui::InputEvent&) { stop = true; });
  if (skipBtn != nullptr)
    skipBtn->onClick.Add([this](ui::InputEvent&) {
      skip = !skip;
      TipUnsaved(engine::Prefs::SetInt(kSkipKey, skip ? 1 : 0), "设置");
      FreshSkip();
    });
  if (list != nullptr)
    list->itemRenderer = [this](int index, const ui::Object::Ptr& item) {
      auto* cell = AddComponent<LuckyDrawResultItem>(dynamic_cast<ui::Component*>(item.get()));
      if (cell == nullptr || index < 0 || index >= static_cast<int>(result.size())) return;
      // Each cell gets the shared action and not its own index, so the rewards of one draw are
      // revealed together.
      cell->SetIndex(action, false)->SetInfo(result[static_cast<size_t>(index)])->Fresh();
    };
}

void LuckyDrawResultAutoView::OnActivate() {
  UIComponent::OnActivate();
  skip = engine::Prefs::GetInt(kSkipKey, 0) > 0;
  FreshSkip();
  // Holds -1 while the list is first filled and becomes 0 at the end, so the rewards handed over
  // appear at once and those of the run are revealed.
  action = -1;
  if (list != nullptr) list->SetNumItems(static_cast<int>(result.size()));
  ResetRun();
  const SysLuckyDraw* kind = SysLuckyDrawController::GetBySysId(luckyDraw.sysId);
  if (title != nullptr) title->SetText(kind != nullptr ? kind->name : std::string());
  if (ouValue != nullptr) ouValue->SetText(std::to_string(luckyDraw.ouValue));
  if (ouGroup != nullptr) ouGroup->SetVisible(kind != nullptr && kind->num == kTenDraw);
  FreshTimes();
  action = 0;
}

void LuckyDrawResultAutoView::OnDeactivate() {
  UIComponent::OnDeactivate();
  // A Step waiting for its answer or for the pause now holds an old number and quits, even if the
  // overlay has been opened again.
  ++run_;
  running_ = false;
}

void LuckyDrawResultAutoView::ResetRun() {
  ++run_;
  running_ = false;
  stop = true;
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(kIdlePage);
  // The label is not refreshed here, so after a run it keeps showing that run's figures.
  curNum = 0;
  const SysLuckyDraw* kind = SysLuckyDrawController::GetBySysId(luckyDraw.sysId);
  // Whole draws only: 47 items at 10 a draw give 4. The test for a zero cost also prevents a
  // division by zero.
  maxNum = kind != nullptr && kind->costNum != 0 && roleModel != nullptr
               ? roleModel->GetItemNum(kind->costId) / kind->costNum
               : 0;
}

void LuckyDrawResultAutoView::FreshTimes() {
  if (times != nullptr) times->SetText("连抽次数:" + std::to_string(curNum) + "/" + std::to_string(totalNum));
}

void LuckyDrawResultAutoView::FreshSkip() {
  if (skipBtn != nullptr) skipBtn->SetTitle(skip ? "跳过动画:是" : "跳过动画:否");
}

void LuckyDrawResultAutoView::Begin(int32_t n) {
  if (running_) return;  // one run at a time
  // With maxNum 7, a request for 5 gives 5, while 10 or 0 gives 7.
  totalNum = n != 0 && maxNum >= n ? n : maxNum;
  if (totalNum <= 0) return PopTip("资源不足");
  stop = false;
  running_ = true;
  async::Spawn(Step(luckyDraw.sysId, run_), "LuckyDrawResultAutoView.Step");
}

async::Task<void> LuckyDrawResultAutoView::Step(int32_t sysId, uint32_t run) {
  if (run != run_) co_return;
  const SysLuckyDraw* kind = SysLuckyDrawController::GetBySysId(sysId);
  // The run ends one Step after its last draw: with totalNum 5, the sixth Step draws nothing and
  // resets.
  if (curNum >= totalNum || stop || kind == nullptr) {
    ResetRun();
    co_return;
  }
  if (!LuckyDrawView::CheckCost(*kind, roleModel)) {
    ResetRun();
    co_return;
  }
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(kRunningPage);
  // Taken before the wait, during which the overlay may be destroyed. Afterwards it must be tested
  // before run_, which is a member.
  auto alive = weak_from_this();
  const Result answer = co_await RoleController::LuckyDraw(sysId, false);
  if (alive.expired() || run != run_) co_return;  // the overlay closed meanwhile
  if (!answer.IsOk()) {
    PopTip("网络异常，请重试");
    ResetRun();
    co_return;
  }
  // Failed requests have returned above, so just the successful draws count.
  curNum += 1;
  const reflect::Json* rewards = answer.GetData(GameEvent::luckyDrawResult);
  result = RoleModel::LuckyDrawResult(rewards != nullptr ? *rewards : reflect::Json());
  if (list != nullptr) list->SetNumItems(static_cast<int>(result.size()));
  const reflect::Json* pools = answer.GetData(GameEvent::luckyDrawChange);
  if (ouValue != nullptr && pools != nullptr && pools->is_array() && !pools->empty() && pools->front().is_object() &&
      pools->front().contains("ouValue"))
    ouValue->SetText(pools->front()["ouValue"].dump());
  FreshTimes();
  // Handles a stop pressed during the request without waiting for the pause; one pressed during
  // the pause is caught at the start of the next Step.
  if (stop) {
    ResetRun();
    co_return;
  }
  // running_ stays true through the pause, so Begin refuses a second run meanwhile.
  Delay(skip ? 0.0f : kPause, [this, sysId, run] { async::Spawn(Step(sysId, run), "LuckyDrawResultAutoView.Step"); });
}
