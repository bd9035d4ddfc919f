#pragma once
// Turret types.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysBattery {
 public:
  TORVESSA_REFLECT(SysBattery, void)

  int32_t sysId = 0;                  // turret type id (a hero's sysId)
  std::string name;
  int32_t resSysId = 0;               // resource id of this type's fragments
  int32_t limit = 0;                  // how many turrets of this type a player may own
  std::vector<int32_t> price;         // diamond price of the next purchase, by the number already owned
  int32_t number = 0;                 // stage that must have been passed before purchase
  double speed = 0;                   // base attacks per second
  int32_t range = 0;                  // base attack range
  int32_t bSpeed = 0;                 // bullet movement per frame
  int32_t bSize = 0;                  // bullet look
  int32_t bBoom = 0;                  // blast diameter
  int32_t bThrough = 0;               // distance a piercing bullet flies on
  std::string toColor;                // colour of the name in rich text
};

class SysBatteryController : public ConfigController<SysBattery> {
 public:
  static const SysBattery* GetBySysId(int sysId);
};
