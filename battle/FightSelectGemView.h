#pragma once
// The gem battle list ("FightSelectGem" of "Main"): the gem battle stages of the day, four
// lines of five stages, each line opened stage by stage.
#include <cstdint>
#include <vector>

#include "battle/FightSelectList.h"

class SysGemBen;

class FightSelectGemItem : public FightSelectItem {
 public:
  TORVESSA_REFLECT(FightSelectGemItem, FightSelectItem)

  // The line of a stage: 11201-11205 1, 11301-11305 2, 11401-11405 3, 11501-11505 4, else 0.
  static int Line(int32_t stage);

  FightSelectGemItem();
  FightSelectGemItem* SetInfo(int32_t n);

 protected:
  int32_t Reached() const override;
  int Page(int32_t reached) const override;
};

class FightSelectGemView : public FightSelectListView {
 public:
  TORVESSA_REFLECT(FightSelectGemView, FightSelectListView)

  static FightSelectGemView* ShowView();

  FightSelectGemView();

  const SysGemBen* weeCfg = nullptr;  // the day's record

 protected:
  std::vector<int32_t> Stages() override;
  FightSelectItem* Cell(ui::Component* row, int32_t stage) override;
};
