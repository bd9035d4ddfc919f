/*
 * Takes the text popup, resizes it, shows it through the popup service and then fills in text and
 * alignment. Both public entry points share Open and return nullptr when no popup can be had, so
 * callers must check the result.
 */
#include "view/TipConfirmView.h"

#include "core/ReflectFields.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(TipConfirmView, title)

namespace {
// The text keeps the margin the package gives it.
void Resize(ui::Component& view, ui::TextField* title, float w, float h) {
  // Must run before the view is resized, since the change is measured against its old size. A 300
  // x 200 view with a 280 x 180 title going to 400 x 500 gets a 380 x 480 title.
  if (title != nullptr) title->SetSize(title->width() + w - view.width(), title->height() + h - view.height());
  view.SetSize(w, h);
}
}  // namespace

TipConfirmView* TipConfirmView::Open(ui::Object* target, float w, float h, ui::PopupDirection direction) {
  TipConfirmView* popup = TakePopup<ui::Component>(classView, ComName::TipConfirm);
  if (popup == nullptr) return nullptr;
  Resize(*popup->view, popup->title, w, h);
  popupdetail::Show(*popup, target, direction);
  return popup;
}

TipConfirmView* TipConfirmView::ShowView(ui::Object* target, const std::string& desc) {
  TipConfirmView* popup = Open(target, width, height, ui::PopupDirection::Down);
  if (popup == nullptr) return nullptr;
  // Comes after Open, so this position replaces the one the popup service chose.
  if (target != nullptr) popup->view->SetXY(target->x(), target->y());
  popup->SetDesc(desc);
  popup->SetAlignType(ui::Align::Center);
  return popup;
}

TipConfirmView* TipConfirmView::ShowViewGlobal(ui::Object* target, const std::string& desc, float w, float h,
                                               ui::PopupDirection direction, ui::Align align) {
  TipConfirmView* popup = Open(target, w, h, direction);
  if (popup == nullptr) return nullptr;
  popup->SetDesc(desc);
  popup->SetAlignType(align);
  return popup;
}

void TipConfirmView::SetDesc(const std::string& text) {
  if (title != nullptr) title->SetText(text);
}

void TipConfirmView::SetAlignType(ui::Align align) {
  if (title != nullptr) title->SetAlign(align);
}
