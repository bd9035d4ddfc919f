/*
 * Keeps the chosen stage number in a static that is set before the view is pushed, so Stage() can
 * look up the record of that stage from then on.
 */
#include "battle/FightGemView.h"

#include "core/ReflectFields.h"
#include "data/SysGlobal.h"
#include "data/SysNumber.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(FightGemView)

FightGemView* FightGemView::ShowView(int32_t n) {
  number_ = n;
  return UIManager::PushView<FightGemView>(PkgName::Main, ComName::FightGem);
}

void FightGemView::ResetForTests() {
  upNewIds.reset();
  number_ = 0;
}

FightGemView::FightGemView()
    : FightChallengeView({SelectType::宝石本, "FightGem", true, &SysGlobal::gemDesc, 700, 400}) {}

const SysNumber* FightGemView::Stage() const { return SysNumberController::GetByNumber(number_); }
