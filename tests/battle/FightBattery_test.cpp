// Battery slots and bullets: targeting and its ties, reach, cooldown, stars and range circles,
// turrets without a table row, and the homing, piercing and exploding bullets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/FightBulletView.h"
#include "tests/battle/battle_fixture.h"

namespace battletest {
namespace {

using V = engine::Vector2;

class Battery : public BattleTest {
 protected:
  // A paused stage battle with `count` enemies of hp that never move, and slot 0 (centre
  // (345, 70)) holding hero 1 of the kind.
  void Arrange(int count, int hp = 1000, int kind = kKind, bool limitRange = true) {
    field = MakeField(SelectType::关卡);
    AddHero(1, kind);
    field->FreshHeroes({1}, limitRange, nullptr);
    field->Enter(Stage(++number, Json::array({Row(0, 0, count, 0, hp)})));
    Frame();
    field->SetPause(true);
    slot = field->GetBatterys()[0];
    ASSERT_EQ(field->enemys().size(), static_cast<size_t>(count));
  }
  FightEnemy* E(size_t i) { return field->enemys()[i]; }
  void Place(size_t i, V at) { E(i)->view->SetXY(at); }
  int Chosen(AttackType type) {
    FightEnemy* target = slot->FindTarget(field->enemys(), type);
    for (size_t i = 0; i < field->enemys().size(); ++i)
      if (E(i) == target) return static_cast<int>(i);
    return -1;
  }
  // Fires slot 0 at enemy i and runs the frames while the field runs. The bullet tests' kinds
  // fire once in 1000 s, so the slot fires only when told to.
  void FireAt(size_t i, int frames) {
    field->SetPause(false);
    slot->Fire(E(i));
    Frame(frames);
  }
  size_t Bullets() const {
    size_t n = 0;
    for (auto& child : field->space->children()) n += child->name().starts_with("组件-子弹-") && child->name() != "组件-子弹-爆炸";
    return n;
  }

  FightSpaceView* field = nullptr;
  FightBatteryView* slot = nullptr;
  int number = 92000;
};

TEST_F(Battery, TargetsByAttackTypeWithTheEarlierSpawnedEnemyWinningATie) {
  Arrange(3);
  const V c = slot->xy();
  struct Case {
    const char* name;
    std::vector<V> at;
    AttackType type;
    int chosen;
  };
  const Case cases[] = {
      {"nearest", {{c.x + 300, c.y}, {c.x + 100, c.y}, {c.x + 200, c.y}}, AttackType::攻击近身怪, 1},
      {"nearest, a tie", {{c.x + 100, c.y}, {c.x, c.y + 100}, {c.x + 500, c.y}}, AttackType::攻击近身怪, 0},
      {"nearest beyond 10000 is never chosen", {{c.x + 10001, c.y}, {c.x + 10002, c.y}, {c.x + 20000, c.y}},
       AttackType::攻击近身怪, -1},
      {"no choice made (type 0)", {{c.x + 1, c.y}, {c.x + 2, c.y}, {c.x + 3, c.y}}, AttackType::未设置, -1},
  };
  for (const Case& k : cases) {
    for (size_t i = 0; i < 3; ++i) Place(i, k.at[i]);
    EXPECT_EQ(Chosen(k.type), k.chosen) << k.name;
  }
}

TEST_F(Battery, NearestTheEndAndFewestHitPointsWithEndlessEnemiesAlwaysFirst) {
  Arrange(3);
  // Three enemies on path points: their path lengths differ by where they stand.
  for (size_t i = 0; i < 3; ++i) Place(i, {slot->xy().x + 10.0f * static_cast<float>(i), slot->xy().y});
  const float left0 = E(0)->GetEndDistance(), left1 = E(1)->GetEndDistance(), left2 = E(2)->GetEndDistance();
  const int nearestEnd = left0 <= left1 && left0 <= left2 ? 0 : (left1 <= left2 ? 1 : 2);
  EXPECT_EQ(Chosen(AttackType::攻击终点怪), nearestEnd);

  E(0)->OnDamage(10, *role->GetHero(1));
  E(2)->OnDamage(10, *role->GetHero(1));
  EXPECT_EQ(Chosen(AttackType::攻击少血怪), 0) << "990, 1000, 990: the earlier of the two";
  field->SetPause(false);
  field->Exit();

  // An endless enemy is always the lowest.
  field->Enter(Stage(++number, Json::array({Row(0, 0, 2, 0, 5), Row(0, 0, 1, 0, -1, 140)})));
  Frame();
  field->SetPause(true);
  EXPECT_EQ(Chosen(AttackType::攻击少血怪), 2);
}

TEST_F(Battery, TheReachIsRangePlusHalfTheSlotOrSixHundredOnTheIdlePageAndTheEnemysRadius) {
  Kind(8, 200, 5000);
  Growth(8, 1);
  struct Case {
    const char* name;
    bool limitRange;
    int32_t radius;
  };
  for (Case k : {Case{"range 200 + 120 / 2", true, 260}, Case{"the idle page", false, 600}}) {
    Arrange(1, 1000, 8, k.limitRange);
    EXPECT_EQ(slot->radius(), k.radius) << k.name;
    // The enemy (size 60) counts while its centre is nearer than reach + 30.
    Place(0, {slot->xy().x + static_cast<float>(k.radius + 30) - 0.5f, slot->xy().y});
    EXPECT_EQ(Chosen(AttackType::攻击近身怪), 0) << k.name;
    Place(0, {slot->xy().x + static_cast<float>(k.radius + 30), slot->xy().y});
    EXPECT_EQ(Chosen(AttackType::攻击近身怪), -1) << k.name;
  }
}

TEST_F(Battery, APlacedTurretFiresOneIntervalAfterTheStartAndThenEveryInterval) {
  field = MakeField(SelectType::关卡);
  AddHero(1);
  field->FreshHeroes({1}, true, nullptr);
  field->Enter(Stage(++number, Json::array({Row(0, 0, 1, 0, 100000)})));
  // Shots by the same float steps: ready once the cooldown is at or below 0, then reset.
  std::vector<int> expected;
  {
    float time = 1.0f / 2.0f;
    const float dt = FightSpaceView::kStep;
    for (int frame = 1; frame <= 100; ++frame) {
      if (time <= 0) {
        expected.push_back(frame + 2);  // the bullet reaches the target on its first move, strikes on the next
        time = 0.5f;
      } else {
        time -= dt;
      }
    }
  }
  auto hp = [&] { return field->enemys().empty() ? 100000 : field->enemys()[0]->GetHP(); };
  std::vector<int> hits;
  for (int frame = 1; frame <= 101; ++frame) {
    const int before = hp();
    Frame();
    if (hp() < before) hits.push_back(frame);
  }
  EXPECT_EQ(hits, expected);
  ASSERT_GE(hits.size(), 2u);
}

TEST_F(Battery, StarsLightTheCurrentTierOfSeven) {
  Arrange(1);
  struct Case {
    int star;
    int lit;
  };
  for (Case k : {Case{0, 0}, Case{1, 1}, Case{4, 4}, Case{7, 7}, Case{8, 1}, Case{14, 7}, Case{15, 1}}) {
    Hero& hero = *role->GetHero(1);
    hero.star = k.star;
    slot->FreshStarUI(hero);
    int lit = 0;
    for (size_t a = 0; a < slot->starsCtr.size(); ++a) {
      lit += slot->starsCtr[a]->selectedIndex();
      EXPECT_EQ(slot->starsCtr[a]->selectedIndex(), static_cast<int>(a) < k.lit ? 1 : 0) << "star " << k.star;
    }
    EXPECT_EQ(lit, k.lit) << "star " << k.star;
  }
}

TEST_F(Battery, TheSlotShowsItsTurretAndTheRangeCircleOnlyWhenAsked) {
  Arrange(1);
  EXPECT_EQ(slot->viewCtr->selectedIndex(), 1);
  EXPECT_EQ(slot->levelText->text(), "Lv.1");
  EXPECT_EQ(slot->button->title(), "[size=36][color=#FFFFFF]测试炮[/color][/size]");
  role->GetHero(1)->name = "小炮";
  slot->SetInfo();
  EXPECT_EQ(slot->button->title(), "[color=#FFFFFF]小炮[/color]\n[size=24]测试炮[/size]");
  ui::Component* line = field->lines()[0];
  slot->SetLineData(true);
  EXPECT_TRUE(line->visible());
  EXPECT_EQ(line->size(), (V{2.0f * slot->radius(), 2.0f * slot->radius()}));
  EXPECT_EQ(line->xy(), slot->xy()) << "the circle grows about the slot's centre";
  EXPECT_TRUE(line->GetTransitionAt(0)->playing());
  slot->SetLineData(false);
  EXPECT_FALSE(line->visible());
  slot->SetHero(nullptr, true);
  EXPECT_EQ(slot->viewCtr->selectedIndex(), 0);
  EXPECT_EQ(slot->button->title(), "[color=#00FF00]+[/color]");
  // An emptied slot keeps nothing of the turret that left it.
  EXPECT_EQ(slot->levelText->text(), "");
  for (ui::Controller* star : slot->starsCtr) EXPECT_EQ(star->selectedIndex(), 0);
}

TEST_F(Battery, ATurretWhoseKindHasNoTableRowNeverFires) {
  field = MakeField(SelectType::关卡);
  AddHero(1, 77);
  field->FreshHeroes({1}, true, nullptr);
  field->Enter(Stage(++number, Json::array({Row(0, 0, 1, 0, 1000)})));
  Frame(200);
  EXPECT_EQ(field->enemys()[0]->GetHP(), 1000);
  EXPECT_EQ(Bullets(), 0u);
  EXPECT_TRUE(log.Contains("no SysBattery row for type 77"));
}

TEST_F(Battery, APiercingBulletHitsEveryEnemyOnItsWayOnceTheTargetIncluded) {
  Kind(FightBulletView::kPiercing, 3000, 10, 0, 600, 0.001);
  Arrange(5, 1000, FightBulletView::kPiercing);
  const int d = role->GetHero(1)->GetDamage();  // the shipped growth of kind 3
  const float x = slot->xy().x;
  Place(0, {x, 400});  // the target
  Place(1, {x, 500});
  Place(2, {x, 620});
  Place(3, {x, 900});  // beyond the piercing flight (it ends about 370 + 600)
  Place(4, {x + 200, 500});  // off the line
  FireAt(0, 150);
  EXPECT_EQ(Bullets(), 0u) << "the flight ended";
  std::vector<int> taken;
  for (size_t i = 0; i < 5; ++i) taken.push_back(1000 - E(i)->GetHP());
  EXPECT_EQ(taken, (std::vector<int>{d, d, d, d, 0}));
}

TEST_F(Battery, ABlastHitsTheOthersWithinItsReachOnceAndNeverTheTargetTwice) {
  Kind(FightBulletView::kExplosive, 3000, 5000, 220, 0, 0.001);
  Arrange(4, 1, FightBulletView::kExplosive);
  const int d = role->GetHero(1)->GetDamage();  // the shipped growth of kind 4
  for (size_t i = 0; i < 4; ++i) E(i)->SetInfo(3 * d / 2, 0, 60, {{0, 0}});  // two hits kill
  const int hp = 3 * d / 2;
  const float x = slot->xy().x;
  Place(0, {x, 400});        // the target
  Place(1, {x, 400 + 140});  // 110 + 30: in
  Place(2, {x - 100, 400});  // in
  Place(3, {x, 400 - 141});  // out
  FireAt(0, 2);  // reaches the target on its first move, explodes on the second
  EXPECT_EQ(E(0)->GetHP(), hp - d);
  EXPECT_EQ(E(1)->GetHP(), hp - d);
  EXPECT_EQ(E(2)->GetHP(), hp - d);
  EXPECT_EQ(E(3)->GetHP(), hp);
  EXPECT_EQ(UIManager::UsingCount("组件-子弹-爆炸"), 1u);
  // A second blast at the second enemy kills it and the first; each is hit once however the
  // hits fall, and the others are out of its reach.
  FightEnemy* third = E(2);
  FightEnemy* fourth = E(3);
  FireAt(1, 2);
  EXPECT_EQ(field->enemys(), (std::vector<FightEnemy*>{third, fourth}));
  EXPECT_EQ(third->GetHP(), hp - d);
  EXPECT_EQ(fourth->GetHP(), hp);

  Frame(30);  // the explosions' animations end
  EXPECT_EQ(UIManager::UsingCount("组件-子弹-爆炸"), 0u);
  EXPECT_EQ(UIManager::FreeCount("组件-子弹-爆炸"), 2u);
}

TEST_F(Battery, ABulletWhoseTargetDiedFliesToTheLastPositionAndStillExplodes) {
  Kind(FightBulletView::kExplosive, 3000, 20, 220, 0, 0.001);
  Arrange(2, 100000, FightBulletView::kExplosive);
  const int d = role->GetHero(1)->GetDamage();
  Place(0, {slot->xy().x, 600});
  Place(1, {slot->xy().x + 100, 600});
  field->SetPause(false);
  slot->Fire(E(0));
  Frame(3);
  FightEnemy* target = E(0);
  target->OnDamage(100000, *role->GetHero(1));  // dies on the way
  ASSERT_TRUE(target->die());
  target->view->SetXY({0, 0});               // its pooled object moves on
  Frame(60);
  EXPECT_EQ(E(0)->GetHP(), 100000 - d) << "the blast at the last known position reached the neighbour";
  EXPECT_EQ(Bullets(), 0u);
}

TEST_F(Battery, TheFieldsClearingReturnsEveryBulletAndExplosionOnce) {
  Kind(FightBulletView::kExplosive, 3000, 5000, 220, 0, 0.001);
  Growth(FightBulletView::kExplosive, 1);
  Arrange(2, 1000, FightBulletView::kExplosive);
  FireAt(0, 2);      // one explosion playing
  slot->Fire(E(1));  // one bullet in flight
  ASSERT_EQ(UIManager::UsingCount("组件-子弹-爆炸"), 1u);
  field->Exit();
  EXPECT_EQ(field->space->numChildren(), 0u);
  EXPECT_EQ(UIManager::UsingCount("组件-子弹-爆炸"), 0u);
  EXPECT_EQ(UIManager::UsingCount("组件-子弹-20"), 0u);
  Frame(30);
  EXPECT_EQ(UIManager::FreeCount("组件-子弹-爆炸"), 1u);
  EXPECT_FALSE(log.Contains("was not taken from a pool"));
}

}  // namespace
}  // namespace battletest
