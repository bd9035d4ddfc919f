#pragma once
// The gift-code dialog ("Code" of "Main", on the "Main" stack).
#include <string>

#include "platform/async/task.h"
#include "view/UIComponent.h"

namespace ui {
class TextInput;
}

class CodeView : public UIComponent {
 public:
  TORVESSA_REFLECT(CodeView, UIComponent)

  static CodeView* ShowView();

  void OnCreate() override;
  void OnActivate() override;

  ui::Button* okBtn = nullptr;
  ui::Button* closeBtn = nullptr;
  ui::TextInput* codeInput = nullptr;

 private:
  void OnOk();
  async::Task<void> GetCode(std::string code);
};
