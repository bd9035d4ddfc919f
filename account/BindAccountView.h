#pragma once
// The account binding form ("BindAccount" of "Login", from the settings popup): binds the
// running login's account to a new account name and password. The saved accounts are not
// changed.
#include "account/AccountForm.h"

class BindAccountView : public AccountFormView {
 public:
  TORVESSA_REFLECT(BindAccountView, AccountFormView)

  static BindAccountView* ShowView();

  ui::Component* signInCom = nullptr;

 protected:
  ui::Component* Inner() const override { return signInCom; }
  void OnBack() override { Close(); }
  async::Task<void> OnConfirm() override;
};
