// An enemy's hits and gem effects: endless enemies, critical hits before the damage, the
// status effects and their replacement, poison ticks, the killing hit, the step factor and the
// order in which effect times run down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FormulaExtension.h"
#include "tests/battle/battle_fixture.h"

namespace battletest {
namespace {

class Enemy : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    Gem(910, 1, 100, 2, 50);   // slow, lower
    Gem(911, 1, 100, 2, 50);   // slow
    Gem(912, 1, 100, 3, 20);   // slow, higher
    Gem(920, 2, 100, 1, 0);    // freeze
    Gem(961, 6, 100, 5, 7);    // poison
    Gem(962, 6, 100, 5, 9);    // poison, higher
    Gem(970, 7, 100, 0, 250);  // critical x2.5
    Gem(971, 7, 100, 0, 200);  // critical x2
    Gem(972, 7, 0, 0, 1000);   // critical that never rolls
    // Every chance roll draws 1: a gem with a chance of at least 1 % succeeds.
    Utility::SetRangeSource([](int min, int) { return min; });
  }

  // A paused stage battle with one enemy of hp that never moves, and heroes 1.. on the slots.
  FightEnemy* One(int hp, std::vector<std::vector<int32_t>> heroGems) {
    field = MakeField(SelectType::关卡);
    std::vector<int32_t> squad;
    for (size_t i = 0; i < heroGems.size(); ++i) {
      AddHero(static_cast<int>(i + 1), kKind, heroGems[i]);
      squad.push_back(static_cast<int32_t>(i + 1));
    }
    field->FreshHeroes(squad, true, nullptr);
    field->Enter(Stage(++number, Json::array({Row(0, 0, 1, 0, hp)})));
    Frame();
    field->SetPause(true);
    EXPECT_EQ(field->enemys().size(), 1u);
    return field->enemys().empty() ? nullptr : field->enemys()[0];
  }
  Hero& H(int id) { return *role->GetHero(id); }
  BatteryStatis Statis(int id) {
    field->EndGetInfo();
    for (const BatteryStatis& s : field->GetStatisList())
      if (s.id == id) return s;
    ADD_FAILURE() << "no statistics for " << id;
    return {};
  }
  int Page(FightEnemy* e) { return e->viewCtr->selectedIndex(); }

  FightSpaceView* field = nullptr;
  int number = 91000;
};

TEST_F(Enemy, AnEndlessEnemyCountsItsDamageNeverDiesAndStillTakesEffects) {
  FightEnemy* e = One(-1, {{911, 961}});
  for (int i = 0; i < 30; ++i) e->OnDamage(1000, H(1));
  EXPECT_FALSE(e->die());
  EXPECT_EQ(e->GetHP(), -1);
  EXPECT_EQ(e->GetTotalDamage(), 30000);
  EXPECT_EQ(e->title->text(), FormulaExtension::Numdispose(int64_t{30000}));
  EXPECT_GT(e->EffectTime(FightEnemy::kSlow), 0);
  e->FreshEffectUI(1.0f);
  EXPECT_EQ(e->GetTotalDamage(), 30007) << "a poison tick";
  EXPECT_EQ(Statis(1).dams, 30007);
  EXPECT_EQ(Statis(1).nums, 31);

  // Damage beyond 32 bits does not wrap.
  for (int i = 0; i < 3; ++i) e->OnDamage(2000000000, H(1));
  EXPECT_EQ(e->GetTotalDamage(), 6000030007);
  EXPECT_EQ(Statis(1).dams, 6000030007);
}

TEST_F(Enemy, AnEnemyWithoutAStepStaysWhereItIs) {
  FightEnemy* e = One(10, {});
  const engine::Vector2 at = e->xy();
  for (int i = 0; i < 500; ++i) e->Move(FightSpaceView::kStep);
  EXPECT_EQ(e->xy(), at);
  EXPECT_FALSE(e->die());
}

TEST_F(Enemy, CriticalGemsMultiplyTheHitBeforeItIsDealtAndCounted) {
  struct Case {
    const char* name;
    std::vector<int32_t> gems;
    int dealt;
    bool shown;
  };
  const Case cases[] = {
      {"one critical gem", {970}, 250, true},
      {"two multiply in hole order", {970, -1, 0, 971}, 500, true},
      {"a gem that does not roll", {972}, 100, false},
      {"no gems", {}, 100, false},
      {"a gem without a table row is skipped", {999999, -1}, 100, false},
  };
  for (const Case& c : cases) {
    FightEnemy* e = One(1000, {c.gems});
    e->OnDamage(100, H(1));
    EXPECT_EQ(e->GetHP(), 1000 - c.dealt) << c.name;
    EXPECT_EQ(Statis(1).dams, c.dealt) << c.name;
    e->FreshEffectUI(0.1f);
    EXPECT_EQ(Page(e), c.shown ? 3 : 0) << c.name;
    e->FreshEffectUI(0.1f);
    EXPECT_EQ(Page(e), 0) << c.name << ": shown for 0.15 s";
  }
  // A product beyond 32 bits is capped, not wrapped.
  FightEnemy* e = One(2000000000, {{970}});
  e->OnDamage(1000000000, H(1));
  EXPECT_TRUE(e->die());
  EXPECT_EQ(Statis(1).dams, 2147483647);
}

TEST_F(Enemy, ARunningSlowIsReplacedOnlyByAHigherGem) {
  FightEnemy* e = One(100000, {{911}, {912}, {910}});
  e->OnDamage(1, H(1));
  EXPECT_EQ(e->EffectTime(FightEnemy::kSlow), 2);
  e->FreshEffectUI(0.5f);
  EXPECT_FLOAT_EQ(e->GetTimeScale(), 0.5f);
  EXPECT_EQ(Page(e), 1);
  EXPECT_DOUBLE_EQ(e->EffectTime(FightEnemy::kSlow), 1) << "the shown slow runs down twice";

  e->OnDamage(1, H(1));  // the same gem: nothing
  e->OnDamage(1, H(3));  // a lower gem: nothing
  EXPECT_DOUBLE_EQ(e->EffectTime(FightEnemy::kSlow), 1);
  EXPECT_EQ(Statis(1).nums1, 1);
  EXPECT_EQ(Statis(3).nums1, 0);

  e->OnDamage(1, H(2));  // higher: replaces and restarts
  EXPECT_EQ(e->EffectTime(FightEnemy::kSlow), 3);
  e->FreshEffectUI(0.1f);
  EXPECT_FLOAT_EQ(e->GetTimeScale(), 0.8f);
  EXPECT_EQ(Statis(2).nums1, 1);
  EXPECT_DOUBLE_EQ(Statis(2).dus1, 3);

  // Once it has run out, any slow starts again.
  for (int i = 0; i < 20; ++i) e->FreshEffectUI(0.1f);
  EXPECT_LT(e->EffectTime(FightEnemy::kSlow), 0);
  e->OnDamage(1, H(3));
  EXPECT_EQ(e->EffectTime(FightEnemy::kSlow), 2);
  EXPECT_EQ(Statis(3).nums1, 1);
}

TEST_F(Enemy, AHigherPoisonRestartsTheTicksAndCreditsTheNewHero) {
  FightEnemy* e = One(100000, {{961}, {962}});
  e->OnDamage(1, H(1));
  for (int i = 0; i < 4; ++i) e->FreshEffectUI(0.25f);
  EXPECT_EQ(e->GetHP(), 100000 - 1 - 7) << "one tick after a whole second";
  EXPECT_EQ(Page(e), 4);
  e->FreshEffectUI(0.5f);
  e->OnDamage(1, H(2));  // at 1.5 s of the first poison
  for (int i = 0; i < 3; ++i) e->FreshEffectUI(0.25f);
  EXPECT_EQ(Statis(2).nums, 1) << "the restarted count has not reached a second yet";
  e->FreshEffectUI(0.25f);
  EXPECT_EQ(Statis(1).dams, 1 + 7);
  EXPECT_EQ(Statis(2).dams, 1 + 9);
  EXPECT_EQ(Statis(2).nums, 2);
}

TEST_F(Enemy, TheKillingHitStartsNoEffectAndCountsNone) {
  FightEnemy* e = One(100, {{911, 920, 961}});
  e->OnDamage(100, H(1));
  EXPECT_TRUE(e->die());
  EXPECT_TRUE(field->enemys().empty());
  EXPECT_LT(e->EffectTime(FightEnemy::kSlow), 0);
  EXPECT_LT(e->EffectTime(FightEnemy::kFreeze), 0);
  const BatteryStatis s = Statis(1);
  EXPECT_EQ(s.nums1 + s.nums2, 0);
  EXPECT_EQ(s.dams, 100);
  EXPECT_EQ(field->GetEnemyInfo().nums, 1);
  e->OnDamage(100, H(1));
  EXPECT_EQ(Statis(1).dams, 100) << "a dead enemy takes nothing";
}

TEST_F(Enemy, EffectTimesRunDownOnlyWhileShownButASlowAlsoInTheStepFactor) {
  FightEnemy* e = One(100000, {{970, 911, 920}});
  e->OnDamage(1, H(1));  // critical (0.15 s), slow (2 s), freeze (1 s)
  e->FreshEffectUI(0.1f);
  EXPECT_EQ(Page(e), 3);
  EXPECT_FLOAT_EQ(e->GetTimeScale(), 0) << "frozen";
  EXPECT_DOUBLE_EQ(e->EffectTime(FightEnemy::kFreeze), 1) << "hidden behind the critical hit";
  EXPECT_DOUBLE_EQ(e->EffectTime(FightEnemy::kSlow), 2) << "stands still while frozen";
  e->FreshEffectUI(0.1f);  // the critical hit ends, the freeze shows
  EXPECT_EQ(Page(e), 2);
  EXPECT_NEAR(e->EffectTime(FightEnemy::kFreeze), 0.9, 1e-6);
  for (int i = 0; i < 9; ++i) e->FreshEffectUI(0.1f);
  EXPECT_EQ(Page(e), 1) << "the freeze ran out; the slow shows";
  EXPECT_FLOAT_EQ(e->GetTimeScale(), 0) << "the factor keeps its value while the spent freeze waits";
  e->FreshEffectUI(0.1f);
  EXPECT_FLOAT_EQ(e->GetTimeScale(), 0.5f);
  EXPECT_NEAR(e->EffectTime(FightEnemy::kSlow), 2 - 0.1 - 0.1 - 0.1, 1e-6) << "shown: twice per frame";
}

TEST_F(Enemy, EveryLifeHasANewIdAndAFreshState) {
  FightEnemy* e = One(1, {{911}});
  const int32_t first = e->id();
  e->OnDamage(1, H(1));
  ASSERT_TRUE(e->die());
  FightEnemy* again = One(50, {});
  EXPECT_EQ(again, e) << "the pooled enemy comes back";
  EXPECT_GT(again->id(), first);
  EXPECT_EQ(again->GetHP(), 50);
  EXPECT_FLOAT_EQ(again->GetTimeScale(), 1);
  EXPECT_EQ(again->title->text(), "50");
}

}  // namespace
}  // namespace battletest
