/*
 * Lets the player enter a name, checks length and price locally, then sends it. OnActivate decides
 * between the free and the paid page, and OnOk relies on that decision, so isFree holds for the
 * whole showing. A successful change closes the dialog, while a refusal or failure leaves the
 * input in place.
 */
#include "screens/ChangeNameView.h"

#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysGlobal.h"
#include "data/SysResource.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(ChangeNameView, closeBtn, okBtn, nameInput, viewCtr, roleModel)

ChangeNameView* ChangeNameView::ShowView() { return UIManager::PushView<ChangeNameView>("Main", "ChangeName"); }

void ChangeNameView::OnCreate() {
  UIComponent::OnCreate();
  if (closeBtn != nullptr) closeBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView("Main", true); });
  if (okBtn != nullptr) {
    // Saved before OnActivate can replace the title with a price.
    freeTitle = okBtn->title();
    okBtn->onClick.Add([this](ui::InputEvent&) { OnOk(); });
  }
}

void ChangeNameView::OnActivate() {
  UIComponent::OnActivate();
  // Without a role model the dialog shows the free page.
  isFree = roleModel == nullptr || roleModel->main().playerName.empty();
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(isFree ? 0 : 1);
  // The paid page's confirm button carries the price beside its diamond; the free page keeps
  // its own title, also for the next player after a log-out.
  if (okBtn != nullptr)
    okBtn->SetTitle(isFree ? freeTitle : std::to_string(SysGlobalController::main().modifyNameCostStone));
  if (nameInput != nullptr) nameInput->SetText("");
}

void ChangeNameView::OnOk() {
  const std::string name = nameInput != nullptr ? nameInput->text() : std::string();
  const size_t length = StringExtension::Utf16Length(name);
  // Both limits are allowed. Units are not visible characters: a single emoji of two units already
  // reaches the minimum.
  if (length < kMinLength || length > kMaxLength) {
    PopTip(StringExtension::Red("名字长度在2~8个字符"));
    return;
  }
  // A balance equal to the price is enough. The null test comes first because GetItemNum is called
  // through the pointer.
  if (!isFree && (roleModel == nullptr || roleModel->GetItemNum(SysResourceController::GetDiaSysId()) <
                                              SysGlobalController::main().modifyNameCostStone)) {
    PopTip(StringExtension::Red("钻石不足"));
    return;
  }
  async::Spawn(ChangeName(name), "ChangeNameView.ChangeName");
}

// The name is taken by value because the coroutine outlives OnOk, whose local string is gone once
// it returns.
async::Task<void> ChangeNameView::ChangeName(std::string name) {
  const Result result = co_await RoleController::ChangeName(name);
  if (!result.IsOk()) co_return;
  PopTip(StringExtension::Green("修改成功!"));
  UIManager::PopView("Main", true);
}
