/*
 * Adds daily attempts, their reset and the reward claim to the challenge screen. FreshButtons
 * picks between the fight and reset buttons from the role's counters, on activation, on a role
 * change and after a successful reset. Resetting and claiming run as coroutines started from
 * dialogs, whose callbacks hold the screen weakly. While a battle runs, the fight, reset and claim
 * buttons are hidden.
 */
#include "battle/FightDiaView.h"

#include "battle/FightSpaceView.h"
#include "core/EventCenter.h"
#include "core/FormulaExtension.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "data/SysGlobal.h"
#include "data/SysNumber.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "screens/MakeUpView.h"
#include "view/ADConfirmView.h"
#include "view/SingleConfirmView.h"

TORVESSA_FIELDS(FightDiaView, resetBtn, getBtn, getPoint)

FightDiaView* FightDiaView::ShowView() { return UIManager::PushView<FightDiaView>(PkgName::Main, ComName::FightDia); }

FightDiaView::FightDiaView()
    : FightChallengeView({SelectType::钻石本, "FightDia", false, &SysGlobal::diaDesc, 750, 280}) {}

const SysNumber* FightDiaView::Stage() const { return SysNumberController::GetByNumber(kStage); }

std::optional<std::string> FightDiaView::WaveText(const SysNumber&) const {
  // In place of a wave count this text shows the damage in diaDamage, or 0 without a role model.
  return FormulaExtension::Numdispose(roleModel != nullptr ? roleModel->main().diaDamage : 0);
}

void FightDiaView::OnCreate() {
  FightChallengeView::OnCreate();
  if (getBtn != nullptr) getPoint = getBtn->GetChild("redPoint").get();
  if (resetBtn != nullptr) resetBtn->onClick.Add([this](ui::InputEvent&) { OnReset(); });
  if (getBtn != nullptr) getBtn->onClick.Add([this](ui::InputEvent&) { OnGet(); });
}

void FightDiaView::OnActivate() {
  FightChallengeView::OnActivate();
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Method(this, &FightDiaView::OnRoleChange));
  // Set here as well, because role changes are heard only between activation and deactivation.
  if (getPoint != nullptr && roleModel != nullptr) getPoint->SetVisible(roleModel->HasDiaFightReward());
}

void FightDiaView::OnDeactivate() {
  FightChallengeView::OnDeactivate();
  EventCenter::RemoveListener(GameEvent::roleChange, EventCenter::Method(this, &FightDiaView::OnRoleChange));
}

void FightDiaView::ShowButtons() {
  if (Running()) {
    // Hides the buttons again for a screen that is activated in mid-battle.
    OnStarted();
    return;
  }
  if (getBtn != nullptr) getBtn->SetVisible(true);
  FreshButtons();
}

void FightDiaView::OnStarted() {
  for (ui::Button* button : {fightBtn, resetBtn, getBtn})
    if (button != nullptr) button->SetVisible(false);
}

void FightDiaView::FreshButtons() {
  if (Running() || roleModel == nullptr) return;
  const Role& role = roleModel->main();
  auto show = [](ui::Button* button, bool visible, const std::string& text = {}) {
    if (button == nullptr) return;
    button->SetVisible(visible);
    if (visible) button->SetTitle(text);
  };
  // While the clock is behind lastDiaTime neither button shows, whatever the counters say.
  if (TimeExtenstion::GetNowTime(true) < role.lastDiaTime) {
    show(fightBtn, false);
    show(resetBtn, false);
  } else if (role.diaNum > 0) {
    show(fightBtn, true, "挑战(" + StringExtension::Green(std::to_string(role.diaNum)) + ")");
    show(resetBtn, false);
  } else {
    // Out of attempts, the reset button shows even without resets left: a diaResetNum of 2 gives a
    // green 2, 0 gives a red 0, and a press then ends in OnReset's tip.
    const std::string n = std::to_string(role.diaResetNum);
    show(fightBtn, false);
    show(resetBtn, true, "重置(" + (role.diaResetNum <= 0 ? StringExtension::Red(n) : StringExtension::Green(n)) + ")");
  }
}

void FightDiaView::OnRoleChange(const nlohmann::ordered_json&) {
  if (getPoint != nullptr && roleModel != nullptr) getPoint->SetVisible(roleModel->HasDiaFightReward());
  FreshButtons();
}

void FightDiaView::OnReset() {
  if (roleModel == nullptr) return;
  if (roleModel->main().diaResetNum <= 0) {
    PopTip("今日重置挑战次数已用完");
    return;
  }
  auto reset = [weak = weak_from_this()](bool makeUp) {
    if (auto self = weak.lock())
      async::Spawn(static_cast<FightDiaView&>(*self).ResetAttempts(makeUp), "FightDiaView reset");
  };
  ADConfirmView::ClaimReward(resetBtn, "观看广告\n重置挑战?", reset, true);
}

async::Task<void> FightDiaView::ResetAttempts(bool makeUp) {
  // Taken before co_await: the screen may be destroyed while the request is out, so no member is
  // touched afterwards until the lock succeeds, and self then holds the screen to the end.
  const auto weak = weak_from_this();
  Result result = co_await RoleController::ResetFightDiaNum();
  auto self = weak.lock();
  if (!self) co_return;
  // A failed request opens the make-up view only if the caller asked for it.
  if (result.IsOk())
    FreshButtons();
  else if (makeUp)
    MakeUpView::ShowView(result);
}

void FightDiaView::OnGet() {
  if (roleModel == nullptr || !roleModel->HasDiaFightReward()) {
    PopTip("暂无奖励可领取");
    return;
  }
  SingleConfirmView::ShowWarn(
      getBtn, "确定领取\n不再挑战?",
      [weak = weak_from_this()] {
        if (auto self = weak.lock()) async::Spawn(static_cast<FightDiaView&>(*self).GetReward(), "FightDiaView reward");
      },
      ui::PopupDirection::Up);
}

async::Task<void> FightDiaView::GetReward() {
  // Static, so it needs no screen: the effect plays even if the screen has gone in the meantime.
  Result result = co_await RoleController::GetFightDia();
  if (result.IsOk()) PlayEffect("领取", 1);
}
