/*
 * Lists the notices and claims their rewards with a single request. OnCreate collects and sorts
 * the notices once; OnActivate and a successful claim then set the item count, and the virtual
 * list asks RenderRow for the cells.
 */
#include "screens/NoticeListView.h"

#include <algorithm>

#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysNotice.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "screens/NoticeListItem.h"

TORVESSA_FIELDS(NoticeListView, backBtn, allGetBtn, noticeList, roleModel)

NoticeListView* NoticeListView::ShowView() { return UIManager::PushView<NoticeListView>("Main", "NoticeList"); }

void NoticeListView::OnCreate() {
  UIComponent::OnCreate();
  if (backBtn != nullptr) backBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView("Main", true); });
  if (allGetBtn != nullptr)
    allGetBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(GetAll(), "notice claim all"); });
  if (noticeList != nullptr) {
    noticeList->SetVirtual();
    noticeList->itemRenderer = [this](int index, const ui::Object::Ptr& cell) {
      RenderRow(index, dynamic_cast<ui::Component*>(cell.get()));
    };
  }
  list.clear();
  // The list borrows the address of each notice, so the controller's own collection has to stay in
  // place as long as this view uses it.
  for (const SysNotice& notice : SysNoticeController::GetList()) list.push_back(&notice);
  // The ids 3, 7, 5 end up as 7, 5, 3; notices with equal ids keep the controller's order.
  std::stable_sort(list.begin(), list.end(),
                   [](const SysNotice* a, const SysNotice* b) { return a->sysId > b->sysId; });
}

void NoticeListView::OnActivate() {
  UIComponent::OnActivate();
  FreshList();
}

void NoticeListView::FreshList() {
  if (noticeList != nullptr) noticeList->SetNumItems(static_cast<int>(list.size()));
}

async::Task<void> NoticeListView::GetAll() {
  if (roleModel == nullptr || !roleModel->HasNoticeReward()) {
    PopTip("暂无可领取的公告奖励");
    co_return;
  }
  // The view can be gone by the time the answer arrives, so this weak pointer is tested before
  // FreshList touches the members.
  std::weak_ptr<BaseComponent> alive = weak_from_this();
  const Result result = co_await RoleController::GetNoticeRewards();
  if (!result.IsOk()) co_return;
  PlayEffect("领取");
  if (!alive.expired()) FreshList();
}

void NoticeListView::RenderRow(int index, ui::Component* cell) {
  if (cell == nullptr || index < 0 || static_cast<size_t>(index) >= list.size()) return;
  NoticeListItem* row = AddComponent<NoticeListItem>(cell);
  if (row == nullptr) return;
  row->cfg = list[static_cast<size_t>(index)];
  row->Fresh();
}
