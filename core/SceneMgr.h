#pragma once
// Scene switching.
#include <functional>
#include <string>

class SceneMgr {
 public:
  // In the next frame, replaces the current scene (every object not kept across scene loads
  // goes) and then calls cb when given.
  static void ShowScene(std::string name, std::function<void()> cb = {});
};
