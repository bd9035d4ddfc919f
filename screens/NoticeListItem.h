#pragma once
// One notice row: title, version and a badge while its reward can be claimed. The row itself
// is a button that opens the notice.
#include "view/UIComponent.h"

class RoleModel;
class SysNotice;

namespace ui {
class Button;
class Object;
class TextField;
}  // namespace ui

class NoticeListItem : public UIComponent {
 public:
  TORVESSA_REFLECT(NoticeListItem, UIComponent)

  // The notice's reward is there and not claimed yet.
  static bool IsClaimable(const RoleModel& roleModel, const SysNotice& notice);

  const SysNotice* cfg = nullptr;
  RoleModel* roleModel = nullptr;
  ui::Button* button = nullptr;  // the row's own component
  ui::Object* redPoint = nullptr;
  ui::TextField* title = nullptr;
  ui::TextField* ver = nullptr;

  NoticeListItem* SetConfig(const SysNotice* config);
  NoticeListItem* Fresh();

  void SetView(ui::Component* component) override;
};
