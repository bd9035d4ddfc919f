#pragma once
// A row of the unluck rank.
#include "screens/LuckRankRow.h"

class UnLuckRankItem : public LuckRankRow {
 public:
  TORVESSA_REFLECT(UnLuckRankItem, LuckRankRow)
  UnLuckRankItem();
};
