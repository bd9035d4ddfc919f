#pragma once
// Text from outside the client (server messages and versions) shown in a text field: markup
// in it is never read, whatever kind of text field the package gives.
#include <string>

#include "platform/ui/widgets.h"

inline void SetOutsideText(ui::TextField* field, const std::string& text) {
  if (field == nullptr) return;
  field->SetText(field->kind() == ui::Kind::RichText ? ui::RichText::Escape(text) : text);
}
