// The advert weights: change 302 merged and handed to the advert manager.
#include "data/ADModel.h"

#include <gtest/gtest.h>

#include "account/AdSdkManager.h"
#include "core/EventCenter.h"
#include "core/GameModel.h"
#include "tests/support/fixture.h"

using Json = reflect::Json;

namespace {

using Weights = std::optional<std::pair<int32_t, int32_t>>;

class ADModelTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameModel::Init();
  }
  static Weights Change(const char* data) {
    EventCenter::Broadcast(GameEvent::adChange, Json::parse(data));
    return AdSdkManager::adNum();
  }
};

TEST_F(ADModelTest, WeightsAreMergedAndPassedOnTogether) {
  EXPECT_FALSE(AdSdkManager::adNum()) << "nothing passed before the server sends weights";
  EXPECT_EQ(Change(R"({"csj": 3, "yhl": 5})"), Weights({3, 5}));
  EXPECT_EQ(Change(R"({"yhl": 7})"), Weights({3, 7}));
  EXPECT_EQ(Change(R"({"csj": "0"})"), Weights({0, 7}));
}

TEST_F(ADModelTest, RegistrationRestoresEqualWeights) {
  Change(R"({"csj": 3, "yhl": 5})");
  GameModel::Init();
  EXPECT_EQ(EventCenter::ListenerCount(GameEvent::adChange), 1u);
  EXPECT_EQ(Change(R"({"yhl": 2})"), Weights({1, 2}));
}

TEST_F(ADModelTest, PayloadThatIsNotAnObjectChangesNoWeight) {
  Change(R"({"csj": 4})");
  EXPECT_EQ(Change("[1, 2]"), Weights({4, 1}));
}

}  // namespace
