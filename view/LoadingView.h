#pragma once
// The busy overlay of "Common": it covers the screen at once, invisibly, and fades in only
// when the wait lasts longer than its delay.
#include "view/UIComponent.h"

namespace ui {
class Component;
class Transition;
}  // namespace ui

class LoadingView : public UIComponent {
 public:
  TORVESSA_REFLECT(LoadingView, UIComponent)

  static void ShowView(float delay);
  static void HideView();

  void OnActivate() override;
  void OnDeactivate() override;

  ui::Component* loadingCom = nullptr;
  ui::Transition* t0 = nullptr;
  float delay = 0;
};
