/*
 * Leads the player through the steps after a failed advert claim. ShowView decides whether the
 * failure qualifies, and OnActivate starts a new showing at the first page. Recheck then polls the
 * server for the voucher and ends on the voucher, offer or no-network page; from the offer, MakeUp
 * requests the compensation. The coroutines can outlast the view, so they test a weak reference
 * before they touch it.
 */
#include "screens/MakeUpView.h"

#include <string>

#include "core/App.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysGlobal.h"
#include "net/Http.h"
#include "net/Result.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "view/LoadingView.h"

TORVESSA_FIELDS(MakeUpView, select1Btn, select2Btn, asyncBtn, exitBtn, makeUpBtn, stepCtr, roleModel)

namespace {

constexpr double kFirstWait = 1;
constexpr double kAttemptWait = 1;

// Without an App instance a default channel is assumed, and that one does compensate.
bool CompensatingChannel() {
  const ChannelID channel = App::Instance != nullptr ? App::Instance->channelID : ChannelID::Kwintu;
  return channel != ChannelID::Gorvel && channel != ChannelID::WeChat;
}

}  // namespace

MakeUpView* MakeUpView::ShowView(const Result& result) {
  if (!CompensatingChannel() || result.code == StatusCode::SessionEnded) return nullptr;
  // With network, only NoResource opens the overlay. Without network, any code that passed the
  // test above does.
  if (Http::ConnectNetwork() && result.code != StatusCode::NoResource) return nullptr;
  return UIManager::ShowView<MakeUpView>("Main", "MakeUp", true, false);
}

void MakeUpView::OnCreate() {
  UIComponent::OnCreate();
  for (ui::Button* button : {asyncBtn, select1Btn})
    if (button != nullptr) button->onClick.Add([this](ui::InputEvent&) { StartRecheck(); });
  for (ui::Button* button : {select2Btn, exitBtn})
    if (button != nullptr) button->onClick.Add([this](ui::InputEvent&) { Close(); });
  if (makeUpBtn != nullptr) makeUpBtn->onClick.Add([this](ui::InputEvent&) { OnMakeUp(); });
}

void MakeUpView::OnActivate() {
  UIComponent::OnActivate();
  ++showing;
  SetStep(kStart);
}

void MakeUpView::SetStep(int step) {
  if (stepCtr != nullptr) stepCtr->SetSelectedIndex(step);
}

void MakeUpView::StartRecheck() {
  SetStep(kChecking);
  async::Spawn(Recheck(), "MakeUpView.Recheck");
}

async::Task<void> MakeUpView::Recheck() {
  auto alive = weak_from_this();
  // If the view is closed in showing 1 and reopened as showing 2 during the poll, began is 1 and
  // the new showing keeps its page.
  const int began = showing;
  co_await async::Delay(kFirstWait);
  LoadingView::ShowView(0);
  bool arrived = false;
  for (int attempt = 0; attempt < kAttempts && Http::ConnectNetwork() && !alive.expired(); ++attempt) {
    const Result result = co_await RoleController::GetAdFree();
    // The loop is left by break, not by return, so that HideView below still runs.
    if (!result.IsOk() || alive.expired()) break;
    if (roleModel != nullptr && roleModel->HasAdFree()) {
      arrived = true;
      break;
    }
    // Ten attempts have nine waits between them; none follows the last.
    if (attempt + 1 < kAttempts) co_await async::Delay(kAttemptWait);
  }
  LoadingView::HideView();
  // showing is a member, so the weak reference has to be tested first.
  if (alive.expired() || showing != began) co_return;
  if (arrived) {
    SetStep(kVoucher);
  } else if (Http::ConnectNetwork()) {
    SetStep(kOffer);
    const int32_t left = roleModel != nullptr ? roleModel->main().makeUpNum : 0;
    const std::string count =
        left <= 0 ? StringExtension::Red(std::to_string(left)) : StringExtension::Green(std::to_string(left));
    if (makeUpBtn != nullptr)
      makeUpBtn->SetTitle("我需要补偿\n(" + count + "/" + std::to_string(SysGlobalController::main().makeUpNum) + ")");
  } else {
    SetStep(kNoNetwork);
  }
}

void MakeUpView::OnMakeUp() {
  if (roleModel == nullptr) return;
  if (roleModel->main().makeUpNum <= 0) {
    PopTip("今日补偿已用完");
    return;
  }
  async::Spawn(MakeUp(), "MakeUpView.MakeUp");
}

async::Task<void> MakeUpView::MakeUp() {
  auto alive = weak_from_this();
  const Result result = co_await RoleController::MakeUp();
  if (result.IsOk() && !alive.expired()) SetStep(kGranted);
}
