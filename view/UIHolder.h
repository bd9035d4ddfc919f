#pragma once
#include "platform/engine/math.h"

class UIHolder {
 public:
  static void OnTouch(engine::Vector2 point);
};
