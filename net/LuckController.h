#pragma once
// The luck ranking; it arrives as luckRankList.
#include <cstdint>

#include "net/BaseController.h"

enum class LuckType : int32_t { Luck1 = 1, Luck2 = 2, Luck11 = 3, Luck12 = 4 };

class LuckController : public BaseController {
 public:
  static async::Task<Result> GetList(LuckType type);
};
