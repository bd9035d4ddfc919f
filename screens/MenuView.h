#pragma once
// The menu overlay ("Menu" of "Main"): five tabs that replace the top screen of the "Main"
// stack, four buttons that push their screen on top, the settings popup, and the badges of six
// buttons, which live on the main screen's gold counter.
#include "view/UIComponent.h"

class RoleModel;

namespace ui {
class Controller;
}

class MenuView : public UIComponent {
 public:
  TORVESSA_REFLECT(MenuView, UIComponent)

  // The viewCtr page of the fight tab.
  static constexpr int kFightPage = 2;

  static MenuView* ShowView();

  void OnCreate() override;
  void OnActivate() override;

  ui::Button* cardBtn = nullptr;
  ui::Button* heroBtn = nullptr;
  ui::Button* fightBtn = nullptr;
  ui::Button* diaBtn = nullptr;
  ui::Button* actiBtn = nullptr;
  ui::Button* noticeBtn = nullptr;
  ui::Button* achiBtn = nullptr;
  ui::Button* emailBtn = nullptr;
  ui::Button* rankBtn = nullptr;
  ui::Button* setBtn = nullptr;
  ui::Controller* viewCtr = nullptr;
  RoleModel* roleModel = nullptr;

 private:
  void AddBadges();
};
