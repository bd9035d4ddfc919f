/*
 * Fills the menu's battle page and keeps it current. Creation binds the widgets, starts the idle
 * battle and attaches the buttons; activation fills in the texts and lifts the battle's pause, and
 * deactivation sets it again. In between, squad and role events redraw just the parts they touch.
 * A one-second timer redraws the income while the role is idling. Claims run as coroutines that
 * end in a reward effect or, where the caller allows it, the make-up screen.
 */
#include "battle/FightView.h"

#include <charconv>
#include <functional>
#include <limits>

#include "battle/FightChallengeView.h"
#include "battle/FightDiaView.h"
#include "battle/FightNumberView.h"
#include "battle/FightSelectCardView.h"
#include "battle/FightSelectGemView.h"
#include "battle/FightSpaceView.h"
#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "core/Utility.h"
#include "data/SysGlobal.h"
#include "data/SysNumber.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/ChangeNameView.h"
#include "screens/MakeUpView.h"
#include "view/ADConfirmView.h"

TORVESSA_FIELDS(FightView, idText, nameText, namePoint, nameEditerBtn, handUpCom, numberText, nextBtn, handUpRewardCom,
                time, getedGold, everyGold, limit, handUpDesc, quickBtn, get2Btn, getBtn, diaBtn, cardBtn, gemBtn,
                diaPoint, cardPoint, gemPoint, fightCom, roleModel)

namespace {

constexpr int64_t kMinuteMs = 60000;

// A double in its shortest decimal form (12.5, 10).
std::string Shortest(double value) {
  // The shortest form of a double needs at most 24 characters, so 32 always suffice. to_chars
  // writes no terminator, hence the string is built from the two ends.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// (int) of an amount of gold, held to the 32-bit range.
int32_t WholeGold(double gold) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  // The range is tested before the cast because converting a double that does not fit is
  // undefined. 3e9 becomes 2147483647; NaN fails every comparison and becomes 0.
  return gold >= lo && gold <= hi ? static_cast<int32_t>(gold) : gold > 0 ? std::numeric_limits<int32_t>::max() : 0;
}

// A button missing from the layout is passed over, so callers need no check of their own.
void OnClick(ui::Button* button, std::function<void()> action) {
  if (button != nullptr) button->onClick.Add([action = std::move(action)](ui::InputEvent&) { action(); });
}

}  // namespace

FightView* FightView::ShowView() { return UIManager::PushView<FightView>(PkgName::Main, ComName::Fight); }

void FightView::OnCreate() {
  UIComponent::OnCreate();
  // Both bindings must precede the OnClick calls below: the claim buttons and nextBtn sit inside
  // these components, and while still null they would silently get no handler.
  AutoBindGObject(this, handUpCom);
  AutoBindGObject(this, handUpRewardCom);
  auto point = [](ui::Button* button) { return button != nullptr ? button->GetChild("redPoint").get() : nullptr; };
  diaPoint = point(diaBtn);
  cardPoint = point(cardBtn);
  gemPoint = point(gemBtn);

  fightSpaceView = AddComponent<FightSpaceView>(fightCom, true);
  if (fightSpaceView != nullptr) {
    fightSpaceView->SetSelectType(SelectType::选择挂机英雄);
    // A stage row missing from the table reaches Enter as null, which it refuses with a log entry.
    fightSpaceView->Enter(SysNumberController::GetByNumber(kStage));
  } else {
    engine::Log::Error("FightView: no fightCom to hold the idle battle");
  }

  OnClick(getBtn, [this] { async::Spawn(Claim(false, false), "FightView claim"); });
  OnClick(get2Btn, [this] { OnDouble(); });
  OnClick(quickBtn, [this] { OnQuick(); });
  OnClick(nameEditerBtn, [] { ChangeNameView::ShowView(); });
  OnClick(nextBtn, [] { FightNumberView::ShowView(); });
  OnClick(diaBtn, [] { FightDiaView::ShowView(); });
  OnClick(gemBtn, [] { FightSelectGemView::ShowView(); });
  OnClick(cardBtn, [] { FightSelectCardView::ShowView(); });
  if (handUpDesc != nullptr) handUpDesc->SetText(SysGlobalController::main().hangUpDesc);
}

void FightView::OnActivate() {
  UIComponent::OnActivate();
  // The listeners are added before the role check, so the removals in OnDeactivate have their
  // counterpart even when there is no role model.
  EventCenter::AddListener(GameEvent::squadChange, EventCenter::Method(this, &FightView::FreshSquad));
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Method(this, &FightView::OnRoleChange));
  if (roleModel == nullptr) return;
  const Role& role = roleModel->main();
  if (numberText != nullptr) numberText->SetText("关卡-" + std::to_string(role.number));
  // The button needs a row for the following stage: at stage 12 it shows only if row 13 exists, so
  // it is hidden at the last one.
  if (nextBtn != nullptr) nextBtn->SetVisible(SysNumberController::GetByNumber(role.number + 1) != nullptr);
  if (diaPoint != nullptr) diaPoint->SetVisible(roleModel->HasDiaFight());
  if (cardPoint != nullptr) cardPoint->SetVisible(roleModel->HasCardFight());
  if (gemPoint != nullptr) gemPoint->SetVisible(roleModel->HasGemFight());
  if (namePoint != nullptr) namePoint->SetVisible(role.playerName.empty());
  if (nameText != nullptr) nameText->SetText("昵称：" + role.GetName());
  if (idText != nullptr) idText->SetText("ID：" + role.playerId);
  FreshSquad();
  FreshQuick();
  if (fightSpaceView != nullptr) fightSpaceView->SetPause(false);
}

// Changes that arrive while the page is hidden are not followed; OnActivate reads everything
// again.
void FightView::OnDeactivate() {
  UIComponent::OnDeactivate();
  if (fightSpaceView != nullptr) fightSpaceView->SetPause(true);
  EventCenter::RemoveListener(GameEvent::squadChange, EventCenter::Method(this, &FightView::FreshSquad));
  EventCenter::RemoveListener(GameEvent::roleChange, EventCenter::Method(this, &FightView::OnRoleChange));
}

// The change holds the role's changed fields by name, and only the widgets that depend on a
// present key are redrawn. The name and stage number are left to the next activation.
void FightView::OnRoleChange(const nlohmann::ordered_json& change) {
  if (!change.is_object() || roleModel == nullptr) return;
  if (change.contains("quickNum")) FreshQuick();
  if ((change.contains("diaNum") || change.contains("lastDiaTime")) && diaPoint != nullptr)
    diaPoint->SetVisible(roleModel->HasDiaFight());
  if (change.contains("cardBenNum") && cardPoint != nullptr) cardPoint->SetVisible(roleModel->HasCardFight());
  if (change.contains("gemBenNum") && gemPoint != nullptr) gemPoint->SetVisible(roleModel->HasGemFight());
}

void FightView::FreshSquad() {
  if (roleModel == nullptr) return;
  if (fightSpaceView != nullptr) fightSpaceView->FreshHeroes(roleModel->main().squad, false, nullptr);
  FreshIncome();
}

// Callers must have checked roleModel, which is used here unchecked. FreshTime is called directly
// so that the texts do not wait a second for the timer's first tick.
void FightView::FreshIncome() {
  if (everyGold != nullptr) everyGold->SetText(Shortest(roleModel->CalcHandUpMinuteReward()));
  if (roleModel->IsHandUp()) {
    FreshTime();
    // This runs again on every squad change and claim; the test keeps a second timer from being
    // started beside the first.
    if (!timer) {
      timer = GetTimerClock();
      timer->SetIntervalUpdate(1).OnUpdate([this] { FreshTime(); });
    }
    return;
  }
  if (time != nullptr) time->SetText("00:00:00");
  if (limit != nullptr) limit->SetVisible(false);
  if (getedGold != nullptr) getedGold->SetText("0");
  if (get2Btn != nullptr) get2Btn->SetVisible(false);
  RemoveTimer(timer);
  TimerManager::Kill(timer);
  // The emptied reference lets the test above start a new timer once idling resumes.
  timer = TimerRef();
}

void FightView::FreshTime() {
  if (roleModel == nullptr) return;
  // The server's claim time may lie at the ends of the clock: the difference saturates, and a
  // claim still ahead has gathered nothing yet.
  int64_t elapsed =
      std::max<int64_t>(Utility::SaturatingSub(TimeExtenstion::GetNowTime(true), roleModel->main().lastGetSquadTime), 0);
  // The ceiling is in minutes and is widened before multiplying: 40000 minutes make 2400000000 ms,
  // more than a signed 32-bit number holds.
  const int64_t cap = int64_t{SysGlobalController::main().hangCeiling} * kMinuteMs;
  const bool atCap = elapsed >= cap;
  if (atCap) elapsed = cap;
  if (limit != nullptr) limit->SetVisible(atCap);
  if (time != nullptr) time->SetText(atCap ? "24:00:00" : TimeExtenstion::GetTimeFormatBySecond(elapsed / 1000));
  if (getedGold != nullptr) getedGold->SetText(std::to_string(WholeGold(roleModel->CalcHandUp())));
  // The comparison is strict, so the button appears at exactly 3600000 ms. It uses the capped
  // time: a ceiling of 30 minutes would never show it.
  if (get2Btn != nullptr) get2Btn->SetVisible(elapsed > kDoubleAfterMs);
}

void FightView::FreshQuick() {
  if (quickBtn == nullptr || roleModel == nullptr) return;
  const int32_t left = roleModel->main().quickNum;
  const std::string n = std::to_string(left);
  quickBtn->SetTitle("快速挂机(" + (left != 0 ? StringExtension::Green(n) : StringExtension::Red(n)) + "/" +
                     std::to_string(SysGlobalController::main().quickNum) + ")");
}

void FightView::OnDouble() {
  // The page may be gone when the advert ends; the weak reference then turns the callback into a
  // no-op instead of a call on a destroyed view.
  auto claim = [weak = weak_from_this()](bool makeUp) {
    if (auto self = weak.lock()) async::Spawn(static_cast<FightView&>(*self).Claim(true, makeUp), "FightView claim");
  };
  ADConfirmView::ClaimReward(get2Btn, "观看广告\n双倍奖励", claim, true);
}

void FightView::OnQuick() {
  if (roleModel == nullptr) return;
  // Both conditions are tested before the advert is offered, so none is watched for a reward that
  // cannot be claimed.
  if (!roleModel->HasQuickNum()) {
    PopTip("快速挂机次数已用完");
    return;
  }
  if (!roleModel->IsHandUp()) {
    PopTip("请先上阵炮台挂机");
    return;
  }
  ADConfirmView::ClaimReward(
      quickBtn, "观看广告\n立即获得\n4小时收益", [](bool makeUp) { async::Spawn(Quick(makeUp), "FightView quick"); },
      true);
}

async::Task<void> FightView::Claim(bool doubled, bool makeUp) {
  if (roleModel == nullptr) co_return;
  if (roleModel->CalcHandUp() == 0) {
    PopTip("暂无收益请稍后再试");
    co_return;
  }
  // The page can be destroyed during the request. After the await, members are read only once the
  // lock succeeds, and the order of the condition below matters for that. The effect needs no page
  // and plays either way.
  const auto weak = weak_from_this();
  Result result = co_await RoleController::GetHandUp(doubled);
  if (result.IsOk()) {
    if (weak.lock() && IsShowing(view)) FreshIncome();
    PlayEffect("领取", 1);
  } else if (makeUp) {
    // The plain claim button passes makeUp as false, so its failure opens no make-up screen.
    MakeUpView::ShowView(result);
  }
}

// Being static, this can outlive the page. It does not redraw the remaining count; a role change
// carrying quickNum does.
async::Task<void> FightView::Quick(bool makeUp) {
  Result result = co_await RoleController::GetQuickHandUp();
  if (result.IsOk())
    PlayEffect("领取", 1);
  else if (makeUp)
    MakeUpView::ShowView(result);
}
