#pragma once
// A count of one resource or item; on the wire {"sysId", "num"}.
#include <cstdint>

#include "core/Reflect.h"

class Item {
 public:
  TORVESSA_REFLECT(Item, void)

  Item() = default;
  Item(int32_t s, int32_t n) : sysId(s), num(n) {}

  int32_t sysId = 0;  // a SysResource id
  int32_t num = 0;
};
