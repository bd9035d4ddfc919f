#pragma once
// The slot popup ("组件-战斗炮台操作" of "Main"): opens at an occupied battery slot, shows the
// turret's card and range, takes the turret off its squad before a battle, and sets its
// attack type.
#include <cstdint>
#include <memory>

#include "data/RoleModel.h"
#include "view/UIComponent.h"

class FightSpaceView;

namespace ui {
class ComboBox;
}

class FightBatteryInfoView : public UIComponent {
 public:
  TORVESSA_REFLECT(FightBatteryInfoView, UIComponent)

  // The slot's button, the field, the mode and the hero, until the next ShowView.
  static inline ui::Button* item = nullptr;
  static inline std::weak_ptr<BaseComponent> spaceView;
  static inline SelectType type = SelectType::选择挂机英雄;
  static inline int32_t id = 0;
  // The one popup, made at the first ShowView.
  static inline std::weak_ptr<BaseComponent> popup;

  static FightBatteryInfoView* ShowView(ui::Button* slotButton, FightSpaceView* space, SelectType t, int32_t heroId);
  static void ResetForTests();

  void SetView(ui::Component* component) override;
  void OnActivate() override;

  ui::Component* infoCom = nullptr;  // the turret card
  ui::Button* downBtn = nullptr;
  ui::ComboBox* attackBox = nullptr;
  ui::Object* line = nullptr;        // the range circle
  RoleModel* roleModel = nullptr;

 private:
  FightSpaceView* Field() const;
  void TakeOff();
  void ChangeAttackType();
};
