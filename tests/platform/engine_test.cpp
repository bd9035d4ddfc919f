#include <gtest/gtest.h>

#include "platform/engine/engine.h"

TEST(EngineSmoke, Steps) {
  engine::Engine::Reset();
  engine::Engine::Run(3, 0.5f);
  EXPECT_EQ(engine::Time::frameCount(), 3);
}
