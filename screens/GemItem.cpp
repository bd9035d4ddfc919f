/*
 * Draws one stack of gems and hands its id and count to the gem screen on a tap. The setters just
 * store values, so Fresh has to follow SetInfo before the cell shows them.
 */
#include "screens/GemItem.h"

#include <string>

#include "core/ReflectFields.h"
#include "data/SysGem.h"
#include "platform/ui/ui.h"
#include "screens/GemView.h"
#include "screens/WhileAlive.h"

TORVESSA_FIELDS(GemItem, button, numText, viewCtr)

GemItem* GemItem::SetGemView(GemView* view) {
  gemView = view;
  return this;
}

GemItem* GemItem::SetInfo(int32_t resSysId, int32_t count) {
  sysId = resSysId;
  num = count;
  return this;
}

void GemItem::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  AutoBindGObject(this, button);
  if (button != nullptr)
    button->onClick.Add(WhileAlive(this, [this](ui::InputEvent&) {
      // Read at tap time, so a cell that SetInfo has given another stack reports the new one.
      if (num > 0 && gemView != nullptr) gemView->SetGem(sysId, num);
    }));
}

void GemItem::Fresh() {
  if (numText != nullptr) numText->SetText("x" + std::to_string(num));
  const SysGem* gem = SysGemController::GetByResSysId(sysId);
  // Without a config row the count is already updated, but page and level keep what the cell
  // showed before.
  if (gem == nullptr) return;
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(gem->type + 1);
  if (button != nullptr) button->SetTitle(std::to_string(gem->level));
}
