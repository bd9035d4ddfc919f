#pragma once
// The settings popup of "Common": version (five presses open the info view on the Velmik
// and Gorvel channels), chat group, music, sound effects and ad-free voucher toggles (stored
// in the preferences), gift code, privacy window, account binding and log-out.
#include "platform/ui/root.h"
#include "view/PopupView.h"

namespace ui {
class Button;
class Controller;
class TextField;
}  // namespace ui
class RoleModel;
class UserModel;

class SettingView : public UIComponent {
 public:
  TORVESSA_REFLECT(SettingView, UIComponent)

  static inline PopupInstance<SettingView> classView;

  static SettingView* ShowView(ui::Object* target, ui::PopupDirection direction);

  void SetView(ui::Component* component) override;
  void OnCreate() override;
  void OnActivate() override;
  void Hide();

  ui::Button* verBtn = nullptr;
  ui::Button* qqGroupBtn = nullptr;
  ui::Button* musicBtn = nullptr;
  ui::Button* effectBtn = nullptr;
  ui::Button* logoutBtn = nullptr;
  ui::Button* codeBtn = nullptr;
  ui::Button* freeAdBtn = nullptr;
  ui::Button* privateBtn = nullptr;
  ui::Button* accountBtn = nullptr;
  ui::TextField* accountText = nullptr;
  UserModel* userModel = nullptr;
  RoleModel* roleModel = nullptr;
  // Page 1 on the Velmik channel, 2 on WeChat, else 0.
  ui::Controller* viewCtr = nullptr;
  // Presses of the version button since the popup opened.
  int verClickNum = 0;

 private:
  void RefreshToggles();
  void OnVersion();
  void OnLogout();
};
