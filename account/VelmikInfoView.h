#pragma once
// Placeholder for the Velmik info view, until it is built: its entry point.

class VelmikInfoView {
 public:
  static void ShowView();
};
