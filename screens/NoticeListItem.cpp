/*
 * Fills one notice row and opens the notice on a click. The notice must be set before Fresh, which
 * otherwise leaves the row untouched.
 */
#include "screens/NoticeListItem.h"

#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysNotice.h"
#include "platform/ui/ui.h"
#include "screens/NoticeView.h"
#include "view/CommonText.h"

TORVESSA_FIELDS(NoticeListItem, roleModel, redPoint, title, ver)

bool NoticeListItem::IsClaimable(const RoleModel& roleModel, const SysNotice& notice) {
  // A true IsGetNoticeReward counts here as claimable, not as already claimed.
  return !notice.rewards.empty() && roleModel.IsGetNoticeReward(notice.sysId);
}

NoticeListItem* NoticeListItem::SetConfig(const SysNotice* config) {
  cfg = config;
  return this;
}

void NoticeListItem::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  button = dynamic_cast<ui::Button*>(component);
  if (button != nullptr)
    button->onClick.Add([this](ui::InputEvent&) {
      // cfg is read at the click, not when the handler is added, so the row opens the notice it
      // holds now.
      if (cfg != nullptr) NoticeView::ShowView(cfg);
    });
}

NoticeListItem* NoticeListItem::Fresh() {
  if (cfg == nullptr) return this;
  SetOutsideText(title, cfg->title);
  SetOutsideText(ver, "版本:" + cfg->version);
  if (redPoint != nullptr) redPoint->SetVisible(roleModel != nullptr && IsClaimable(*roleModel, *cfg));
  return this;
}
