#pragma once
// Player model tests: the models registered over the shipped tables (resources: gold 1,
// diamonds 2, VIP experience 3, ad-free vouchers 9), small tables of a test's own on demand,
// and answers run through the pipeline's answer algorithm with the default hooks.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EventCenter.h"
#include "core/GameModel.h"
#include "core/Loader.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/TableKeys.h"
#include "net/BaseController.h"
#include "net/Request.h"
#include "tests/net/pipeline_fixture.h"

namespace testsupport {

class RoleTest : public PipelineTest {
 protected:
  using Json = nlohmann::ordered_json;

  static constexpr int kGold = 1;
  static constexpr int kDia = 2;
  static constexpr int kVipExp = 3;
  static constexpr int kAdFree = 9;

  void SetUp() override {
    PipelineTest::SetUp();
    ASSERT_TRUE(Loader::Init());
    GameModel::Init();
    role = GameModel::Get<RoleModel>();
    ASSERT_NE(role, nullptr);
  }

  // Replaces a table with plain JSON records of the test's own.
  template <class Controller>
  static void Table(std::string_view name, const std::string& plain) {
    const auto key = TableKeys::Get(name);
    ASSERT_TRUE(key.has_value()) << name;
    Controller::SetJson(StringExtension::AesEncrypt(plain, *key).value());
  }

  // One change entry broadcast as the pipeline does.
  static void Change(GameEvent event, const Json& data) { EventCenter::BroadcastAs<Json>(event, data); }

  // A successful answer with these change entries, through the answer algorithm and hooks.
  static Result Answer(const Json& entries) {
    const Request request(std::string(kGame) + "/role/test");
    const Json answer = {{"statusCode", 200}, {"data", entries}};
    return BaseController::Broadcast(answer.dump(), Result(), &request);
  }
  static Json Entry(GameEvent event, Json data) {
    return {{"change", static_cast<int>(event)}, {"data", std::move(data)}};
  }
  static Json Items(std::initializer_list<std::pair<int, int>> counts) {
    Json list = Json::array();
    for (auto [sysId, num] : counts) list.push_back({{"sysId", sysId}, {"num", num}});
    return list;
  }

  static std::vector<std::pair<int, int>> Pairs(const std::vector<Item>& items) {
    std::vector<std::pair<int, int>> out;
    for (const Item& i : items) out.emplace_back(i.sysId, i.num);
    return out;
  }

  // Logs in as the player: the record merged, then OnLogined.
  void Login(const std::string& playerId) {
    Change(GameEvent::roleChange, {{"playerId", playerId}});
    role->OnLogined();
  }

  RoleModel* role = nullptr;
};

}  // namespace testsupport
