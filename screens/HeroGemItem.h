#pragma once
// One gem hole of a turret: opens a locked hole for diamonds, inlays a gem into an empty one
// through the inlay dialog, and upgrades or unloads an inlaid gem through the gem-action popup.
#include <cstdint>

#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
namespace ui {
class Controller;
}

class HeroGemItem : public UIComponent {
 public:
  TORVESSA_REFLECT(HeroGemItem, UIComponent)

  HeroGemItem* SetInfo(int32_t id, int32_t sysId, int32_t index);
  // Page 0 and "+" for an empty hole, page 1 and "锁" for a locked one, else the gem's type + 1
  // and its level.
  void Fresh();

  void SetView(ui::Component* component) override;

  ui::Controller* viewCtr = nullptr;
  ui::Button* button = nullptr;  // the cell itself
  int32_t id = 0;                // the turret
  int32_t sysId = 0;             // the hole's value: -1 locked, 0 empty, else SysGem.sysId
  int32_t index = 0;             // the hole
  RoleModel* roleModel = nullptr;

 private:
  void OnClick();
  void AskOpenHole();
  void AskUpLevelGem();
  void AskUnloadGem();
  static async::Task<void> OpenHole(int32_t id, int32_t index);
  static async::Task<void> UpLevelGem(int32_t id, int32_t index);
  static async::Task<void> UnloadGem(int32_t id, int32_t index);
};
