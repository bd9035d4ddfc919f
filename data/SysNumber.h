#pragma once
// Stages and their waves.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

// One wave of a stage. The battle keeps its spawn state elsewhere: table rows are never changed.
class SysNumberData {
 public:
  TORVESSA_REFLECT(SysNumberData, void)

  int32_t time = 0;                   // game seconds after the start at which the wave begins
  double inter = 0;                   // seconds between two spawns
  int32_t num = 0;                    // enemies in the wave
  double mov = 0;                     // the enemy's movement step
  int32_t hp = 0;                     // enemy hit points
  int32_t size = 0;                   // enemy size: component "组件-敌人-" + size
};

class SysNumber {
 public:
  TORVESSA_REFLECT(SysNumber, void)

  int32_t number = 0;                 // stage number
  std::string name;
  std::vector<SysNumberData> data;    // the waves in order
  int32_t time = 0;                   // stage time shown on the battle screens
  int32_t timetype = 0;               // time limit in units of 15 seconds
  double handUpReward = 0;            // idle gold per minute once this is the last stage passed
  std::vector<int32_t> rewards;       // (resource sysId, count) pairs
};

class SysNumberController : public ConfigController<SysNumber> {
 public:
  static const SysNumber* GetByNumber(int number);
};
