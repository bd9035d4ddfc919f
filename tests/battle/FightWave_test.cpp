// The spawn state of one wave row: when Monster(t) lets the next enemy come.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/FightWave.h"
#include "data/SysNumber.h"

namespace {

// The calls of one case go to a single wave in turn, so each expected answer depends on the
// answers before it; spawned is the count left after the last call.
struct Case {
  const char* name;
  SysNumberData row;
  std::vector<std::pair<double, bool>> calls;  // Monster(t) and its answer, in order
  int32_t spawned;
};

SysNumberData Row(int32_t time, double inter, int32_t num) {
  SysNumberData row;
  row.time = time;
  row.inter = inter;
  row.num = num;
  return row;
}

// In the second case the turns are 2 and 2 + 1 = 3, and a turn must be passed, not just reached.
// The late answer at 2.01 does not shift the next turn, so 3.0 is refused and 3.01 accepted; at 10
// the count has reached num.
TEST(FightWave, MonsterLetsEachEnemyComeOnceTheGameTimeIsPastItsTurn) {
  const Case cases[] = {
      {"at the row's time exactly nothing comes yet", Row(2, 1, 2), {{2.0, false}, {2.01, true}}, 1},
      {"one per interval, then the row is spent",
       Row(2, 1, 2),
       {{2.01, true}, {2.5, false}, {3.0, false}, {3.01, true}, {10, false}},
       2},
      {"an interval shorter than a frame still gives one per call", Row(0, 0.001, 3),
       {{0.0167, true}, {0.0167, true}, {0.0167, true}, {0.0167, false}}, 3},
      {"no enemies: never", Row(0, 1, 0), {{0.1, false}, {100, false}}, 0},
      {"interval 0: the first call is true", Row(5, 0, 4), {{5.01, true}}, 1},
  };
  for (const Case& c : cases) {
    FightWave wave(c.row);
    wave.ResetMonster();
    for (auto [t, expected] : c.calls) EXPECT_EQ(wave.Monster(t), expected) << c.name << " at t=" << t;
    EXPECT_EQ(wave.currentNum(), c.spawned) << c.name;
  }
}

// One enemy came, yet OnEnd puts the count at num, 4, which makes Monster(9) false. ResetMonster
// takes the count back to 0 and the last time to the row's time, so 1.5 is past the turn again.
TEST(FightWave, OnEndSpendsTheRowAndResetMonsterStartsItAgain) {
  SysNumberData row = Row(1, 0, 4);
  FightWave wave(row);
  wave.ResetMonster();
  ASSERT_TRUE(wave.Monster(1.5));
  wave.OnEnd();
  EXPECT_EQ(wave.currentNum(), 4);
  EXPECT_FALSE(wave.Monster(9));
  wave.ResetMonster();
  EXPECT_EQ(wave.currentNum(), 0);
  EXPECT_EQ(wave.lastMonsterTime(), 1);
  EXPECT_TRUE(wave.Monster(1.5));
}

}  // namespace
