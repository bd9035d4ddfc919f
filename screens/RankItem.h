#pragma once
// A row of the rank list (rank key "k").
#include "screens/RankRow.h"

class RankItem : public RankRow {
 public:
  TORVESSA_REFLECT(RankItem, RankRow)
  RankItem();
};
