#pragma once
// Placeholder for the main screen, until it is built: its entry point.

class MainView {
 public:
  static void ShowView();
};
