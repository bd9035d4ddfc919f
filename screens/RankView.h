#pragma once
// The rank list (stage reached, diamond-dungeon damage, ten-draw count) with the player's
// own row above it.
#include <cstdint>
#include <string>

#include "screens/RankBoard.h"

namespace ui {
class Component;
class TextField;
}  // namespace ui

class RankView : public RankBoard {
 public:
  TORVESSA_REFLECT(RankView, RankBoard)

  static constexpr int32_t kNotRanked = 501;

  static RankView* ShowView();

  ui::Controller* colorCtr = nullptr;      // the own row's colour page
  ui::Controller* titleViewCtr = nullptr;  // the own row's title page, by tab
  ui::Component* titleCom = nullptr;
  ui::Button* myBtn = nullptr;
  ui::TextField* rank = nullptr;
  ui::TextField* num = nullptr;
  ui::TextField* typeText = nullptr;
  Json myData;
  int32_t myRank = kNotRanked;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 protected:
  std::vector<Tab> Tabs() const override;
  GameEvent ListEvent() const override { return GameEvent::rankChange; }
  async::Task<Result> Fetch(int32_t type) const override;
  RankRow* RowOf(ui::Component* cell) override;
  void BeforeRequest() override { myRank = kNotRanked; }
  void Redraw() override;

 private:
  void OnMyRankChange(const Json& data);
  void ScrollToMyRow();
  static std::string PlayerId();
  std::string myDataPlayer_;  // the player whose own row myData is
};
