/*
 * Fights the stage after the player's stored progress, looked up anew at each Stage() call.
 */
#include "battle/FightNumberView.h"

#include "core/ReflectFields.h"
#include "data/SysGlobal.h"
#include "data/SysNumber.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(FightNumberView)

FightNumberView* FightNumberView::ShowView() {
  return UIManager::PushView<FightNumberView>(PkgName::Main, ComName::FightNumber);
}

FightNumberView::FightNumberView()
    : FightChallengeView({SelectType::关卡, "FightNumber", true, &SysGlobal::numberDesc, 700, 200}) {}

const SysNumber* FightNumberView::Stage() const {
  // With a stored number of 12 this looks up stage 13; without a role model there is no stage.
  return roleModel != nullptr ? SysNumberController::GetByNumber(roleModel->main().number + 1) : nullptr;
}

std::optional<std::string> FightNumberView::TitleText(const SysNumber& stage) const {
  return "第" + std::to_string(stage.number) + "关";
}
