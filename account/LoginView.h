#pragma once
// The older entry screen (the "Login" package's own component), which nothing shows: enter
// asks for the consent, exit quits.
#include <string>

#include "view/UIComponent.h"

class UserModel;

class LoginView : public UIComponent {
 public:
  TORVESSA_REFLECT(LoginView, UIComponent)

  static LoginView* ShowView();

  void OnCreate() override;

  // The privacy page.
  std::string openUrl = "http://web.qarvo.example:3000/public/plkre.html";
  ui::Button* enterBtn = nullptr;
  ui::Button* exitBtn = nullptr;
  ui::Button* okGButton = nullptr;
  ui::Button* priGButton = nullptr;
  UserModel* userModel = nullptr;
};
