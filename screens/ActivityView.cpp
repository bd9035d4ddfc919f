/*
 * Shows the daily tasks and three point chests, and sends the claims for chests and the daily
 * reward. OnCreate wires the buttons and the row renderer, OnActivate subscribes to roleChange and
 * draws, and OnDeactivate unsubscribes. A claim runs as a coroutine that sends the request and
 * plays an effect on success. It does not redraw anything itself: rows and chests follow when a
 * roleChange event arrives with "tasks" or "actives".
 */
#include "screens/ActivityView.h"

#include "core/EventCenter.h"
#include "core/JsonDataExtension.h"
#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysActive.h"
#include "data/SysGlobal.h"
#include "data/SysTask.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/ActivityItem.h"
#include "screens/MainView.h"
#include "screens/WeekSignInView.h"
#include "view/RedPointView.h"
#include "view/TipConfirmView.h"

TORVESSA_FIELDS(ActivityView, activityCom, signInBtn, dailyBtn, helpBtn, list, doneText, active1Btn, active2Btn,
                active3Btn, roleModel)

namespace {

// A missing button gives a null badge, so callers test the badge alone.
ui::Object* BadgeOf(ui::Button* button) { return button != nullptr ? button->GetChild("redPoint").get() : nullptr; }

}  // namespace

ActivityView* ActivityView::ShowView() { return UIManager::PushView<ActivityView>("Main", "Activity"); }

void ActivityView::OnCreate() {
  UIComponent::OnCreate();
  // The children sit inside activityCom, so they are bound in this extra step. It must precede the
  // tests and the Chests() call below, which read the bound pointers.
  AutoBindGObject(this, activityCom);
  if (helpBtn != nullptr)
    helpBtn->onClick.Add([this](ui::InputEvent&) {
      TipConfirmView::ShowViewGlobal(helpBtn, SysGlobalController::main().taskDesc, 550, 200, ui::PopupDirection::Down,
                                     ui::Align::Center);
    });
  // Addresses of the three fields let the loop store each badge where ChestBadges() later reads
  // it, in the same order as Chests().
  ui::Object** const badges[] = {&redPoint1, &redPoint2, &redPoint3};
  const auto chests = Chests();
  for (size_t i = 0; i < chests.size(); ++i) {
    *badges[i] = BadgeOf(chests[i]);
    if (chests[i] == nullptr) continue;
    chests[i]->onClick.Add([this, i](ui::InputEvent&) {
      // The record is looked up at click time by the button's position, the same pairing
      // FreshActive uses: the first button takes record 0, the third record 2. A position without
      // a record does nothing.
      if (const SysActive* chest = SysActiveController::GetData(static_cast<int>(i)))
        async::Spawn(GetActive(chest->sysId), "activity chest");
    });
  }
  if (signInBtn != nullptr) signInBtn->onClick.Add([](ui::InputEvent&) { WeekSignInView::ShowView(); });
  if (dailyBtn != nullptr)
    dailyBtn->onClick.Add([this](ui::InputEvent&) {
      // The check for an open reward is made here, before the coroutine starts; GetDailyReward
      // itself sends its request without one.
      if (roleModel != nullptr && roleModel->HasDailyReward())
        async::Spawn(GetDailyReward(), "daily VIP reward");
      else
        PopTip("今日VIP奖励已领取");
    });
  AttachBadges();
  if (list != nullptr)
    list->itemRenderer = [this](int index, const ui::Object::Ptr& cell) {
      RenderRow(index, dynamic_cast<ui::Component*>(cell.get()));
    };
}

// The main screen's badges live on its goldBtn; the two keys of this screen join them.
void ActivityView::AttachBadges() {
  MainView* main = GetViewClass<MainView>("Main");
  // Without a main screen pointView stays null, which OnActivate tests before refreshing.
  pointView = main != nullptr ? UIManager::AddComponent<RedPointView>(main->goldBtn) : nullptr;
  if (pointView == nullptr) {
    engine::Log::Warning("ActivityView: no main screen to hold the badges");
    return;
  }
  // These two keys must match the ones OnActivate passes to AutoFresh.
  pointView->Add("每日VIP奖励", BadgeOf(dailyBtn));
  pointView->Add("签到", BadgeOf(signInBtn));
}

void ActivityView::OnActivate() {
  UIComponent::OnActivate();
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Method(this, &ActivityView::OnRoleChange));
  if (pointView != nullptr) pointView->AutoFresh("每日VIP奖励")->AutoFresh("签到");
  FreshTasks();
  FreshActive();
}

void ActivityView::OnDeactivate() {
  UIComponent::OnDeactivate();
  // The event, object and method name the same listener as in OnActivate; keep the two calls in
  // step.
  EventCenter::RemoveListener(GameEvent::roleChange, EventCenter::Method(this, &ActivityView::OnRoleChange));
}

void ActivityView::OnRoleChange(const Json& data) {
  // New task data redraws the rows and the chests, while a payload with only "actives" leaves the
  // rows alone. Other payloads are ignored.
  if (JsonDataExtension::ContainKey(data, "tasks")) {
    FreshTasks();
    FreshActive();
  } else if (JsonDataExtension::ContainKey(data, "actives")) {
    FreshActive();
  }
}

void ActivityView::FreshTasks() {
  // Setting the count is what has the list draw its rows through the itemRenderer from OnCreate.
  if (list != nullptr) list->SetNumItems(static_cast<int>(SysTaskController::GetList().size()));
}

void ActivityView::FreshActive() {
  if (roleModel == nullptr) return;
  const int32_t points = roleModel->GetActiveValue();
  if (doneText != nullptr) doneText->SetText(std::to_string(points) + "/" + std::to_string(roleModel->GetActiveMax()));
  const auto chests = Chests();
  const auto badges = ChestBadges();
  for (size_t i = 0; i < chests.size(); ++i) {
    const SysActive* chest = SysActiveController::GetData(static_cast<int>(i));
    // A chest without a record keeps its button and badge as they are.
    if (chest == nullptr) continue;
    const bool claimed = roleModel->IsGetActive(chest->sysId);
    if (chests[i] != nullptr) chests[i]->SetVisible(!claimed);
    // The badge marks a chest that can be claimed now: with 75 points, an unclaimed chest at 60
    // shows it and one at 90 does not. Once claimed, the chest and its badge are both hidden.
    if (badges[i] != nullptr) badges[i]->SetVisible(!claimed && points >= chest->done);
  }
}

async::Task<void> ActivityView::GetActive(int32_t sysId) {
  const SysActive* chest = SysActiveController::GetBySysId(sysId);
  if (chest == nullptr || roleModel == nullptr) co_return;
  // Both refusals are decided from local data before a request is sent. Points equal to the target
  // are enough.
  if (roleModel->GetActiveValue() < chest->done) {
    PopTip("活跃的不足");
    co_return;
  }
  if (roleModel->IsGetActive(sysId)) {
    PopTip("奖励已领取");
    co_return;
  }
  const Result result = co_await RoleController::GetActive(sysId);
  if (result.IsOk()) PlayEffect("领取", 1);
}

async::Task<void> ActivityView::GetDailyReward() {
  const Result result = co_await RoleController::GetDailyReward();
  if (result.IsOk()) PlayEffect("领取", 1);
}

void ActivityView::RenderRow(int index, ui::Component* cell) {
  const SysTask* task = SysTaskController::GetData(index);
  // The cell is null when the list's object is not a component, because the renderer passes the
  // result of a dynamic_cast.
  if (cell == nullptr || task == nullptr) return;
  ActivityItem* row = AddComponent<ActivityItem>(cell);
  if (row == nullptr) return;
  row->SetCfg(task)->Fresh();
}
