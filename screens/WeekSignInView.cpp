/*
 * Shows today's sign-in reward and sends the claim, plain or doubled. OnCreate wires the buttons
 * that exist; OnActivate and OnFrame both go through FreshPage, which derives the page from
 * lastWeekTime. Both claim buttons end in GetWeek, the doubled one through the popup's callback.
 * GetWeek does not set the page itself: a later frame does, once lastWeekTime in the role model
 * has moved past the clock.
 */
#include "screens/WeekSignInView.h"

#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "data/RoleModel.h"
#include "data/SysResource.h"
#include "data/SysWeek.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "screens/MakeUpView.h"
#include "view/ADConfirmView.h"
#include "view/ResourceItem.h"
#include "view/TipConfirmView.h"

TORVESSA_FIELDS(WeekSignInView, helpBtn, backBtn, getBtn, get2Btn, resultCom, viewCtr, roleModel)

namespace {

// Fragments, vouchers and items above 1000 read "namexN"; the other rewards "Nname".
std::string RewardText(int32_t sysId, int32_t count) {
  const SysResource* resource = SysResourceController::GetBySysId(sysId);
  if (resource == nullptr) return std::to_string(count);
  // Both ends of 20 to 25 count: 3 of item 25 reads "namex3", while 3 of item 26 or of item 1000
  // reads "3name".
  const bool nameFirst = sysId > 1000 || (sysId >= 20 && sysId <= 25);
  const std::string text =
      nameFirst ? resource->name + "x" + std::to_string(count) : std::to_string(count) + resource->name;
  return StringExtension::Color(text, resource->toColor);
}

}  // namespace

WeekSignInView* WeekSignInView::ShowView() { return UIManager::PushView<WeekSignInView>("Main", "WeekSignIn"); }

std::string WeekSignInView::HelpText() {
  std::string text = StringExtension::Title("       签到奖励说明\n");
  for (const SysWeek& day : SysWeekController::GetList()) {
    // A day without rewards keeps its line, with id 0 and count 0.
    const int32_t sysId = day.rewards.size() > 0 ? day.rewards[0] : 0;
    const int32_t count = day.rewards.size() > 1 ? day.rewards[1] : 0;
    text += day.date + " " + RewardText(sysId, count) + "\n";
  }
  return text + StringExtension::Green("       每日凌晨刷新");
}

void WeekSignInView::OnCreate() {
  UIComponent::OnCreate();
  resourceItem = AddComponent<ResourceItem>(resultCom);
  if (helpBtn != nullptr)
    helpBtn->onClick.Add([this](ui::InputEvent&) {
      // Empty means not built yet; later taps reuse the text for as long as this view lives.
      if (desc.empty()) desc = HelpText();
      TipConfirmView::ShowViewGlobal(helpBtn, desc, 400, 420, ui::PopupDirection::Down, ui::Align::Left);
    });
  if (backBtn != nullptr) backBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView("Main", true); });
  if (getBtn != nullptr)
    getBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(GetWeek(false, false), "weekly sign-in"); });
  if (get2Btn != nullptr) get2Btn->onClick.Add([this](ui::InputEvent&) { GetDouble(); });
}

void WeekSignInView::OnActivate() {
  UIComponent::OnActivate();
  // Forced, because an unchanged page index would otherwise leave the reward undrawn.
  FreshPage(true);
}

void WeekSignInView::OnFrame() {
  UIComponent::OnFrame();
  FreshPage(false);
}

void WeekSignInView::FreshPage(bool force) {
  if (viewCtr == nullptr || roleModel == nullptr) return;
  const int page = TimeExtenstion::GetNowTime(true) < roleModel->main().lastWeekTime ? 1 : 0;
  const bool changed = viewCtr->selectedIndex() != page;
  if (changed) viewCtr->SetSelectedIndex(page);
  if (changed || force) FreshReward();
}

void WeekSignInView::FreshReward() {
  // The table's week numbers run one above GetDayOfWeek, so day 0 reads row 1.
  const SysWeek* today = SysWeekController::GetByWeek(TimeExtenstion::GetDayOfWeek() + 1);
  // The rewards must hold an id and a count; without them the previous drawing stays.
  if (today == nullptr || resourceItem == nullptr || today->rewards.size() < 2) return;
  resourceItem->SetInfo(today->rewards[0], today->rewards[1]);
  resourceItem->Fresh();
}

// A voucher claims at once; otherwise the advert popup opens and the claim follows the advert.
void WeekSignInView::GetDouble() {
  // The callback can come after the view has closed. A weak pointer neither keeps the view alive
  // nor leaves the callback a dangling one: it then does nothing.
  std::weak_ptr<BaseComponent> alive = weak_from_this();
  ADConfirmView::ClaimReward(
      get2Btn, "观看广告\n双倍领取",
      [alive](bool makeUp) {
        if (auto self = std::static_pointer_cast<WeekSignInView>(alive.lock()))
          async::Spawn(self->GetWeek(true, makeUp), "doubled weekly sign-in");
      },
      true);
}

async::Task<void> WeekSignInView::GetWeek(bool ad, bool makeUp) {
  // A failed claim opens the make-up view only if the popup asked for it; the plain button passes
  // false.
  const Result result = co_await RoleController::GetWeek(ad);
  if (result.IsOk())
    PlayEffect("领取");
  else if (makeUp)
    MakeUpView::ShowView(result);
}
