#pragma once
// One achievement row: name, progress against the goal, reward, and the claim button.
#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
class SysAchi;

namespace ui {
class Button;
class Controller;
class Object;
class TextField;
}  // namespace ui

class AchiItem : public UIComponent {
 public:
  TORVESSA_REFLECT(AchiItem, UIComponent)

  const SysAchi* cfg = nullptr;
  ui::TextField* desc = nullptr;
  ui::TextField* done = nullptr;  // progress "{0}/{1}"
  ui::TextField* reward = nullptr;
  ui::Button* getBtn = nullptr;
  ui::Object* redPoint = nullptr;     // in getBtn
  ui::Controller* viewCtr = nullptr;  // reward icon: resource id - 1
  RoleModel* roleModel = nullptr;

  AchiItem* SetConfig(const SysAchi* config);
  AchiItem* Fresh();

  void SetView(ui::Component* component) override;

 private:
  int32_t Progress() const;
  void FreshGetBtn();
  async::Task<void> Claim();
};
