#pragma once
// The registration form ("SignIn" of "Login"). Registration saves nothing on the phone: the
// login screen it returns to logs in with the newest saved account, if any.
#include "account/AccountForm.h"

class SignInView : public AccountFormView {
 public:
  TORVESSA_REFLECT(SignInView, AccountFormView)

  static SignInView* ShowView();

  ui::Component* signInCom = nullptr;

 protected:
  ui::Component* Inner() const override { return signInCom; }
  void OnBack() override { BackToLogin(); }
  async::Task<void> OnConfirm() override;
};
