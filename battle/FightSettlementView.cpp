/*
 * Shows the outcome of a challenge battle from static fields, which ShowView fills before it
 * pushes the view because OnActivate reads them. The damage rows are not copied: they stay in the
 * battlefield, are reached through a weak pointer, sorted in place and read again for each row
 * drawn. OnOk then pops one or two views, depending on whether the mode has anything left to
 * fight.
 */
#include "battle/FightSettlementView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "battle/FightBatteryView.h"
#include "battle/FightCardView.h"
#include "battle/FightSpaceView.h"
#include "core/FormulaExtension.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/SysNumber.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "view/ResourceItem.h"

TORVESSA_FIELDS(FightSettlementView, viewCtr, okBtn, list, listTip, damageList, roleModel)

FightSettlementView* FightSettlementView::ShowView(bool w, SelectType t, std::optional<std::vector<Item>> items,
                                                   FightSpaceView* field) {
  win = w;
  type = t;
  itemList = std::move(items);
  // A weak reference does not keep the field alive; once the field is gone, the damage list is
  // empty.
  space = field != nullptr ? field->weak_from_this() : std::weak_ptr<BaseComponent>();
  return UIManager::PushView<FightSettlementView>("Main", "FightSettlement");
}

void FightSettlementView::ResetForTests() {
  win = false;
  type = SelectType::选择挂机英雄;
  itemList.reset();
  space.reset();
}

double FightSettlementView::Share(int64_t dams, int64_t total) {
  if (total < 1) return 0;
  // Cuts to whole hundredths before dividing: 1 of 3 gives 3333.33, cut to 3333, which returns
  // 33.33. The clamp below holds the result between 0 and 100.
  const double cut = std::trunc(static_cast<double>(dams) / static_cast<double>(total) * 100 * 100);
  return static_cast<int32_t>(std::clamp(cut, 0.0, 10000.0)) / 100.0;
}

std::string FightSettlementView::ShareText(double share) {
  char text[32];
  // Without a precision, to_chars writes the fewest digits that read back as the same double, at
  // most 24 characters, so the buffer is large enough.
  const auto end = std::to_chars(text, text + sizeof text, share).ptr;
  return std::string(text, end);
}

FightSpaceView* FightSettlementView::Field() const {
  // The lock ends with this expression, so callers use the pointer at once and ask again in a
  // later call.
  return dynamic_cast<FightSpaceView*>(space.lock().get());
}

void FightSettlementView::OnCreate() {
  UIComponent::OnCreate();
  if (okBtn != nullptr) okBtn->onClick.Add([this](ui::InputEvent&) { OnOk(); });
  if (list != nullptr) list->itemRenderer = [this](int i, const ui::Object::Ptr& row) { RenderReward(i, row.get()); };
  if (damageList != nullptr)
    damageList->itemRenderer = [this](int i, const ui::Object::Ptr& row) { RenderDamage(i, row.get()); };
}

void FightSettlementView::OnActivate() {
  UIComponent::OnActivate();
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(win ? 1 : 0);
  const int rewards = itemList ? static_cast<int>(itemList->size()) : 0;
  if (list != nullptr) list->SetNumItems(rewards);
  if (listTip != nullptr) listTip->SetVisible(rewards == 0);
  total = 0;
  FightSpaceView* field = Field();
  std::vector<BatteryStatis>* rows = field != nullptr ? &field->GetStatisList() : nullptr;
  if (rows != nullptr) {
    // Sorts the field's own rows, which RenderDamage later reads by index, so row 0 is the highest
    // damage and gets the gold text. Equal damages keep their order.
    std::stable_sort(rows->begin(), rows->end(), [](auto& a, auto& b) { return a.dams > b.dams; });
    // The sum stops at the int64 maximum; comparing with the room left avoids an overflow in the
    // test itself.
    for (const BatteryStatis& s : *rows)
      total = s.dams > std::numeric_limits<int64_t>::max() - total ? std::numeric_limits<int64_t>::max() : total + s.dams;
  }
  // Set after the sort and the sum, since the rows are drawn from both.
  if (damageList != nullptr) damageList->SetNumItems(rows != nullptr ? static_cast<int>(rows->size()) : 0);
}

void FightSettlementView::RenderReward(int index, ui::Object* row) {
  const Item& item = (*itemList)[static_cast<size_t>(index)];
  if (auto* cell = UIManager::AddComponent<ResourceItem>(dynamic_cast<ui::Component*>(row)))
    cell->SetInfo(item.sysId, item.num)->Fresh();
}

void FightSettlementView::RenderDamage(int index, ui::Object* row) {
  FightSpaceView* field = Field();
  auto* cell = dynamic_cast<ui::Component*>(row);
  if (field == nullptr || cell == nullptr) return;
  const BatteryStatis& s = field->GetStatisList()[static_cast<size_t>(index)];
  auto slot = cell->GetChild<ui::Component>("button");
  if (auto* battery = slot ? AddComponent<FightBatteryView>(slot.get(), false) : nullptr)
    battery->SetHero(roleModel != nullptr ? roleModel->GetHero(s.id) : nullptr, true);
  auto text = cell->GetChild("damageText");
  if (!text) return;
  // A turret with 1 of 3 damage reads "(33.33%)", with its damage on a second line.
  std::string line = "(" + ShareText(Share(s.dams, total)) + "%)\n" + FormulaExtension::Numdispose(s.dams);
  text->SetText(index == 0 ? StringExtension::Gold(line) : line);
}

void FightSettlementView::OnOk() {
  const Role* role = roleModel != nullptr ? &roleModel->main() : nullptr;
  // The second pop also closes the view beneath the result. It is used when no record follows the
  // player's next stage number or when the day's attempts are used up.
  int pops = 1;
  switch (type) {
    case SelectType::关卡:
      if (role != nullptr && SysNumberController::GetByNumber(role->number + 1) == nullptr) pops = 2;
      break;
    case SelectType::宝石本:
      if (role != nullptr && role->gemBenNum == 0) pops = 2;
      break;
    case SelectType::碎片本:
      FightCardView::resetPos = true;
      if (role != nullptr && role->cardBenNum == 0) pops = 2;
      break;
    default:
      break;
  }
  for (int i = 0; i < pops; ++i) PopView("Main");
}
