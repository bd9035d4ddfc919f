#pragma once
// The smoothed frame rate as a green label in the top-left corner. The platform has no
// immediate-mode GUI pass: a renderer calls OnGUI in each of its passes and draws the label.
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/scene.h"

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct GUIStyle {
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool background = true;
  int fontSize = 0;
  engine::Color textColor{0, 0, 0, 1};
};

struct GUILabel {
  float x = 0, y = 0, width = 0, height = 0;
  std::string text;
  GUIStyle style;
};

class FPSDisplay : public engine::Behaviour {
 public:
  float deltaTime = 0;  // smoothed frame time, seconds
  GUIStyle style;

  void OnCreate() override;
  void OnFrame() override;
  // The label of one GUI pass: "   {fps} FPS" at x 0, y 10, 1920 x 24.
  GUILabel OnGUI() const;
};
