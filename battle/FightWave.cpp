/*
 * Paces a wave row's spawns; ResetMonster must run first, since construction leaves the next spawn
 * time at 0.
 */
#include "battle/FightWave.h"

#include "data/SysNumber.h"

void FightWave::ResetMonster() {
  currentNum_ = 0;
  lastMonsterTime_ = row_->time;
}

bool FightWave::Monster(double t) {
  if (currentNum_ >= row_->num || !(lastMonsterTime_ < t)) return false;
  currentNum_ += 1;
  lastMonsterTime_ += row_->inter;
  return true;
}

void FightWave::OnEnd() { currentNum_ = row_->num; }
