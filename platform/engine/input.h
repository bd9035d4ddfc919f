#pragma once
// Named input axes of the device (for example "Mouse ScrollWheel"), set by the input source
// each frame and read by the game; an axis never set reads 0. Named keys (for example
// "Escape", the Android back key) go down and up as the input source reports them; a change
// reported between frames counts in the next frame. An engine reset clears both.
#include <string>
#include <string_view>

namespace engine {

class Input {
 public:
  static float GetAxis(std::string_view name);
  static void SetAxis(std::string name, float value);

  static bool GetKey(std::string_view name);      // held down
  static bool GetKeyDown(std::string_view name);  // went down in this frame
  static bool GetKeyUp(std::string_view name);    // came up in this frame
  static void SetKey(std::string name, bool down);
};

}  // namespace engine
