#pragma once
// The exit popup of "Common": back to the main screen, or (after a confirmation) every view
// closed and the main screen shown. It hides itself 5 s of real time after it opened.
#include "platform/ui/root.h"
#include "view/PopupView.h"

namespace ui {
class Button;
}

class ExitView : public UIComponent {
 public:
  TORVESSA_REFLECT(ExitView, UIComponent)

  static inline PopupInstance<ExitView> classView;
  static constexpr float hideTimeInt = 5.0f;

  // 20 px lower than placed.
  static ExitView* ShowView(ui::Object* target);

  void SetView(ui::Component* component) override;
  void OnActivate() override;
  void OnFrame() override;

  ui::Button* tempBtn = nullptr;
  ui::Button* exitBtn = nullptr;
  // Seconds of real time left before the popup hides itself.
  float hideTime = hideTimeInt;

 private:
  void HideThenShowMain();
};
