/*
 * Shows one mail with its attachments and sends the requests to collect or delete it. The row
 * draws from its own copy of the mail, so a change shows only after the caller stores new data and
 * calls Fresh. The button handlers do not alter that copy.
 */
#include "screens/EmailItem.h"

#include "core/ReflectFields.h"
#include "net/EmailController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "view/CommonText.h"
#include "view/ResourceItem.h"

TORVESSA_FIELDS(EmailItem, desc, itemList, getBtn, deleteBtn)

EmailItem* EmailItem::SetData(Email data) {
  email = std::move(data);
  return this;
}

void EmailItem::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  // The handlers capture the row, not a mail, so a click acts on whichever mail the row holds at
  // that moment.
  if (getBtn != nullptr) getBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(Collect(), "mail collect"); });
  if (deleteBtn != nullptr) deleteBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(Delete(), "mail delete"); });
  if (itemList != nullptr) {
    itemList->SetVirtual();
    itemList->itemRenderer = [this](int index, const ui::Object::Ptr& cell) {
      RenderItem(index, dynamic_cast<ui::Component*>(cell.get()));
    };
  }
}

EmailItem* EmailItem::Fresh() {
  SetOutsideText(desc, email.content);
  // isGet shows exactly one of the two buttons, so a mail can be deleted from its row only after
  // it was collected.
  if (getBtn != nullptr) getBtn->SetVisible(!email.isGet);
  if (deleteBtn != nullptr) deleteBtn->SetVisible(email.isGet);
  if (itemList != nullptr) itemList->SetNumItems(static_cast<int>(email.items.size()));
  return this;
}

async::Task<void> EmailItem::Collect() {
  // The id is copied before the wait, which keeps the request independent of a later change to the
  // row's mail.
  const std::vector<std::string> ids{email.id};
  const Result result = co_await EmailController::GetEmails(ids);
  if (result.IsOk()) PlayEffect("领取");
}

async::Task<void> EmailItem::Delete() {
  const std::vector<std::string> ids{email.id};
  // The result is not used here; EmailView drops the row when emailDeleteChange arrives.
  co_await EmailController::DeleteEmails(ids);
}

void EmailItem::RenderItem(int index, ui::Component* cell) {
  if (cell == nullptr || index < 0 || static_cast<size_t>(index) >= email.items.size()) return;
  ResourceItem* item = AddComponent<ResourceItem>(cell);
  if (item == nullptr) return;
  const Item& attachment = email.items[static_cast<size_t>(index)];
  item->SetInfo(attachment.sysId, attachment.num);
  item->Fresh();
}
