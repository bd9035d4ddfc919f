#pragma once
// The floating tip label of "Common": each tip takes a pooled label that plays its "show"
// transition and goes back to the pool when it ends.
#include <string>
#include <vector>

#include "platform/ui/widgets.h"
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

  // Where ChangePosition puts a label across the root: left edge, centred or right edge.
  static inline ui::Align alignment = ui::Align::Center;

  // Shows a tip (markup allowed); nothing for an empty message.
  static void ShowView(const std::string& message);
  // Ends every tip at once: each label goes back to its pool.
  static void Clear();
  // Stacks the showing tips, newest lowest: tip i of n goes off = n - i labels above two
  // thirds of the root's height.
  static void ChangePositions();

  void SetMessage(const std::string& message);
  // Puts the label `off` label heights above two thirds of the root's height, placed across
  // the root by `alignment`.
  void ChangePosition(int off);

  void OnCreate() override;
  void OnActivate() override;

  ui::Transition* show = nullptr;
  ui::TextField* title = nullptr;

 private:
  void Finish();
};
