/*
 * Drives a dungeon stage list and its cells from tables of member pointers and callbacks, so that
 * derived classes supply the stages, the cells and their progress. FreshList takes the numbers
 * from Stages() and sets the row count; the list's renderer then binds a cell to a row through
 * Cell() and calls its Fresh. While active, the list listens to three events and redraws the part
 * that a change touches. A cell's fight button opens the battle after a check of the attempts,
 * while a sweep passes two checks and a confirmation before its request is spawned.
 */
#include "battle/FightSelectList.h"

#include "core/EventCenter.h"
#include "core/FormulaExtension.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/SysGlobal.h"
#include "data/SysNumber.h"
#include "data/SysResource.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "view/SingleConfirmView.h"
#include "view/TipConfirmView.h"

TORVESSA_FIELDS(FightSelectItem, title, colorCtr, quickBtn, fightBtn, roleModel)
TORVESSA_FIELDS(FightSelectListView, list, timesText, numText, backBtn, helpBtn, roleModel)

namespace {

const std::string kNoAttempts = "今日挑战次数已用完";

}  // namespace

// ---- the cell ----

void FightSelectItem::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  if (fightBtn != nullptr) fightBtn->onClick.Add([this](ui::InputEvent&) { OnFight(); });
  if (quickBtn != nullptr) quickBtn->onClick.Add([this](ui::InputEvent&) { OnSweep(); });
}

void FightSelectItem::Set(int32_t n) {
  number = n;
  // May be null for a number without a record; Fresh then shows an empty title.
  cfg = SysNumberController::GetByNumber(n);
}

void FightSelectItem::Fresh() {
  if (title != nullptr) title->SetText(cfg != nullptr ? cfg->name : std::string());
  const int32_t reached = Reached();
  // With stage 5 reached, stage 5 shows the fight button alone, stage 4 shows both buttons and
  // stage 6 shows neither.
  if (fightBtn != nullptr) fightBtn->SetVisible(reached >= number);
  if (quickBtn != nullptr) quickBtn->SetVisible(number < reached);
  if (colorCtr != nullptr) colorCtr->SetSelectedIndex(Page(reached));
}

void FightSelectItem::OnFight() {
  if (roleModel == nullptr) return;
  if (roleModel->main().*info_.attempts != 0)
    info_.fight(number);
  else
    PopTip(StringExtension::Red(kNoAttempts));
}

void FightSelectItem::OnSweep() {
  if (roleModel == nullptr) return;
  if (!(roleModel->*info_.hasAttempts)()) {
    PopTip(StringExtension::Red(kNoAttempts));
    return;
  }
  if (roleModel->GetItemNum(SysResourceController::GetQuickBenSysId()) < 1) {
    PopTip(StringExtension::Red("扫荡券不足"));
    return;
  }
  // The callback copies the sweep function and the stage instead of holding the cell, so a
  // confirmation still sweeps the stage that was pressed when the row has since been given another
  // one.
  SingleConfirmView::ShowViewCenter(
      quickBtn, "确定扫荡?", [sweep = info_.sweep, stage = number] { async::Spawn(sweep(stage), "dungeon sweep"); },
      ui::PopupDirection::Down);
}

// ---- the list ----

FightSelectListView::FightSelectListView(Info info)
    : info_(info) {}

void FightSelectListView::OnCreate() {
  UIComponent::OnCreate();
  if (helpBtn != nullptr)
    helpBtn->onClick.Add([this](ui::InputEvent&) {
      TipConfirmView::ShowViewGlobal(helpBtn, SysGlobalController::main().*info_.help, info_.helpWidth,
                                     info_.helpHeight, ui::PopupDirection::Down, ui::Align::Center);
    });
  if (backBtn != nullptr) backBtn->onClick.Add([](ui::InputEvent&) { PopView("Main"); });
  if (list != nullptr) {
    list->SetVirtual();
    list->itemRenderer = [this](int i, const ui::Object::Ptr& row) {
      // An index outside stages_ leaves the row as it is.
      if (i < 0 || static_cast<size_t>(i) >= stages_.size()) return;
      if (FightSelectItem* cell = Cell(dynamic_cast<ui::Component*>(row.get()), stages_[static_cast<size_t>(i)]))
        cell->Fresh();
    };
  }
}

void FightSelectListView::OnActivate() {
  UIComponent::OnActivate();
  // Each listener added here has its removal in OnDeactivate; a new one needs both.
  EventCenter::AddListener(GameEvent::weeTimeChange, EventCenter::Method(this, &FightSelectListView::FreshList));
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Method(this, &FightSelectListView::OnRoleChange));
  EventCenter::AddListener(GameEvent::itemChange, EventCenter::Method(this, &FightSelectListView::OnItemChange));
  FreshList();
  FreshTimes();
  FreshNum();
}

void FightSelectListView::OnDeactivate() {
  UIComponent::OnDeactivate();
  EventCenter::RemoveListener(GameEvent::weeTimeChange, EventCenter::Method(this, &FightSelectListView::FreshList));
  EventCenter::RemoveListener(GameEvent::roleChange, EventCenter::Method(this, &FightSelectListView::OnRoleChange));
  EventCenter::RemoveListener(GameEvent::itemChange, EventCenter::Method(this, &FightSelectListView::OnItemChange));
}

void FightSelectListView::OnRoleChange(const nlohmann::ordered_json& change) {
  if (!change.is_object()) return;
  // One change can carry both keys, so the two tests are independent.
  if (change.contains(info_.listKey)) FreshList();
  if (change.contains(info_.attemptsKey)) FreshTimes();
}

void FightSelectListView::OnItemChange(int32_t sysId, int32_t) {
  // The number in the event is not used; FreshNum reads the count from the player model.
  if (sysId == SysResourceController::GetQuickBenSysId()) FreshNum();
}

void FightSelectListView::FreshList() {
  // Replaced before the row count is set, because the renderer looks its stage up in stages_.
  stages_ = Stages();
  if (list != nullptr) list->SetNumItems(static_cast<int>(stages_.size()));
}

void FightSelectListView::FreshTimes() {
  if (timesText == nullptr || roleModel == nullptr) return;
  timesText->SetText(FormulaExtension::Numdesc(roleModel->main().*info_.attempts) + "/" +
                     std::to_string(SysGlobalController::main().*info_.limit));
}

void FightSelectListView::FreshNum() {
  if (numText == nullptr || roleModel == nullptr) return;
  numText->SetText(FormulaExtension::Numdesc(roleModel->GetItemNum(SysResourceController::GetQuickBenSysId())));
}
