#pragma once
// The inlay dialog: the turret's holes, a gem type and a level of the owned gems of that type,
// and the inlay into the chosen hole.
#include <cstdint>

#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
namespace ui {
class ComboBox;
class List;
class TextField;
}  // namespace ui

class HeroGemInsetView : public UIComponent {
 public:
  TORVESSA_REFLECT(HeroGemInsetView, UIComponent)

  static inline int32_t heroId = 0;
  static inline int32_t gemIndex = 0;

  // Stores the turret and the hole and shows the dialog.
  static HeroGemInsetView* ShowView(int32_t id, int32_t index);

  void OnCreate() override;
  void OnActivate() override;

  ui::List* list = nullptr;
  ui::Button* backBtn = nullptr;
  ui::Button* okBtn = nullptr;
  ui::TextField* title = nullptr;
  ui::ComboBox* gemBox = nullptr;
  ui::ComboBox* levelBox = nullptr;
  RoleModel* roleModel = nullptr;
  bool touchGemBox = false;    // a type was chosen
  bool touchLevelBox = false;  // a level was chosen

 private:
  void RenderHole(int index, ui::Object* item);
  void FreshLevelBox();
  async::Task<void> Inset();
};
