#pragma once
// The view manager's start-up entry points and process-wide hooks.
#include <functional>
#include <string>

#include "platform/engine/math.h"

class UIManager {
 public:
  static void Init();
  static void OnPopTip(std::function<void(const std::string&)> callback);
  static void OnTouch(std::function<void(engine::Vector2)> callback);
  static void PopTip(const std::string& text);
  static void CloseAllView(const std::string& skipComponentName = "");
  static void PopAllView(const std::string& tag);
  static void ResetForTests();

 private:
  static inline std::function<void(const std::string&)> tipCallback;
  static inline std::function<void(engine::Vector2)> touchCallback;
};
