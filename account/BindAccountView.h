#pragma once
// Placeholder for the account-binding form, until it is built: its entry point.

class BindAccountView {
 public:
  static void ShowView();
};
