#pragma once
// The common part of the luck and unluck ranks: four tabs and a help popup.
#include <string>

#include "screens/RankBoard.h"

class LuckBoard : public RankBoard {
 public:
  TORVESSA_REFLECT(LuckBoard, RankBoard)

  ui::Button* rank11Btn = nullptr;
  ui::Button* rank12Btn = nullptr;
  ui::Button* rank13Btn = nullptr;  // no handler
  ui::Button* helpBtn = nullptr;

  void OnCreate() override;

 protected:
  std::vector<Tab> Tabs() const override;
  // The help popup's text.
  virtual const std::string& HelpText() const = 0;
};
