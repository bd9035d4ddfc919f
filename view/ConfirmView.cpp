/*
 * Wires a confirm dialog's two buttons to replaceable callbacks and puts its texts back to
 * defaults when Close runs. Callers show it, then chain setters; a click plays the sound, runs the
 * button's action and may go on to Close. Because Close ends in Reset, texts and callbacks set for
 * one use do not carry over to the next.
 */
#include "view/ConfirmView.h"

#include "core/AudioManager.h"
#include "core/ReflectFields.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(ConfirmView, title, desc, confirmBtn, cancelBtn)

namespace {

// A widget field that is still null is skipped, so the setters and Reset also work on a dialog
// lacking that part.
void SetText(ui::Object* widget, const std::string& text) {
  if (widget != nullptr) widget->SetText(text);
}

// Runs a copy: the action may replace the dialog's callbacks.
void Run(const std::function<void()>& action) {
  if (auto copy = action) copy();
}

}  // namespace

ConfirmView* ConfirmView::ShowView() { return UIManager::ShowView<ConfirmView>("Common", "组件-确认窗口", true, false); }

void ConfirmView::CloseView() { UIManager::CloseView("组件-确认窗口"); }

ConfirmView* ConfirmView::SetTitle(const std::string& text) {
  SetText(title, text);
  return this;
}

ConfirmView* ConfirmView::SetDesc(const std::string& text) {
  SetText(desc, text);
  return this;
}

ConfirmView* ConfirmView::SetConfirmTitle(const std::string& text) {
  SetText(confirmBtn, text);
  return this;
}

ConfirmView* ConfirmView::SetCancelTitle(const std::string& text) {
  SetText(cancelBtn, text);
  return this;
}

ConfirmView* ConfirmView::SetConfirmAction(std::function<void()> action) {
  confirmAction = std::move(action);
  return this;
}

ConfirmView* ConfirmView::SetCancelAction(std::function<void()> action) {
  cancelAction = std::move(action);
  return this;
}

ConfirmView* ConfirmView::SetCloseAction(std::function<void()> action) {
  closeAction = std::move(action);
  return this;
}

ConfirmView* ConfirmView::SetIsClose(bool close) {
  isClose = close;
  return this;
}

void ConfirmView::OnCreate() {
  UIComponent::OnCreate();
  if (confirmBtn != nullptr)
    confirmBtn->onClick.Add([this](ui::InputEvent&) {
      AudioManager::PlayClick();
      Run(confirmAction);
      // Read after the action, so the action itself can call SetIsClose(false) to keep the dialog
      // open; the callbacks then stay set for another click.
      if (isClose) Close();
    });
  if (cancelBtn != nullptr)
    cancelBtn->onClick.Add([this](ui::InputEvent&) {
      AudioManager::PlayClick();
      Run(cancelAction);
      Close();
    });
}

void ConfirmView::Close() {
  UIComponent::Close();
  Run(closeAction);
  Reset();
}

void ConfirmView::Reset() {
  UIComponent::Reset();
  SetText(title, "标题");
  SetText(desc, "确认内容");
  SetText(confirmBtn, "确定");
  SetText(cancelBtn, "取消");
  confirmAction = nullptr;
  cancelAction = nullptr;
  closeAction = nullptr;
  isClose = true;
}
