#pragma once
// The VIP description popup of "Common": one VIP level's experience and rewards, browsed
// with the previous and next buttons from the player's own level.
#include "platform/ui/root.h"
#include "view/PopupView.h"

namespace ui {
class Button;
class Controller;
class TextField;
}  // namespace ui
class RoleModel;

class VipDescView : public UIComponent {
 public:
  TORVESSA_REFLECT(VipDescView, UIComponent)

  static inline PopupInstance<VipDescView> classView;

  // Right edges aligned with the target, 20 px lower than placed.
  static VipDescView* ShowView(ui::Object* target);

  void SetView(ui::Component* component) override;
  void OnCreate() override;
  void OnActivate() override;

  ui::TextField* lv = nullptr;
  ui::TextField* exp = nullptr;
  ui::TextField* desc = nullptr;
  ui::Button* preBtn = nullptr;
  ui::Button* nextBtn = nullptr;
  RoleModel* roleModel = nullptr;
  ui::Controller* viewCtr = nullptr;
  // The level shown.
  int level = 1;
  int maxLevel = 20;

 private:
  void Refresh();
};
