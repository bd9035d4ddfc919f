/*
 * Shows the fragment battle on the stage number given to ShowView and rebuilds its enemy preview
 * once per request: ShowView raises resetPos, and the next activation clears the field, loads the
 * stage, creates the enemies and lowers the flag.
 */
#include "battle/FightCardView.h"

#include "battle/FightSpaceView.h"
#include "core/ReflectFields.h"
#include "data/SysGlobal.h"
#include "data/SysNumber.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(FightCardView)

FightCardView* FightCardView::ShowView(int32_t n) {
  number_ = n;
  resetPos = true;
  return UIManager::PushView<FightCardView>(PkgName::Main, ComName::FightCard);
}

void FightCardView::ResetForTests() {
  upNewIds.reset();
  resetPos = false;
  number_ = 0;
}

FightCardView::FightCardView()
    : FightChallengeView({SelectType::碎片本, "FightCard", false, &SysGlobal::cardDesc, 670, 280}) {}

const SysNumber* FightCardView::Stage() const { return SysNumberController::GetByNumber(number_); }

void FightCardView::OnActivate() {
  FightChallengeView::OnActivate();
  // Without a request the preview is left as it is.
  if (!resetPos || fightSpaceView == nullptr) return;
  fightSpaceView->ClearChildren();
  fightSpaceView->SetConfig(Stage());
  fightSpaceView->CreateMonster();
  resetPos = false;
}
