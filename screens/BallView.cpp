/*
 * Shows the current balloon's reward and the claims left today, and sends the claim. Both buttons
 * end in GetReward: the plain one directly, the multiplied one through the ADConfirmView callback.
 * The balloon's record is looked up from the role model at each use, so no copy of it is kept
 * here.
 */
#include "screens/BallView.h"

#include <string>

#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysBalloon.h"
#include "data/SysResource.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/MakeUpView.h"
#include "view/ADConfirmView.h"
#include "view/ResourceItem.h"

TORVESSA_FIELDS(BallView, getBtn, get10Btn, backBtn, times, resultCom, roleModel)

namespace {

// The balloon's record with its [resource id, count] reward; null (logged) when it has none.
const SysBalloon* Balloon(const RoleModel* roleModel) {
  if (roleModel == nullptr) return nullptr;
  const SysBalloon* balloon = SysBalloonController::GetBySysId(roleModel->main().ballonType);
  // Callers read rewards[0] and rewards[1] without a size test of their own and rely on this one.
  if (balloon == nullptr || balloon->rewards.size() < 2) {
    engine::Log::Warning("BallView: no reward for the balloon " + std::to_string(roleModel->main().ballonType));
    return nullptr;
  }
  return balloon;
}

}  // namespace

BallView* BallView::ShowView() { return UIManager::ShowView<BallView>("Main", "Ball", true, false); }

void BallView::OnCreate() {
  UIComponent::OnCreate();
  resourceItem = AddComponent<ResourceItem>(resultCom, false);
  if (backBtn != nullptr) backBtn->onClick.Add([this](ui::InputEvent&) { Close(); });
  if (getBtn != nullptr)
    getBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(GetReward(false, false), "BallView.GetReward"); });
  if (get10Btn != nullptr) get10Btn->onClick.Add([this](ui::InputEvent&) { OnGet10(); });
}

void BallView::OnActivate() {
  UIComponent::OnActivate();
  if (roleModel == nullptr) return;
  const SysBalloon* balloon = Balloon(roleModel);
  if (balloon != nullptr && resourceItem != nullptr)
    resourceItem->SetInfo(balloon->rewards[0], balloon->rewards[1])->Fresh();
  if (times != nullptr) times->SetText("今日还可领取次数:" + std::to_string(roleModel->main().balloonNum));
}

void BallView::OnGet10() {
  std::string reward;
  if (const SysBalloon* balloon = Balloon(roleModel)) {
    const SysResource* resource = SysResourceController::GetBySysId(balloon->rewards[0]);
    // The factor comes from the record, so a radio of 10 and a count of 500 show 5000. The product
    // is formed in 64 bits to keep large values from overflowing. Without a resource record the
    // bare number is shown.
    const std::string count = std::to_string(int64_t{balloon->radio} * balloon->rewards[1]);
    reward = resource != nullptr ? StringExtension::Color(count + resource->name, resource->toColor) : count;
  }
  ADConfirmView::ClaimReward(
      get10Btn, "观看广告\n十倍领取\n" + reward,
      [self = weak_from_this()](bool advert) {
        // The dialog holds only a weak pointer, so an answer that comes after this view is gone
        // starts no claim.
        if (auto view = self.lock())
          async::Spawn(static_cast<BallView&>(*view).GetReward(true, advert), "BallView.GetReward");
      },
      true);
}

async::Task<void> BallView::GetReward(bool ad, bool advert) {
  // Taken before the wait, since the view may be destroyed while the request runs; Close is called
  // only if it still exists.
  auto alive = weak_from_this();
  const Result result = co_await RoleController::GetBalloonReward(ad);
  if (result.IsOk()) {
    PlayEffect("领取", 1);
    if (!alive.expired()) Close();
  } else if (advert) {
    // Only a claim made after an advert gets this follow-up; a failed claim without one opens
    // nothing here and leaves the view showing.
    MakeUpView::ShowView(result);
  }
}
