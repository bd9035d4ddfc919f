#pragma once
// The spawn state of one wave row of the stage being fought. The table rows are shared by
// every field that fights the stage and are never changed; each field keeps one FightWave per
// row for itself.
#include <cstdint>

class SysNumberData;

class FightWave {
 public:
  explicit FightWave(const SysNumberData& row) : row_(&row) {}

  const SysNumberData& row() const { return *row_; }

  // No enemy spawned yet; the first may come once the game time is past the row's time.
  void ResetMonster();
  // One more enemy is due at game time t: false when the row is spent or its next spawn time
  // has not passed; otherwise counts it and moves the next spawn time on by the interval.
  bool Monster(double t);
  // The row is spent (the whole row spawns at once).
  void OnEnd();

  double lastMonsterTime() const { return lastMonsterTime_; }
  int32_t currentNum() const { return currentNum_; }

 private:
  const SysNumberData* row_;
  double lastMonsterTime_ = 0;
  int32_t currentNum_ = 0;
};
