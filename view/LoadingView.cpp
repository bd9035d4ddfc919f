/*
 * Shows and hides a loading overlay whose transition t0 is started on activation and stopped on
 * deactivation.
 */
#include "view/LoadingView.h"

#include "core/ReflectFields.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(LoadingView, loadingCom, t0)

void LoadingView::ShowView(float delay) {
  auto* view = UIManager::ShowView<LoadingView>("Common", "组件-加载界面", false, false);
  if (view == nullptr) return;
  // Set before Show, because OnActivate reads the delay when it starts the transition.
  view->delay = delay;
  view->Show();
}

void LoadingView::HideView() { UIManager::CloseView("组件-加载界面"); }

void LoadingView::OnActivate() {
  UIComponent::OnActivate();
  view->SetAlpha(0);
  if (t0 != nullptr) t0->Play({}, 1, delay);
}

void LoadingView::OnDeactivate() {
  UIComponent::OnDeactivate();
  // A hidden overlay stays transparent until its next showing.
  if (t0 != nullptr) t0->Stop(false, false);
}
