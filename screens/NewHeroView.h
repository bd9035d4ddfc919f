#pragma once
// The overlay that announces a new turret with its card.
#include <cstdint>

#include "view/UIComponent.h"

class HeroItem;
class RoleModel;
namespace ui {
class Transition;
}

class NewHeroView : public UIComponent {
 public:
  TORVESSA_REFLECT(NewHeroView, UIComponent)

  static inline int32_t newHeroId = 0;
  // Timers and tweens stand still while the overlay is shown.
  static inline bool stopAction = false;

  static NewHeroView* ShowView(int32_t id, bool stop);

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  ui::Button* backBtn = nullptr;
  ui::Component* heroCom = nullptr;  // the card
  HeroItem* heroItem = nullptr;
  RoleModel* roleModel = nullptr;
  ui::Transition* t0 = nullptr;

 private:
  bool stopped_ = false;  // this showing set the time scales to 0
};
