#pragma once
// The rename dialog ("ChangeName" of "Main", on the "Main" stack): free while the player has no
// name, for diamonds afterwards.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;

namespace ui {
class Controller;
class TextInput;
}  // namespace ui

class ChangeNameView : public UIComponent {
 public:
  TORVESSA_REFLECT(ChangeNameView, UIComponent)

  // Name lengths in UTF-16 code units.
  static constexpr size_t kMinLength = 2;
  static constexpr size_t kMaxLength = 8;

  static ChangeNameView* ShowView();

  void OnCreate() override;
  void OnActivate() override;

  ui::Button* closeBtn = nullptr;
  ui::Button* okBtn = nullptr;
  ui::TextInput* nameInput = nullptr;
  ui::Controller* viewCtr = nullptr;  // 0 free, 1 paid
  RoleModel* roleModel = nullptr;
  bool isFree = false;

 private:
  void OnOk();
  async::Task<void> ChangeName(std::string name);

  std::string freeTitle;  // the confirm button's title from the package, shown on the free page
};
