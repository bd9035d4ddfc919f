#pragma once
#include <string>

class Velmik {
 public:
  static void CreateBall();
  static std::string FetchAgeLimitTips();
};
