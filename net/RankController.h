#pragma once
// The rank lists; they arrive as rankChange and myRankChange.
#include <cstdint>

#include "net/BaseController.h"

enum class RankType : int32_t { Number = 1, DiaDam = 2, Dia10 = 3 };

class RankController : public BaseController {
 public:
  static async::Task<Result> GetList(RankType type);
};
