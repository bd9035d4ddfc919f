#pragma once
// The anchored popups of "Common" that these screens open: the text popup and the warning
// popup. They are not in the tree yet, so each call is kept here, in one place, in the form the
// screens need; the stand-ins show the same text in the common windows.
#include <functional>
#include <string>

#include "platform/ui/root.h"
#include "platform/ui/widgets.h"

class Popups {
 public:
  Popups() = delete;

  // TipConfirmView.ShowView(target, desc).
  static void ShowTip(ui::Object* target, const std::string& desc);
  // TipConfirmView.ShowViewGlobal(target, desc, w, h, direction, alignment).
  static void ShowTipGlobal(ui::Object* target, const std::string& desc, float w, float h,
                            ui::PopupDirection direction, ui::Align alignment);
  // SingleConfirmView.ShowWarn(target, desc, callback, direction).
  static void ShowWarn(ui::Object* target, const std::string& desc, std::function<void()> callback,
                       ui::PopupDirection direction);
};
