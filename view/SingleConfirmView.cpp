/*
 * Shows one reused confirmation button whose click runs the caller's action. Open stores the
 * action in the static callback and shows the popup; the public openers then place it and set its
 * text and page. The click handler, added in SetView, reads callback when its delay ends, so the
 * latest opening decides what runs.
 */
#include "view/SingleConfirmView.h"

#include <utility>

#include "core/ReflectFields.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(SingleConfirmView, viewCtr)

SingleConfirmView* SingleConfirmView::Open(ui::Object* target, std::function<void()> cb,
                                           ui::PopupDirection direction) {
  callback = std::move(cb);
  return OpenPopup<ui::Button>(classView, ComName::SingleConfirm, target, direction);
}

SingleConfirmView* SingleConfirmView::ShowView(ui::Object* target, const std::string& desc, std::function<void()> cb,
                                               bool isRight) {
  SingleConfirmView* popup = Open(target, std::move(cb), ui::PopupDirection::Down);
  if (popup == nullptr) return nullptr;
  // Open has the popup service place the view, so the alignment and the 20 px shift have to follow
  // it.
  if (isRight)
    UIManager::RightToRight(target, popup->view, true);
  else
    UIManager::LeftToLeft(target, popup->view, true);
  popup->view->SetY(popup->view->y() + 20);
  popup->SetDesc(desc);
  popup->SetCtr(0);
  return popup;
}

SingleConfirmView* SingleConfirmView::ShowViewCenter(ui::Object* target, const std::string& desc,
                                                     std::function<void()> cb, ui::PopupDirection direction) {
  SingleConfirmView* popup = Open(target, std::move(cb), direction);
  if (popup == nullptr) return nullptr;
  popup->CenterX(target, 0);
  popup->SetDesc(desc);
  popup->SetCtr(0);
  return popup;
}

SingleConfirmView* SingleConfirmView::ShowWarn(ui::Object* target, const std::string& desc, std::function<void()> cb,
                                               ui::PopupDirection direction) {
  SingleConfirmView* popup = ShowViewCenter(target, desc, std::move(cb), direction);
  // ShowViewCenter has just set page 0, so the warning page must be set after it.
  if (popup != nullptr) popup->SetCtr(1);
  return popup;
}

void SingleConfirmView::SetDesc(const std::string& text) { view->SetText(text); }

void SingleConfirmView::SetCtr(int page) {
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(page);
}

void SingleConfirmView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  view->onClick.Add([this](ui::InputEvent&) {
    Delay(0.09f, [this] {
      popupdetail::Hide(this);
      // The action is moved out before it runs, so a second delayed click finds none, and an
      // action that opens this popup again keeps its new callback.
      if (auto cb = std::exchange(callback, nullptr)) cb();
    });
  });
}
