#pragma once
// The bad-luck ranking; it arrives as unluckRankList.
#include <cstdint>

#include "net/BaseController.h"

enum class UnLuckType : int32_t { Luck1 = 1, Luck2 = 2, Luck11 = 3, Luck12 = 4 };

class UnLuckController : public BaseController {
 public:
  static async::Task<Result> GetList(UnLuckType type);
};
