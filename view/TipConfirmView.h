#pragma once
// The text popup of "Common" for help and information texts.
#include <string>

#include "platform/ui/root.h"
#include "platform/ui/widgets.h"
#include "view/PopupView.h"

class TipConfirmView : public UIComponent {
 public:
  TORVESSA_REFLECT(TipConfirmView, UIComponent)

  static inline PopupInstance<TipConfirmView> classView;
  // The default size.
  static constexpr float width = 400;
  static constexpr float height = 500;

  // 400 x 500 at the target's own position, the text centred.
  static TipConfirmView* ShowView(ui::Object* target, const std::string& desc);
  // w x h where the popup service places it, with the given alignment.
  static TipConfirmView* ShowViewGlobal(ui::Object* target, const std::string& desc, float w, float h,
                                        ui::PopupDirection direction, ui::Align align);

  void SetDesc(const std::string& text);
  void SetAlignType(ui::Align align);

  ui::TextField* title = nullptr;

 private:
  static TipConfirmView* Open(ui::Object* target, float w, float h, ui::PopupDirection direction);
};
