/*
 * Opens one reused popup and wires its two buttons. Both end in HideThenShowMain; the exit button
 * first asks through SingleConfirmView and then closes the other views. OnActivate refills the
 * countdown that OnFrame drains, so a reopened popup does not inherit the time used up by its last
 * showing.
 */
#include "view/ExitView.h"

#include "core/ReflectFields.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "screens/MainView.h"
#include "view/SingleConfirmView.h"

TORVESSA_FIELDS(ExitView, tempBtn, exitBtn)

namespace {
constexpr float kClickDelay = 0.09f;
}

ExitView* ExitView::ShowView(ui::Object* target) {
  ExitView* popup = OpenPopup<ui::Component>(classView, ComName::Exit, target, ui::PopupDirection::Down);
  if (popup != nullptr) popup->view->SetY(popup->view->y() + 20);
  return popup;
}

void ExitView::HideThenShowMain() {
  // On the confirmed path this wait comes on top of SingleConfirmView's own 0.09 s, about 0.18 s
  // in total.
  Delay(kClickDelay, [this] {
    popupdetail::Hide(this);
    MainView::ShowView();
  });
}

void ExitView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  if (exitBtn != nullptr)
    exitBtn->onClick.Add([this](ui::InputEvent&) {
      SingleConfirmView::ShowViewCenter(exitBtn, "确定", [this] {
        UIManager::CloseAllView("");
        HideThenShowMain();
      }, ui::PopupDirection::Down);
    });
  if (tempBtn != nullptr) tempBtn->onClick.Add([this](ui::InputEvent&) { HideThenShowMain(); });
}

void ExitView::OnActivate() {
  UIComponent::OnActivate();
  hideTime = hideTimeInt;
}

void ExitView::OnFrame() {
  UIComponent::OnFrame();
  hideTime -= engine::Time::unscaledDeltaTime();
  if (hideTime > 0) return;
  hideTime = hideTimeInt;
  popupdetail::Hide(this);
}
