/*
 * Sends a typed gift code and plays an effect when it is accepted. The dialog stays open either
 * way: success empties the input for another code, failure keeps the text.
 */
#include "screens/CodeView.h"

#include "core/ReflectFields.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(CodeView, okBtn, closeBtn, codeInput)

CodeView* CodeView::ShowView() { return UIManager::PushView<CodeView>("Main", "Code"); }

void CodeView::OnCreate() {
  UIComponent::OnCreate();
  if (closeBtn != nullptr) closeBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView("Main", true); });
  if (okBtn != nullptr) okBtn->onClick.Add([this](ui::InputEvent&) { OnOk(); });
}

void CodeView::OnActivate() {
  UIComponent::OnActivate();
  if (codeInput != nullptr) codeInput->SetText("");
}

void CodeView::OnOk() {
  const std::string code = codeInput != nullptr ? codeInput->text() : std::string();
  if (code.empty()) {
    PopTip("请输入礼包码");
    return;
  }
  async::Spawn(GetCode(code), "CodeView.GetCode");
}

// The coroutine owns its copy of the code, since OnOk's string ends before the answer arrives.
async::Task<void> CodeView::GetCode(std::string code) {
  auto alive = weak_from_this();
  const Result result = co_await RoleController::GetCode(code);
  if (!result.IsOk()) co_return;
  // The expiry test must stay first: codeInput is a member and may not be read once the view is
  // destroyed.
  if (!alive.expired() && codeInput != nullptr) codeInput->SetText("");
  PlayEffect("领取", 1);
}
