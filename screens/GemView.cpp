/*
 * Lists the owned gems by type and merges the selected one through the server. A tap on a cell
 * ends in SetGem, which stores resSysId; FreshUpPanel redraws the panel from that id and Compound
 * sends the request for it. Counts are read from roleModel and not changed here: itemChange
 * refills the list of one type, and gemComResultChange reports failures and redraws the panel.
 * Both listeners live from OnActivate to OnDeactivate, and each activation starts with nothing
 * selected.
 */
#include "screens/GemView.h"

#include <string>

#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysGem.h"
#include "data/SysGlobal.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/GemItem.h"
#include "view/ComName.h"
#include "view/TipConfirmView.h"

TORVESSA_FIELDS(GemView, gemUpCom, gemBackCom, list1, list2, list3, list4, list5, list6, list7, allowText, preText,
                nextText, proText, upBtn, upAllBtn, kong1Btn, kong2Btn, helpBtn, roleModel)

namespace {

// Indexed by type - 1, as is kItems below, so both tables must keep the same order: type 3 reads
// entry 2, which is list3 and items3. A new type needs kTypes raised and an entry in both tables.
constexpr std::array<ui::List* GemView::*, GemView::kTypes> kLists{
    &GemView::list1, &GemView::list2, &GemView::list3, &GemView::list4,
    &GemView::list5, &GemView::list6, &GemView::list7};
constexpr std::array<std::vector<Item> GemView::*, GemView::kTypes> kItems{
    &GemView::items1, &GemView::items2, &GemView::items3, &GemView::items4,
    &GemView::items5, &GemView::items6, &GemView::items7};

bool IsType(int type) { return type >= 1 && type <= GemView::kTypes; }

void SetTitle(ui::Button* button, const std::string& text) {
  if (button != nullptr) button->SetTitle(text);
}

void SetPage(ui::Controller* controller, int page) {
  if (controller != nullptr) controller->SetSelectedIndex(page);
}

// Index 1 is the second controller, since the index counts from 0. A missing button gives null,
// which SetPage accepts.
ui::Controller* SecondController(ui::Button* button) {
  return button != nullptr ? button->GetControllerAt(1).get() : nullptr;
}

}  // namespace

GemView* GemView::ShowView() { return UIManager::PushView<GemView>(PkgName::Main, ComName::Gem); }

// There is no range check here or in ItemsOf: type must be 1 to kTypes, or the table is read out
// of bounds. The loops keep to that range, and OnItemChange tests IsType first.
ui::List* GemView::ListOf(int type) const { return this->*kLists[static_cast<size_t>(type - 1)]; }

std::vector<Item>& GemView::ItemsOf(int type) { return this->*kItems[static_cast<size_t>(type - 1)]; }

void GemView::OnCreate() {
  UIComponent::OnCreate();
  // Fills fields of this view from inside the two nested components. It has to run before the
  // handlers are added, because a button that is still null at that point gets none.
  AutoBindGObject(this, gemUpCom);
  AutoBindGObject(this, gemBackCom);
  if (helpBtn != nullptr)
    helpBtn->onClick.Add([this](ui::InputEvent&) {
      TipConfirmView::ShowViewGlobal(helpBtn, SysGlobalController::main().gemUpDesc, 650, 250, ui::PopupDirection::Down,
                                     ui::Align::Center);
    });
  viewCtr1 = SecondController(kong1Btn);
  viewCtr2 = SecondController(kong2Btn);
  for (int type = 1; type <= kTypes; ++type) {
    ui::List* list = ListOf(type);
    if (list == nullptr) continue;
    list->SetVirtual();
    // The type is captured by value, so each list keeps its own number after the loop ends. The
    // vector is looked up again on each call, which lets FreshList replace its contents without
    // setting a new renderer.
    list->itemRenderer = [this, type](int index, const ui::Object::Ptr& item) {
      const std::vector<Item>& owned = ItemsOf(type);
      auto* cell = AddComponent<GemItem>(dynamic_cast<ui::Component*>(item.get()));
      if (cell == nullptr || index < 0 || index >= static_cast<int>(owned.size())) return;
      const Item& gem = owned[static_cast<size_t>(index)];
      cell->SetGemView(this)->SetInfo(gem.sysId, gem.num)->Fresh();
    };
  }
  if (upBtn != nullptr)
    upBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(Compound(false), "GemView.Compound"); });
  if (upAllBtn != nullptr)
    upAllBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(Compound(true), "GemView.Compound"); });
  // Both slots show the same selected gem, so a tap on either one clears the whole selection.
  for (ui::Button* slot : {kong1Btn, kong2Btn})
    if (slot != nullptr)
      slot->onClick.Add([this](ui::InputEvent&) {
        resSysId = 0;
        FreshUpPanel();
      });
}

void GemView::OnActivate() {
  UIComponent::OnActivate();
  // OnDeactivate must remove the same object and method pairs that are added here; a listener
  // added here and not removed there would stay registered while the screen is inactive.
  EventCenter::AddListener(GameEvent::gemComResultChange, EventCenter::Method(this, &GemView::OnGemComResult));
  EventCenter::AddListener(GameEvent::itemChange, EventCenter::Method(this, &GemView::OnItemChange));
  for (int type = 1; type <= kTypes; ++type) FreshList(type);
  resSysId = 0;
  FreshUpPanel();
}

void GemView::OnDeactivate() {
  UIComponent::OnDeactivate();
  EventCenter::RemoveListener(GameEvent::gemComResultChange, EventCenter::Method(this, &GemView::OnGemComResult));
  EventCenter::RemoveListener(GameEvent::itemChange, EventCenter::Method(this, &GemView::OnItemChange));
}

void GemView::SetGem(int32_t id, int32_t num) {
  // A count of 0 or less keeps the earlier selection and just redraws the panel.
  if (num > 0) resSysId = id;
  FreshUpPanel();
}

void GemView::FreshList(int type) {
  std::vector<Item>& owned = ItemsOf(type);
  // The vector is filled before the list learns its new length, because the renderer reads from
  // it. In the other order, cells could be drawn from the old stacks.
  owned = roleModel != nullptr ? roleModel->GetGems(type) : std::vector<Item>{};
  if (ui::List* list = ListOf(type)) list->SetNumItems(static_cast<int>(owned.size()));
}

void GemView::FreshUpPanel() {
  if (allowText != nullptr) allowText->SetVisible(true);
  // An id without a config row is drawn like no selection at all, with both slots back to "+" and
  // page 0.
  const SysGem* gem = resSysId != 0 ? SysGemController::GetByResSysId(resSysId) : nullptr;
  if (gem == nullptr) {
    if (proText != nullptr) proText->SetVar("value", "0").FlushVars();
    if (preText != nullptr) preText->SetText("选择宝石");
    if (nextText != nullptr) nextText->SetText("选择宝石");
    SetTitle(kong1Btn, "+");
    SetTitle(kong2Btn, "+");
    SetPage(viewCtr1, 0);
    SetPage(viewCtr2, 0);
    return;
  }
  const int32_t count = roleModel != nullptr ? roleModel->GetItemNum(resSysId) : 0;
  if (proText != nullptr) proText->SetVar("value", std::to_string(gem->comPro)).FlushVars();
  if (preText != nullptr) {
    preText->SetText(gem->desc);
    preText->SetVar("p", std::to_string(gem->skillPro))
        .SetVar("e", std::to_string(gem->effect))
        .SetVar("d", reflect::TextForm(reflect::Json(gem->duration)))
        .FlushVars();
  }
  // The next level is taken from the row at resSysId + 1, so consecutive levels of a type need
  // consecutive resource ids in the table. Without such a row the next text is empty, allowText is
  // hidden and the second slot stays open.
  const SysGem* next = SysGemController::GetByResSysId(resSysId + 1);
  if (nextText != nullptr) {
    nextText->SetTemplateVars(false);
    nextText->SetText(next != nullptr ? next->desc : "");
  }
  if (next == nullptr && allowText != nullptr) allowText->SetVisible(false);
  const std::string level = std::to_string(gem->level);
  SetTitle(kong1Btn, level);
  SetPage(viewCtr1, gem->type + 1);
  // The second slot is filled when there is a partner to merge with. For a type 2 gem of level 3,
  // a count of 5 puts "3" and page 3 on both slots, while a count of 1 leaves the second at "+"
  // and page 0.
  const bool pair = count != 1 && next != nullptr;
  SetTitle(kong2Btn, pair ? level : "+");
  SetPage(viewCtr2, pair ? gem->type + 1 : 0);
}

void GemView::OnGemComResult(const reflect::Json& data) {
  const auto number = [&data](const char* key) {
    // A missing key counts as 0, so a payload without both numbers compares equal and shows no
    // failure tip.
    return data.is_object() && data.contains(key) ? reflect::ToInt32(data[key]) : 0;
  };
  const int32_t comNum = number("comNum"), okNum = number("okNum");
  // The difference is the number of failed merges: comNum 5 with okNum 3 reports 2.
  if (comNum != okNum) PopTip(StringExtension::Red("升级失败" + std::to_string(comNum - okNum) + "次"));
  // A gem used up by the merge can't stay selected. One that still has a single piece left does,
  // and the redraw then opens the second slot.
  if (resSysId != 0 && roleModel != nullptr && roleModel->GetItemNum(resSysId) <= 0) resSysId = 0;
  FreshUpPanel();
}

void GemView::OnItemChange(int32_t sysId, int32_t /*num*/) {
  const SysGem* gem = SysGemController::GetByResSysId(sysId);
  // Items that are not gems have no row here and are ignored; for a gem, just the list of its type
  // is refilled.
  if (gem != nullptr && IsType(gem->type)) FreshList(gem->type);
}

// The checks run from the selection to the count to the config, and each failure shows a tip
// without sending a request. Two pieces are needed for a single merge as well as for merging all,
// and a comReward of 0 marks a gem that can't be merged further.
async::Task<void> GemView::Compound(bool all) {
  if (resSysId == 0) {
    PopTip(StringExtension::Red("请选择宝石"));
    co_return;
  }
  if (roleModel == nullptr || roleModel->GetItemNum(resSysId) < 2) {
    PopTip(StringExtension::Red("宝石数量不足"));
    co_return;
  }
  const SysGem* gem = SysGemController::GetByResSysId(resSysId);
  if (gem == nullptr || gem->comReward == 0) {
    PopTip(StringExtension::Red("无法合成更高级的宝石"));
    co_return;
  }
  // The request takes the config id, while selection and counts use the resource id. No field of
  // the view is read after the await, so the answer may arrive once the screen has closed.
  const Result result = co_await RoleController::CompoundGem(gem->sysId, all);
  if (result.IsOk()) PlayEffect("宝石升级", 1);
}
