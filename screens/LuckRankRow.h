#pragma once
// A row of the luck and unluck ranks (rank key "r"): its look button opens the player's draw
// record ("rs").
#include <string>

#include "screens/RankRow.h"

namespace ui {
class Button;
}

class LuckRankRow : public RankRow {
 public:
  TORVESSA_REFLECT(LuckRankRow, RankRow)

  ui::Button* lookBtn = nullptr;

  void OnCreate() override;

 protected:
  explicit LuckRankRow(std::string screenName);
};
