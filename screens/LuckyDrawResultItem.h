#pragma once
// One reward of a draw: a resource with its count, or a turret. Revealed after a delay that
// grows with its place, with a throttled sound.
#include "core/TimerManager.h"
#include "data/Role.h"
#include "view/UIComponent.h"

namespace ui {
class Controller;
class TextField;
class Transition;
}  // namespace ui

class LuckyDrawResultItem : public UIComponent {
 public:
  TORVESSA_REFLECT(LuckyDrawResultItem, UIComponent)

  static constexpr float kRevealStep = 0.25f;

  // -1: shown at full size at once. Otherwise hidden (scale 0) and revealed after index x 0.25 s;
  // a turret then opens the new-turret overlay when showNewHero.
  LuckyDrawResultItem* SetIndex(int index, bool showNewHero);
  LuckyDrawResultItem* SetInfo(const LuckyDrawItem& item);
  void Fresh();

  // itemCom's children are bound as well.
  void SetView(ui::Component* component) override;

  ui::Transition* t0 = nullptr;  // the reveal
  LuckyDrawItem info;
  ui::Controller* viewCtr = nullptr;
  ui::Component* itemCom = nullptr;
  ui::Controller* itemViewCtr = nullptr;
  ui::Controller* viewCtrTrans = nullptr;
  ui::TextField* title = nullptr;
  ui::TextField* num = nullptr;

 private:
  void Reveal(bool showNewHero);
  TimerRef reveal_;  // the pending reveal of the last SetIndex
};
