#pragma once
// The unluck rank (four draw-list types), opened from the lucky-draw screen.
#include "screens/LuckBoard.h"

class UnLuckRankView : public LuckBoard {
 public:
  TORVESSA_REFLECT(UnLuckRankView, LuckBoard)

  static UnLuckRankView* ShowView();

 protected:
  GameEvent ListEvent() const override { return GameEvent::unluckRankList; }
  async::Task<Result> Fetch(int32_t type) const override;
  RankRow* RowOf(ui::Component* cell) override;
  const std::string& HelpText() const override;
};
