#pragma once
// One stack of owned gems in the gem bag; tapping it selects the gem on the gem screen.
#include <cstdint>

#include "view/UIComponent.h"

class GemView;
namespace ui {
class Controller;
class TextField;
}  // namespace ui

class GemItem : public UIComponent {
 public:
  TORVESSA_REFLECT(GemItem, UIComponent)

  GemItem* SetGemView(GemView* view);
  GemItem* SetInfo(int32_t sysId, int32_t num);
  // "x{num}", the gem's type + 1 and its level.
  void Fresh();

  // The button's own children are bound as well.
  void SetView(ui::Component* component) override;

  ui::Button* button = nullptr;
  ui::TextField* numText = nullptr;
  ui::Controller* viewCtr = nullptr;
  int32_t sysId = 0;  // the gem's resource id
  int32_t num = 0;
  GemView* gemView = nullptr;  // the owning screen
};
