/*
 * Shows achievements in four categories, with a tab and a badge for each. OnCreate wires the tabs
 * and the virtual list; choosing a tab sets type and calls Reload, which copies that category's
 * config pointers into cfgs, and the list then has RenderRow fill rows by index. While the view is
 * active, achiDone events renew the badges of the categories concerned.
 */
#include "screens/AchiView.h"

#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysAchi.h"
#include "platform/ui/ui.h"
#include "screens/AchiItem.h"

TORVESSA_FIELDS(AchiView, viewCtr, typeBtn1, typeBtn2, typeBtn3, typeBtn4, backBtn, list, roleModel)

AchiView* AchiView::ShowView() { return UIManager::PushView<AchiView>("Main", "Achi"); }

void AchiView::OnCreate() {
  UIComponent::OnCreate();
  if (backBtn != nullptr) backBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView("Main", true); });
  ui::Object** const badges[] = {&redPoint1, &redPoint2, &redPoint3, &redPoint4};
  const auto buttons = TypeButtons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i] == nullptr) continue;
    *badges[i] = buttons[i]->GetChild("redPoint").get();
    // Categories count from 1 and controller pages from 0: the third button has i = 2, so category
    // 3 and page 2. category is captured by value because i is gone when the click comes.
    buttons[i]->onClick.Add([this, category = static_cast<int32_t>(i + 1)](ui::InputEvent&) {
      type = category;
      if (viewCtr != nullptr) viewCtr->SetSelectedIndex(category - 1);
      Reload();
    });
  }
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(0);
  if (typeBtn1 != nullptr) typeBtn1->SetSelected(true);
  if (list != nullptr) {
    list->SetVirtual();
    list->itemRenderer = [this](int index, const ui::Object::Ptr& cell) {
      RenderRow(index, dynamic_cast<ui::Component*>(cell.get()));
    };
  }
}

void AchiView::OnActivate() {
  UIComponent::OnActivate();
  EventCenter::AddListener(GameEvent::achiDone, EventCenter::Method(this, &AchiView::OnAchiDone));
  Reload();
  // Renews all four badges, since the view does not listen for achiDone while inactive.
  for (int32_t category = 1; category <= 4; ++category) FreshRedPoint(category);
}

void AchiView::OnDeactivate() {
  UIComponent::OnDeactivate();
  EventCenter::RemoveListener(GameEvent::achiDone, EventCenter::Method(this, &AchiView::OnAchiDone));
}

void AchiView::Reload() {
  const auto* records = SysAchiController::GetListByType(type);
  // cfgs is replaced before the item count is set, because RenderRow reads it by index. A type
  // without records gives an empty list.
  cfgs = records != nullptr ? *records : std::vector<const SysAchi*>{};
  if (list != nullptr) list->SetNumItems(static_cast<int>(cfgs.size()));
}

void AchiView::FreshRedPoint(int32_t category) {
  ui::Object* badge = RedPoints()[static_cast<size_t>(category - 1)];
  if (badge != nullptr && roleModel != nullptr) badge->SetVisible(roleModel->HasDoneAchiByType(category));
}

void AchiView::OnAchiDone(const Json& ids) {
  if (!ids.is_array()) return;
  for (const Json& id : ids) {
    const SysAchi* cfg = SysAchiController::GetBySysId(reflect::ToInt32(id));
    // FreshRedPoint turns the type into an index without a check, so types outside 1 to 4 are
    // skipped here, as are unknown ids.
    if (cfg != nullptr && cfg->type >= 1 && cfg->type <= 4) FreshRedPoint(cfg->type);
  }
}

void AchiView::RenderRow(int index, ui::Component* cell) {
  if (cell == nullptr || index < 0 || static_cast<size_t>(index) >= cfgs.size()) return;
  AchiItem* row = AddComponent<AchiItem>(cell);
  if (row == nullptr) return;
  // A virtual list reuses cells while scrolling, so cfg is set again on each call, before Fresh
  // reads it.
  row->cfg = cfgs[static_cast<size_t>(index)];
  row->Fresh();
}
