#pragma once
#include <string>

class TipView {
 public:
  static void ShowView(const std::string& message);
};
