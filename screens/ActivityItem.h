#pragma once
// One daily task: its text, progress against its target, and the done page.
#include "view/UIComponent.h"

class RoleModel;
class SysTask;

namespace ui {
class Controller;
class TextField;
}  // namespace ui

class ActivityItem : public UIComponent {
 public:
  TORVESSA_REFLECT(ActivityItem, UIComponent)

  ui::TextField* title = nullptr;
  ui::TextField* doneText = nullptr;
  ui::Controller* viewCtr = nullptr;  // 1 when the task is complete
  const SysTask* config = nullptr;
  RoleModel* roleModel = nullptr;

  ActivityItem* SetCfg(const SysTask* cfg);
  ActivityItem* Fresh();
};
