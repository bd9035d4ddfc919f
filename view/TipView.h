#pragma once
// The floating tip label of "Common": each tip takes a pooled label that plays its "show"
// transition and goes back to the pool when it ends.
#include <string>
#include <vector>

#include "view/UIComponent.h"

namespace ui {
class TextField;
class Transition;
}  // namespace ui

class TipView : public UIComponent {
 public:
  TORVESSA_REFLECT(TipView, UIComponent)

  // The tip labels showing now, oldest first.
  static inline std::vector<TipView*> tips;

  // Shows a tip (markup allowed); nothing for an empty message.
  static void ShowView(const std::string& message);

  void OnCreate() override;
  void OnActivate() override;

  ui::Transition* show = nullptr;
  ui::TextField* title = nullptr;

 private:
  void Finish();
};
