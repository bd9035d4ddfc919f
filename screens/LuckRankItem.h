#pragma once
// A row of the luck rank.
#include "screens/LuckRankRow.h"

class LuckRankItem : public LuckRankRow {
 public:
  TORVESSA_REFLECT(LuckRankItem, LuckRankRow)
  LuckRankItem();
};
