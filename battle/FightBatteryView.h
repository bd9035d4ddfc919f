#pragma once
// A battery slot: one place for a turret on the battle field. It shows the placed turret or an
// empty mark, keeps the turret's reach and cooldown, picks targets by the turret's attack type
// and fires bullets; a click opens the hero picker or the slot popup.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/FightSpaceView.h"
#include "data/RoleModel.h"
#include "platform/engine/math.h"
#include "view/UIComponent.h"

class FightEnemy;

namespace ui {
class Controller;
class Image;
class TextField;
}  // namespace ui

class FightBatteryView : public UIComponent {
 public:
  TORVESSA_REFLECT(FightBatteryView, UIComponent)

  // The reach of every slot of the idle page, whatever the turret's range.
  static constexpr int32_t kIdleRadius = 600;
  static constexpr int kStars = 7;

  // The placed turret, looked up in the player model by its id, so that a turret the model no
  // longer holds (after a log-out) is no turret of the slot.
  Hero* hero() const;
  // The slot's centre in the field's coordinates.
  engine::Vector2 xy() const { return xy_; }
  int32_t radius() const { return radius_; }

  void SetView(ui::Component* component) override;
  void SetSpaceView(FightSpaceView* space) { spaceView = space; }
  void SetLine(ui::Component* l) { line = l; }
  void SetIndex(SelectType type, int32_t i);
  // Places a turret of the player model (or none): its interval and reach; limitRange false
  // gives the idle reach.
  void SetHero(Hero* info, bool limitRange);
  void SetInfo();
  void FreshStarUI(const Hero& info);
  void SetRedPoint(bool show);
  void SetLineData(bool showLine);
  // Ready to fire (cooldown run out; left as it is), else the cooldown runs down by dt.
  bool Attack(float dt);
  void SetAttackInterval() { time = attackInter; }
  // The target by attack type among the live enemies in reach: 1 nearest, 2 nearest its
  // path's end, 3 fewest hit points; on a tie the one spawned first; none for other types.
  FightEnemy* FindTarget(const std::vector<FightEnemy*>& enemys, AttackType type) const;
  // The same over the field's places of those enemies (one per enemy, in the same order).
  FightEnemy* FindTarget(const std::vector<FightEnemy*>& enemys, const std::vector<FightSpaceView::EnemyAt>& places,
                         AttackType type) const;
  // Fires a bullet of the turret's kind from the slot's centre at the target.
  void Fire(FightEnemy* target);

  ui::Object* redPoint = nullptr;
  ui::Controller* viewCtr = nullptr;  // 0 empty, 1 occupied
  ui::TextField* levelText = nullptr;
  ui::Button* button = nullptr;       // the slot's own component
  ui::Image* frame = nullptr;         // the child "bg", drawn in the placed turret's kind colour
  std::array<ui::Controller*, kStars> starsCtr{};
  RoleModel* roleModel = nullptr;

 private:
  void OnClick();

  int32_t heroId_ = 0;  // 0: no turret
  engine::Vector2 xy_;
  int32_t radius_ = 0;
  float time = 0;
  float attackInter = 0;
  ui::Component* line = nullptr;
  SelectType selectType = SelectType::选择挂机英雄;
  int32_t index = 0;
  FightSpaceView* spaceView = nullptr;
  std::string bulletName;  // the pooled bullet component of the turret's kind
};
