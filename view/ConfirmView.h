#pragma once
// The two-button confirm dialog of "Common". Every setter returns the dialog.
#include <functional>
#include <string>

#include "view/UIComponent.h"

namespace ui {
class TextField;
}

class ConfirmView : public UIComponent {
 public:
  TORVESSA_REFLECT(ConfirmView, UIComponent)

  // Shows the dialog with its default texts and no callbacks.
  static ConfirmView* ShowView();
  static void CloseView();

  ConfirmView* SetTitle(const std::string& text);
  ConfirmView* SetDesc(const std::string& text);
  ConfirmView* SetConfirmTitle(const std::string& text);
  ConfirmView* SetCancelTitle(const std::string& text);
  ConfirmView* SetConfirmAction(std::function<void()> action);
  ConfirmView* SetCancelAction(std::function<void()> action);
  ConfirmView* SetCloseAction(std::function<void()> action);
  ConfirmView* SetIsClose(bool close);

  void OnCreate() override;
  // Hides the dialog, runs the close action, then restores the defaults.
  void Close() override;
  void Reset() override;

  ui::TextField* title = nullptr;
  ui::TextField* desc = nullptr;
  ui::Button* confirmBtn = nullptr;
  ui::Button* cancelBtn = nullptr;
  std::function<void()> confirmAction;
  std::function<void()> cancelAction;
  std::function<void()> closeAction;
  bool isClose = true;
};
