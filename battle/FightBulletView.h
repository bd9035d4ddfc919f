#pragma once
// A bullet: a pooled component "组件-子弹-" + the kind's bSize of "Main" with this controller.
// It homes on its target (or the target's last known position), deals the turret's damage on
// arrival and then, by the turret's kind, ends (every kind but 3 and 4), flies on piercing
// every enemy in its way once (kind 3) or explodes, hitting every other live enemy within the
// blast once (kind 4). Bullets run in their own per-frame hook, after the field's step (see
// FightSpaceView.h).
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "data/Hero.h"
#include "platform/engine/math.h"
#include "view/UIComponent.h"

class FightEnemy;
class FightSpaceView;
class SysBattery;

class FightBulletView : public UIComponent {
 public:
  TORVESSA_REFLECT(FightBulletView, UIComponent)

  static constexpr int32_t kPiercing = 3;
  static constexpr int32_t kExplosive = 4;

  void SetView(ui::Component* component) override;
  void OnFrame() override;

  FightBulletView* SetSpaceView(FightSpaceView* space);
  // The firing turret (copied: the bullet keeps what it was fired with) and its damage now.
  FightBulletView* SetInfo(const Hero& info);
  FightBulletView* SetTarget(FightEnemy* enemy);
  FightBulletView* Run();

 private:
  bool TargetAlive() const;
  void Homing(float step);
  void Pierce(float step);
  void Blast(engine::Vector2 at);
  void End();

  FightSpaceView* spaceView = nullptr;
  Hero hero;
  const SysBattery* cfg = nullptr;
  FightEnemy* target = nullptr;
  int32_t targetId = 0;
  engine::Vector2 lastXY;
  int32_t damage = 0;
  bool start = false;
  bool through = false;
  std::vector<int32_t> throughs;
  std::unordered_set<int32_t> pierced;  // the ids in throughs, stamped for the test per enemy
  engine::Vector2 throughPoint;
  std::vector<FightEnemy*> hits;  // the enemies one step hits, taken before any is hit
};
