/*
 * Fills one task row from its record and the player's stored progress. SetCfg has to come before
 * Fresh, which changes nothing while the record or the role model is null.
 */
#include "screens/ActivityItem.h"

#include <algorithm>
#include <string>

#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysTask.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(ActivityItem, title, doneText, viewCtr, roleModel)

ActivityItem* ActivityItem::SetCfg(const SysTask* cfg) {
  config = cfg;
  return this;
}

ActivityItem* ActivityItem::Fresh() {
  if (config == nullptr || roleModel == nullptr) return this;
  if (title != nullptr) title->SetText(config->desc);
  const auto& tasks = roleModel->main().tasks;
  const auto it = tasks.find(std::to_string(config->sysId));
  const int32_t progress = it != tasks.end() ? it->second.done : 0;
  // Progress past the target is capped, so 7 against a target of 5 reads "5/5" and still meets the
  // equality below that selects page 1.
  const int32_t shown = std::min(progress, config->done);
  if (doneText != nullptr) doneText->SetText(std::to_string(shown) + "/" + std::to_string(config->done));
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(shown == config->done ? 1 : 0);
  return this;
}
