/*
 * Fills one achievement row from its config and the role data, and claims the reward on a click.
 * SetView hooks up the button, Fresh redraws the row for the current cfg, and Claim sends the
 * request, then renews the button if the row still shows that achievement. Without cfg or
 * roleModel, Fresh and Claim do nothing.
 */
#include "screens/AchiItem.h"

#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysAchi.h"
#include "data/SysResource.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(AchiItem, desc, done, reward, getBtn, redPoint, viewCtr, roleModel)

AchiItem* AchiItem::SetConfig(const SysAchi* config) {
  cfg = config;
  return this;
}

void AchiItem::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  AutoBindGObject(this, getBtn);
  if (getBtn != nullptr) getBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(Claim(), "achievement claim"); });
}

AchiItem* AchiItem::Fresh() {
  if (cfg == nullptr || roleModel == nullptr) return this;
  FreshGetBtn();
  if (desc != nullptr) desc->SetText(cfg->name);
  // rewards holds a resource id, then a count: {2, 50} shows 50 with the name of resource 2 and
  // selects icon index 1. Missing entries count as 0.
  const int32_t resourceId = cfg->rewards.size() > 0 ? cfg->rewards[0] : 0;
  const int32_t count = cfg->rewards.size() > 1 ? cfg->rewards[1] : 0;
  const SysResource* resource = SysResourceController::GetBySysId(resourceId);
  if (reward != nullptr) reward->SetText(std::to_string(count) + (resource != nullptr ? resource->name : ""));
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(resourceId - 1);
  const int32_t progress = Progress();
  if (done != nullptr) done->SetText(std::to_string(progress) + "/" + std::to_string(cfg->done));
  if (redPoint != nullptr) redPoint->SetVisible(progress >= cfg->done);
  return this;
}

// Uses roleModel and cfg unchecked; Fresh and Claim test both before calling.
int32_t AchiItem::Progress() const { return roleModel->GetAchiDoneNum(cfg->doneType, cfg->done, *cfg); }

void AchiItem::FreshGetBtn() {
  if (getBtn != nullptr) getBtn->SetVisible(!roleModel->IsGetAchi(cfg->sysId));
}

async::Task<void> AchiItem::Claim() {
  if (cfg == nullptr || roleModel == nullptr) co_return;
  if (Progress() < cfg->done) {
    PopTip("条件不足，无法领取");
    co_return;
  }
  // The row may be destroyed or given another cfg during the await. alive is tested first, since
  // reading cfg of a destroyed row would be invalid.
  std::weak_ptr<BaseComponent> alive = weak_from_this();
  const SysAchi* claimed = cfg;
  const Result result = co_await RoleController::GetAchievement(claimed->sysId);
  if (!result.IsOk()) co_return;
  PlayEffect("领取");
  if (!alive.expired() && cfg == claimed) FreshGetBtn();
}
