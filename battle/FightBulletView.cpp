/*
 * Flies a fired bullet one step per frame until it ends and goes back to its pool. SetInfo puts
 * the flight back to homing, and nothing moves before Run. OnFrame then homes on the target; an
 * arrival deals the damage and picks the sequel by the turret's kind: an end, a blast, or a
 * piercing flight that later frames carry on. A bullet without a config ends on its first active
 * frame.
 */
#include "battle/FightBulletView.h"

#include <algorithm>
#include <cmath>

#include "battle/FightEnemy.h"
#include "battle/FightGeometry.h"
#include "battle/FightSpaceView.h"
#include "core/FormulaExtension.h"
#include "core/ReflectFields.h"
#include "data/SysBattery.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(FightBulletView)

using battle::CompareLength;
using battle::MoveTowards;
using battle::SquaredDistance;

void FightBulletView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  if (view != nullptr) view->SetSortingOrder(1);
}

FightBulletView* FightBulletView::SetSpaceView(FightSpaceView* space) {
  spaceView = space;
  return this;
}

FightBulletView* FightBulletView::SetInfo(const Hero& info) {
  hero = info;
  through = false;
  cfg = SysBatteryController::GetBySysId(hero.sysId);
  damage = hero.GetDamage();
  return this;
}

FightBulletView* FightBulletView::SetTarget(FightEnemy* enemy) {
  target = enemy;
  targetId = enemy != nullptr ? enemy->id() : 0;
  lastXY = enemy != nullptr ? enemy->xy() : engine::Vector2{};
  return this;
}

FightBulletView* FightBulletView::Run() {
  start = true;
  return this;
}

// Enemies are pooled and take a new id with each SetInfo, so a changed id means the object now
// stands for another enemy and must not be hit.
bool FightBulletView::TargetAlive() const { return target != nullptr && target->id() == targetId && !target->die(); }

void FightBulletView::OnFrame() {
  UIComponent::OnFrame();
  if (spaceView == nullptr || !spaceView->start() || spaceView->pause() || !start || view == nullptr) return;
  if (cfg == nullptr) {
    End();
    return;
  }
  // A distance per frame, not per second: no frame time enters it.
  const float step = spaceView->timeScale * static_cast<float>(cfg->bSpeed) * engine::Time::timeScale();
  if (through) Pierce(step);
  else Homing(step);
}

void FightBulletView::Homing(float step) {
  const bool alive = TargetAlive();
  if (alive) lastXY = target->xy();
  const engine::Vector2 at = view->xy();
  const int32_t reach = (target != nullptr ? target->radius() : 0) + 10;
  if (CompareLength(SquaredDistance(at, lastXY), static_cast<float>(reach)) > 0) {
    view->SetXY(MoveTowards(at, lastXY, step));
    return;
  }
  if (alive) target->OnDamage(damage, hero);
  if (hero.sysId == kPiercing) {
    throughPoint = FormulaExtension::GetExtendedPoint(at, lastXY, static_cast<float>(cfg->bThrough));
    through = true;
    throughs.assign(1, targetId);
    pierced.clear();
    pierced.insert(targetId);
    return;
  }
  if (hero.sysId == kExplosive) Blast(at);
  End();
}

void FightBulletView::Blast(engine::Vector2 at) {
  spaceView->EnemiesNear(at, static_cast<float>(cfg->bBoom / 2), hits);
  // The target took its hit in Homing, so it is left out here to be damaged once.
  std::erase_if(hits, [this](FightEnemy* enemy) { return enemy->id() == targetId; });
  for (FightEnemy* enemy : hits) enemy->OnDamage(damage, hero);
  spaceView->Explode(at);
}

void FightBulletView::Pierce(float step) {
  // Tested before the move, so the frame that reaches throughPoint still hits there and the bullet
  // ends on the next.
  const bool last = CompareLength(SquaredDistance(view->xy(), throughPoint), 2) <= 0;
  const engine::Vector2 at = MoveTowards(view->xy(), throughPoint, step);
  view->SetXY(at);
  spaceView->EnemiesNear(at, 0, hits);
  // The insert both tests and records the id: an enemy already in pierced drops out, a new one
  // stays.
  std::erase_if(hits, [this](FightEnemy* enemy) { return !pierced.insert(enemy->id()).second; });
  for (FightEnemy* enemy : hits) throughs.push_back(enemy->id());
  for (FightEnemy* enemy : hits) enemy->OnDamage(damage, hero);
  if (last) End();
}

void FightBulletView::End() {
  start = false;
  PutGComponet(view);
}
