#pragma once
// The change-password form ("Password" of "Login"): account, old and new password. The saved
// accounts keep the password they had.
#include "account/AccountForm.h"

class PasswordView : public AccountFormView {
 public:
  TORVESSA_REFLECT(PasswordView, AccountFormView)

  static PasswordView* ShowView();

  ui::Component* passCom = nullptr;

 protected:
  ui::Component* Inner() const override { return passCom; }
  void OnBack() override { BackToLogin(); }
  async::Task<void> OnConfirm() override;
};
