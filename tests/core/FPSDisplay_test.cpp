// The frame-rate label: kept across scene loads, smoothed frame time, paused time, the label.
#include <gtest/gtest.h>

#include "core/FPSDisplay.h"
#include "platform/engine/engine.h"
#include "tests/support/fixture.h"

namespace {

class FPSDisplayTest : public testsupport::EngineTest {};

TEST_F(FPSDisplayTest, SmoothsTheFrameTimeAndLabelsTheRate) {
  engine::SceneObject* holder = engine::SceneObject::Create("FPS");
  auto* fps = holder->AddBehaviour<FPSDisplay>();
  EXPECT_TRUE(holder->persistent());
  EXPECT_EQ(fps->style.fontSize, 25);
  EXPECT_FALSE(fps->style.background);
  EXPECT_EQ(fps->style.alignment, TextAnchor::UpperLeft);
  EXPECT_EQ(fps->style.textColor, (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(fps->OnGUI().text, "   0 FPS") << "nothing measured yet";

  Frames(1, 0.02f);
  // Each frame moves the average a tenth of the way to the new frame time: from 0, a frame of 0.02
  // gives 0.002.
  EXPECT_FLOAT_EQ(fps->deltaTime, 0.002f);
  // After 300 such steps what remains of the starting value is negligible, so the label settles at
  // 60.
  Frames(300, 1.0f / 60);
  GUILabel label = fps->OnGUI();
  EXPECT_EQ(label.text, "   60 FPS");
  EXPECT_EQ(label.x, 0);
  EXPECT_EQ(label.y, 10);
  EXPECT_EQ(label.width, 1920);
  EXPECT_EQ(label.height, 24);

  // Scaled time would double each measured frame and the label would fall to 30.
  engine::Time::SetTimeScale(2);
  Frames(300, 1.0f / 60);
  EXPECT_EQ(fps->OnGUI().text, "   60 FPS") << "real frames, whatever the game's speed";

  const float before = fps->deltaTime;
  engine::Time::SetTimeScale(0);
  // Long frames make any leak of paused time obvious.
  Frames(10, 0.5f);
  EXPECT_EQ(fps->deltaTime, before) << "paused time is not measured";
}

}  // namespace
