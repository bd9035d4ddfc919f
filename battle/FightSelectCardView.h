#pragma once
// The fragment battle list ("FightSelectCard" of "Main"): five fixed stages opened one by one.
#include <cstdint>
#include <vector>

#include "battle/FightSelectList.h"

class FightSelectCardItem : public FightSelectItem {
 public:
  TORVESSA_REFLECT(FightSelectCardItem, FightSelectItem)

  FightSelectCardItem();
  FightSelectCardItem* SetInfo(int32_t n);

 protected:
  int32_t Reached() const override;
  int Page(int32_t reached) const override;
};

class FightSelectCardView : public FightSelectListView {
 public:
  TORVESSA_REFLECT(FightSelectCardView, FightSelectListView)

  static FightSelectCardView* ShowView();

  FightSelectCardView();

  std::vector<int32_t> cfgList;  // the stages

 protected:
  std::vector<int32_t> Stages() override { return cfgList; }
  FightSelectItem* Cell(ui::Component* row, int32_t stage) override;
};
