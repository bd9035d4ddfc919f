// The advert weights: change 302 merged and handed to the advert manager.
#include "data/ADModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nlohmann/json.hpp>

#include "core/EventCenter.h"
#include "core/GameModel.h"
#include "platform/java/java.h"
#include "tests/support/fixture.h"

using Json = reflect::Json;

namespace {

// The last advert weights passed to the Android layer, as its call.
using Weights = std::optional<std::string>;

// Gives nullopt while no call has been recorded, which keeps "never called" apart from any
// weights.
Weights LastWeights() {
  auto calls = java::Device::Calls("com.qarvo.sdks.SdkManager.adSdkManager");
  if (calls.empty()) return std::nullopt;
  return calls.back();
}

class ADModelTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameModel::Init();
  }
  // Returns the newest recorded call, so a broadcast that passed nothing on would show the call
  // before it.
  static Weights Change(const char* data) {
    EventCenter::Broadcast(GameEvent::adChange, Json::parse(data));
    return LastWeights();
  }
};

TEST_F(ADModelTest, WeightsAreMergedAndPassedOnTogether) {
  EXPECT_FALSE(LastWeights()) << "nothing passed before the server sends weights";
  EXPECT_EQ(Change(R"({"csj": 3, "yhl": 5})"), "setAdNum(3, 5)");
  EXPECT_EQ(Change(R"({"yhl": 7})"), "setAdNum(3, 7)");
  // A number sent as text is converted, and the weight that was not sent keeps its 7.
  EXPECT_EQ(Change(R"({"csj": "0"})"), "setAdNum(0, 7)");
}

TEST_F(ADModelTest, RegistrationRestoresEqualWeights) {
  Change(R"({"csj": 3, "yhl": 5})");
  GameModel::Init();
  EXPECT_EQ(EventCenter::ListenerCount(GameEvent::adChange), 1u);
  // The second Init put both weights back to 1, so csj is 1 and not 3, and it left one listener,
  // not two.
  EXPECT_EQ(Change(R"({"yhl": 2})"), "setAdNum(1, 2)");
}

TEST_F(ADModelTest, PayloadThatIsNotAnObjectChangesNoWeight) {
  Change(R"({"csj": 4})");
  // The array changes nothing: csj keeps 4 and yhl its starting 1.
  EXPECT_EQ(Change("[1, 2]"), "setAdNum(4, 1)");
}

}  // namespace
