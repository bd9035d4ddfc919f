#pragma once

class LoginZupView {
 public:
  static void ShowView();
};
