#pragma once
// The list cell of one resource: its title, "x" and the count, and the icon page.
#include <cstdint>

#include "view/UIComponent.h"

namespace ui {
class Controller;
class TextField;
}  // namespace ui

class ResourceItem : public UIComponent {
 public:
  TORVESSA_REFLECT(ResourceItem, UIComponent)

  ui::Controller* itemViewCtr = nullptr;  // page: the resource's uiIndex
  ui::TextField* title = nullptr;
  ui::TextField* num = nullptr;
  int32_t _sysId = 0;
  int32_t _num = 0;

  ResourceItem* SetInfo(int32_t s, int32_t n);
  // Shows the resource of _sysId; an id without a resource record is logged and changes nothing.
  ResourceItem* Fresh();
  // The colour step of a count: 0 for 2..10, 1 for 11..20, 2 for 21..40, 3 for 41..80,
  // 4 for 81..200, 5 for 201..400, 6 otherwise.
  static int GetColorIndex(int value);
};
