/*
 * Puts a popup on the UI root's popup service and takes it off again, for OpenPopup and the views'
 * own handlers. Both check whether the view is on stage, so a second Hide does nothing.
 */
#include "view/PopupView.h"

#include "view/ADConfirmView.h"
#include "view/ExitView.h"
#include "view/SettingView.h"
#include "view/SingleConfirmView.h"
#include "view/SortingOrder.h"
#include "view/TipConfirmView.h"
#include "view/VipDescView.h"

namespace popupdetail {

void Show(UIComponent& popup, ui::Object* target, ui::PopupDirection direction) {
  ui::Root& root = ui::Root::inst();
  // Reopening detaches the popup first, so its activation runs again and per-showing state such as
  // ExitView's countdown starts afresh.
  if (popup.view->onStage()) root.HidePopup(popup.view);
  // A popup without a layer of its own shows above the screens, or a finger could not reach it.
  if (popup.view->sortingOrder() == 0) popup.view->SetSortingOrder(SortingOrder::Popup);
  root.ShowPopup(popup.view->self(), target, direction);
}

void Hide(UIComponent* popup) {
  if (popup != nullptr && popup->view != nullptr && popup->view->onStage()) ui::Root::inst().HidePopup(popup->view);
}

}  // namespace popupdetail

// The callbacks are static and live apart from the instances, so they are cleared separately.
void AnchoredPopups::ResetForTests() {
  SingleConfirmView::classView.reset();
  SingleConfirmView::callback = nullptr;
  ADConfirmView::classView.reset();
  ADConfirmView::callback = nullptr;
  TipConfirmView::classView.reset();
  SettingView::classView.reset();
  VipDescView::classView.reset();
  ExitView::classView.reset();
}
