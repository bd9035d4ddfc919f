#pragma once
// Named input axes of the device (for example "Mouse ScrollWheel"), set by the input source
// each frame and read by the game; an axis never set reads 0. An engine reset clears them.
#include <string>
#include <string_view>

namespace engine {

class Input {
 public:
  static float GetAxis(std::string_view name);
  static void SetAxis(std::string name, float value);
};

}  // namespace engine
