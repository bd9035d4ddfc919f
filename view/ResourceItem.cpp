/*
 * Fills a list cell from a stored resource id and count. SetInfo just records the two values, so
 * Fresh must follow it to look up the record and update the widgets; a widget that is null is
 * skipped.
 */
#include "view/ResourceItem.h"

#include <array>
#include <string>
#include <utility>

#include "core/ReflectFields.h"
#include "data/SysResource.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(ResourceItem, itemViewCtr, title, num, _sysId, _num)

ResourceItem* ResourceItem::SetInfo(int32_t s, int32_t n) {
  _sysId = s;
  _num = n;
  return this;
}

ResourceItem* ResourceItem::Fresh() {
  const SysResource* resource = SysResourceController::GetBySysId(_sysId);
  if (resource == nullptr) {
    engine::Log::Error("ResourceItem: no resource " + std::to_string(_sysId) + " in SysResource");
    return this;
  }
  if (title != nullptr) title->SetText(resource->tileName);
  if (num != nullptr) num->SetText("x" + std::to_string(_num));
  if (itemViewCtr != nullptr) itemViewCtr->SetSelectedIndex(resource->uiIndex);
  return this;
}

int ResourceItem::GetColorIndex(int value) {
  // (highest count of the step, step)
  static constexpr std::array<std::pair<int, int>, 6> kSteps{{{10, 0}, {20, 1}, {40, 2}, {80, 3}, {200, 4}, {400, 5}}};
  if (value < 2) return 6;
  // The first bound not below the value wins, so the bounds must stay ascending: 21 passes 10 and
  // 20 and stops at 40, giving 2.
  for (auto [upTo, step] : kSteps)
    if (value <= upTo) return step;
  return 6;
}
