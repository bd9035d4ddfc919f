#pragma once
// The rename dialog of a turret: a name of 1 to 3 characters (UTF-16 units).
#include <string_view>

#include "data/Hero.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

namespace ui {
class TextInput;
}

class ChangeHeroNameView : public UIComponent {
 public:
  TORVESSA_REFLECT(ChangeHeroNameView, UIComponent)

  static constexpr size_t kMaxNameUnits = 3;

  static inline Hero info;

  // Stores the turret and pushes the dialog.
  static ChangeHeroNameView* ShowView(const Hero& hero);

  void OnCreate() override;
  void OnActivate() override;

  ui::Button* closeBtn = nullptr;
  ui::Button* okBtn = nullptr;
  ui::TextInput* nameInput = nullptr;

 private:
  async::Task<void> Rename();
};
