#pragma once
// Placeholder for the gift-code screen, until it is built: its entry point.

class CodeView {
 public:
  static void ShowView();
};
