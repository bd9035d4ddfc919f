/*
 * Fills and runs a notice window whose button runs an optional action and then closes it. Closing
 * resets the texts and drops the action, so callers set them anew after each ShowView.
 */
#include "view/TipWindow.h"

#include "core/ReflectFields.h"
#include "platform/ui/ui.h"
#include "view/CommonText.h"

TORVESSA_FIELDS(TipWindow, desc, completeBtn)

TipWindow* TipWindow::ShowView() { return UIManager::ShowView<TipWindow>("Common", "组件-提示窗口", true, false); }

void TipWindow::CloseView() { UIManager::CloseView("组件-提示窗口"); }

TipWindow* TipWindow::SetDesc(const std::string& text) {
  SetOutsideText(desc, text);
  return this;
}

TipWindow* TipWindow::SetBtnTitle(const std::string& text) {
  if (completeBtn != nullptr) completeBtn->SetTitle(text);
  return this;
}

TipWindow* TipWindow::SetCompleteAction(std::function<void()> action) {
  completeAction = std::move(action);
  return this;
}

void TipWindow::OnCreate() {
  UIComponent::OnCreate();
  if (completeBtn == nullptr) return;
  completeBtn->onClick.Add([this](ui::InputEvent&) {
    // Calls a copy, so the running function survives if it replaces completeAction. With no action
    // the button just closes.
    if (auto action = completeAction) action();
    Close();
  });
}

void TipWindow::Close() {
  UIComponent::Close();
  Reset();
}

void TipWindow::Reset() {
  UIComponent::Reset();
  SetOutsideText(desc, "提示内容");
  SetBtnTitle("确定");
  completeAction = nullptr;
}
