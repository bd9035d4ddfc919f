#pragma once
// The one-button notice window of "Common". Its text comes from outside (server messages) and
// is shown without markup. Every setter returns the window.
#include <functional>
#include <string>

#include "view/UIComponent.h"

namespace ui {
class TextField;
}

class TipWindow : public UIComponent {
 public:
  TORVESSA_REFLECT(TipWindow, UIComponent)

  static TipWindow* ShowView();
  static void CloseView();

  TipWindow* SetDesc(const std::string& text);
  TipWindow* SetBtnTitle(const std::string& text);
  TipWindow* SetCompleteAction(std::function<void()> action);

  void OnCreate() override;
  // Hides the window, then restores the defaults.
  void Close() override;
  void Reset() override;

  ui::TextField* desc = nullptr;
  ui::Button* completeBtn = nullptr;
  std::function<void()> completeAction;
};
