#include "core/FPSDisplay.h"

#include <cmath>

#include "platform/engine/engine.h"

void FPSDisplay::OnCreate() {
  sceneObject()->DontDestroyOnLoad();
  style.alignment = TextAnchor::UpperLeft;
  style.background = false;
  style.fontSize = 25;
  style.textColor = {0, 1, 0, 1};
}

void FPSDisplay::OnFrame() {
  // The rate of real frames; nothing is measured while the game is paused.
  if (engine::Time::timeScale() == 0) return;
  deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
}

GUILabel FPSDisplay::OnGUI() const {
  // No frame measured yet reads 0 rather than an infinite rate.
  const long fps = deltaTime > 0 ? std::lround(1.0f / deltaTime) : 0;
  return {0, 10, 1920, 24, "   " + std::to_string(fps) + " FPS", style};
}
