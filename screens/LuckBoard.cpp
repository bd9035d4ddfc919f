/*
 * Gives the luck and unluck ranks their four tabs, numbered 1 to 4, and a help button whose popup
 * takes its text from the subclass.
 */
#include "screens/LuckBoard.h"

#include "core/ReflectFields.h"
#include "platform/ui/ui.h"
#include "view/TipConfirmView.h"

TORVESSA_FIELDS(LuckBoard, rank11Btn, rank12Btn, rank13Btn, helpBtn)

void LuckBoard::OnCreate() {
  RankBoard::OnCreate();
  if (helpBtn == nullptr) return;
  helpBtn->onClick.Add([this](ui::InputEvent&) {
    TipConfirmView::ShowViewGlobal(helpBtn, HelpText(), 800, 200, ui::PopupDirection::Down, ui::Align::Center);
  });
}

std::vector<RankBoard::Tab> LuckBoard::Tabs() const {
  return {{rank1Btn, 1}, {rank2Btn, 2}, {rank11Btn, 3}, {rank12Btn, 4}};
}
