#pragma once
// One mail row: the mail's text, its attachments, and the collect or delete button.
#include "data/EmailModel.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

namespace ui {
class Button;
class List;
class TextField;
}  // namespace ui

class EmailItem : public UIComponent {
 public:
  TORVESSA_REFLECT(EmailItem, UIComponent)

  Email email;
  ui::TextField* desc = nullptr;
  ui::List* itemList = nullptr;  // attachments
  ui::Button* getBtn = nullptr;
  ui::Button* deleteBtn = nullptr;

  EmailItem* SetData(Email data);
  EmailItem* Fresh();

  void SetView(ui::Component* component) override;

 private:
  async::Task<void> Collect();
  async::Task<void> Delete();
  void RenderItem(int index, ui::Component* cell);
};
