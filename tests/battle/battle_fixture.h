#pragma once
// Battle tests: the shipped tables and "Main" package, the player model, a field of the
// shipped layout on the UI root, small records of a test's own appended to the tables
// (turret kind 9 "测试炮" and the gems 9xx), and the scripted transport for the reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/FightBatteryView.h"
#include "battle/FightEnemy.h"
#include "battle/FightSpaceView.h"
#include "core/GameModel.h"
#include "core/ListExtension.h"
#include "core/Loader.h"
#include "core/Utility.h"
#include "data/RoleModel.h"
#include "data/SysBattery.h"
#include "data/SysGem.h"
#include "data/SysGrowth.h"
#include "data/SysNumber.h"
#include "platform/ui/ui.h"
#include "tests/net/pipeline_fixture.h"
#include "view/UIManager.h"

namespace battletest {

using Json = nlohmann::ordered_json;

// Turret kind of the tests: 2 shots a second, a reach over the whole field, bullets that
// arrive on their first move, 100 damage a hit at level 1.
inline constexpr int kKind = 9;
inline constexpr int kDamage = 100;

class BattleTest : public testsupport::PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    ASSERT_TRUE(Loader::Init());
    GameModel::Init();
    role = GameModel::Get<RoleModel>();
    ASSERT_NE(role, nullptr);
    role->main().playerId = "p1";
    UIManager::LoadResource("Common", true);
    UIManager::LoadResource("Main");
    ListExtension::Seed(11);
    Utility::SeedRandom(11);
    Kind(kKind, 3000, 5000);
    Growth(kKind, kDamage);
  }

  // A turret kind of the tests (the piercing and explosive kinds are 3 and 4).
  static void Kind(int sysId, int range, int bSpeed, int bBoom = 0, int bThrough = 0, double speed = 2.0,
                   int bSize = 20) {
    Json row = {{"sysId", sysId}, {"name", "测试炮"}, {"speed", speed}, {"range", range}, {"bSpeed", bSpeed},
                {"bSize", bSize}, {"bBoom", bBoom}, {"bThrough", bThrough}, {"toColor", "FFFFFF"}};
    SysBatteryController::Append(row.dump());
  }
  static void Growth(int type, int damage) {
    Json row = {{"level", 1}, {"type", type}};
    for (int s = 1; s <= 7; ++s) row["star" + std::to_string(s)] = damage;
    SysGrowthController::Append(row.dump());
  }
  static void Gem(int sysId, int type, int skillPro, double duration, int effect) {
    Json row = {{"sysId", sysId}, {"type", type}, {"skillPro", skillPro}, {"duration", duration}, {"effect", effect}};
    SysGemController::Append(row.dump());
  }
  // A stage of the tests: rows of {time, inter, num, mov, hp, size}.
  static const SysNumber* Stage(int number, const Json& rows, int timetype = 100) {
    Json stage = {{"number", number}, {"name", "测试关"}, {"data", rows}, {"time", timetype * 15}, {"timetype", timetype}};
    SysNumberController::Append(stage.dump());
    return SysNumberController::GetByNumber(number);
  }
  static Json Row(int time, double inter, int num, double mov, int hp, int size = 60) {
    return {{"time", time}, {"inter", inter}, {"num", num}, {"mov", mov}, {"hp", hp}, {"size", size}};
  }

  Hero& AddHero(int id, int sysId = kKind, std::vector<int32_t> gems = {}, int star = 1) {
    Hero& hero = role->heroDict[id];
    hero.id = id;
    hero.sysId = sysId;
    hero.level = 1;
    hero.star = star;
    hero.gems = std::move(gems);
    return hero;
  }

  // A field of a shipped layout on the UI root, in a mode.
  FightSpaceView* MakeField(SelectType mode, const std::string& component = "组件-战斗区域") {
    auto made = std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject("Main", component));
    EXPECT_TRUE(made);
    if (!made) return nullptr;
    ui::Root::inst().AddChild(made);
    FightSpaceView* field = UIManager::AddComponent<FightSpaceView>(made.get(), true);
    EXPECT_NE(field, nullptr);
    if (field != nullptr) field->SetSelectType(mode);
    return field;
  }

  // One battle frame (the field's step and the bullets' hooks).
  static void Frame(int n = 1) { Frames(n, 1.0f / 60); }

  RoleModel* role = nullptr;
};

}  // namespace battletest
