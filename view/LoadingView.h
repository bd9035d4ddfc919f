#pragma once

class LoadingView {
 public:
  static void ShowView(float delay);
  static void HideView();
};
