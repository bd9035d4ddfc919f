/*
 * Plain data holders built from value members, so copying one copies everything in it. HeroLow is
 * the shared building block: Arenas, ArenaResult and BossResult hold lists of it, and ArenaRecord
 * embeds a whole ArenaResult.
 */
#pragma once
// Records of answers that the client receives but does not read.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"

// A compact turret.
class HeroLow {
 public:
  TORVESSA_REFLECT(HeroLow, void)
  int32_t i = 0;
  int32_t s = 0;
};

class HotHero {
 public:
  TORVESSA_REFLECT(HotHero, void)
  int32_t times = 0;
  int32_t ssr = 0;
  std::vector<int32_t> normals;
};

class Arenas {
 public:
  TORVESSA_REFLECT(Arenas, void)
  std::string i;
  std::string n;
  // Starts at 1001, unlike the other numbers here, which start at 0.
  int32_t r = 1001;
  std::vector<HeroLow> h;
};

class ArenaResult {
 public:
  TORVESSA_REFLECT(ArenaResult, void)
  int32_t res = 0;
  std::string i1;
  std::string i2;
  std::string p1;
  std::string p2;
  int32_t r1 = 0;
  int32_t r2 = 0;
  std::vector<HeroLow> h1;
  std::vector<HeroLow> h2;
  std::vector<int32_t> aHp1;
  std::vector<int32_t> aHp2;
};

class ArenaRecord {
 public:
  TORVESSA_REFLECT(ArenaRecord, void)
  int64_t time = 0;
  std::string playerId;
  std::string playerName;
  int32_t type = 0;
  int32_t res = 0;
  int32_t rank1 = 0;
  int32_t rank2 = 0;
  // Embedded by value, so ArenaResult must stay defined above this class.
  ArenaResult result;
  bool pop = false;
};

class BossResult {
 public:
  TORVESSA_REFLECT(BossResult, void)
  int32_t id = 0;
  int32_t res = 0;
  int32_t bossP = 0;
  int32_t hp = 0;
  int32_t level = 0;
  std::vector<HeroLow> heroes;
  std::vector<int32_t> bossHp;
};

class BossTeam {
 public:
  TORVESSA_REFLECT(BossTeam, void)
  int32_t type = 0;
  std::vector<int32_t> heroes;
};

class FuBen {
 public:
  TORVESSA_REFLECT(FuBen, void)
  int32_t sysId = 0;
  // 64 bits wide like ArenaRecord::time; copying it into an int32_t could cut the value.
  int64_t endtime = 0;
  std::vector<int32_t> heroes;
};

class TestResult {
 public:
  TORVESSA_REFLECT(TestResult, void)
  int32_t i = 0;
  int32_t s = 0;
  int32_t d = 0;
  int32_t p = 0;
};
