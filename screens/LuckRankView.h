#pragma once
// The luck rank (four draw-list types), opened from the lucky-draw screen.
#include "screens/LuckBoard.h"

class LuckRankView : public LuckBoard {
 public:
  TORVESSA_REFLECT(LuckRankView, LuckBoard)

  static LuckRankView* ShowView();

 protected:
  GameEvent ListEvent() const override { return GameEvent::luckRankList; }
  async::Task<Result> Fetch(int32_t type) const override;
  RankRow* RowOf(ui::Component* cell) override;
  const std::string& HelpText() const override;
};
