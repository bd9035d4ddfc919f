#pragma once
// The age-rating notice ("AgeTip" of "Login").
#include "view/UIComponent.h"

namespace ui {
class TextField;
}

class AgeTipView : public UIComponent {
 public:
  TORVESSA_REFLECT(AgeTipView, UIComponent)

  static AgeTipView* ShowView();

  void OnCreate() override;
  // The notice text: the publisher's on the Velmik channel when it gives one, else the built-in.
  void OnActivate() override;

  ui::TextField* tipText = nullptr;
  ui::Button* backBtn = nullptr;
};
