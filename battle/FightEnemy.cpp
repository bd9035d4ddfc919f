/*
 * Walks an enemy along its path and keeps its hit points and gem effects. SetInfo starts a new
 * life of the pooled object under a new id. Damage reaches CalHp through OnDamage or the poison
 * tick, and OnDie follows once the points are gone. Move first runs the effects, which set the
 * step factor and may kill, and then takes the step. effects holds one bit per active key and
 * tells whether that key's gem and time slots count.
 */
#include "battle/FightEnemy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "battle/FightGeometry.h"
#include "battle/FightSpaceView.h"
#include "core/FormulaExtension.h"
#include "core/ReflectFields.h"
#include "core/Utility.h"
#include "data/Hero.h"
#include "data/SysGem.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(FightEnemy, viewCtr, title)

namespace {

using battle::Distance;
using battle::MoveTowards;
using battle::SquaredDistance;

bool HoldsGem(int32_t hole) { return hole != Hero::kHoleLocked && hole != Hero::kHoleEmpty; }

bool Roll(const SysGem& gem) { return Utility::ToWin(1, 100, gem.skillPro); }

// The shown effects in their order of precedence, with their pages.
constexpr std::array<std::pair<int32_t, int>, 5> kShown{{{FightEnemy::kCritical, 3},
                                                         {FightEnemy::kPoisonTick, 4},
                                                         {FightEnemy::kFreeze, 2},
                                                         {FightEnemy::kSlow, 1},
                                                         {FightEnemy::kPoison, 4}}};

}  // namespace

void FightEnemy::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  // Reads and steps go straight to the view's position slot, so the pointer must be renewed with
  // each new view.
  position = view != nullptr ? view->positionSlot() : nullptr;
}

engine::Vector2 FightEnemy::xy() const { return position != nullptr ? *position : engine::Vector2{}; }

FightEnemy* FightEnemy::SetSpaceView(FightSpaceView* space) {
  spaceView = space;
  return this;
}

FightEnemy* FightEnemy::SetEnemyList(std::vector<FightEnemy*>* es) {
  enemys = es;
  return this;
}

FightEnemy* FightEnemy::SetInfo(int32_t h, float m, int32_t s, const Path& ps) {
  timeScale = 1;
  poisonTime = -1;
  poisonTimes = 0;
  shownPage = -1;  // the pooled view may show any page
  SetPage(0);
  id_ = ++ID;
  totalDamage = 0;
  hp = h;
  size = s;
  mov = m;
  radius_ = s / 2;
  paths = ps;
  effects = 0;
  effectRefHeroDict.clear();
  ahead = 0;
  // The first point places the enemy and the second becomes its first end: with three points, end
  // is the second and ahead is 2.
  if (ahead < paths.size() && view != nullptr) view->SetXY(paths[ahead++]);
  // A path of one point has nowhere to go: its end is where the enemy stands.
  end = ahead < paths.size() ? paths[ahead++] : xy();
  return this;
}

FightEnemy* FightEnemy::Fresh() {
  if (title != nullptr) title->SetText(hp == -1 ? FormulaExtension::Numdispose(totalDamage) : FormulaExtension::Numdispose(hp));
  return this;
}

void FightEnemy::OnDamage(int32_t damage, const Hero& hero) {
  // Each critical gem rolls for itself and builds on the last result: 100 damage with two winning
  // gems of effect 150 becomes 150, then 225.
  for (int32_t hole : hero.gems) {
    if (!HoldsGem(hole)) continue;
    const SysGem* gem = SysGemController::GetBySysId(hole);
    if (gem == nullptr || gem->type != kCritical || !Roll(*gem)) continue;
    // Widened and capped: the product must not wrap into a negative hit.
    damage = static_cast<int32_t>(std::clamp<int64_t>(int64_t{damage} * gem->effect / 100,
                                                      std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
    SetEffect(kCritical, gem->sysId, kFlashTime);
  }
  CalHp(damage, hero.id);
  // A dead enemy has already gone back to the pool in OnDie, so it must not take new effects.
  if (!die()) StartEffects(hero);
}

void FightEnemy::StartEffects(const Hero& hero) {
  for (int32_t hole : hero.gems) {
    if (!HoldsGem(hole)) continue;
    const SysGem* gem = SysGemController::GetBySysId(hole);
    if (gem == nullptr || (gem->type != kSlow && gem->type != kFreeze && gem->type != kPoison)) continue;
    // While an effect is active only a gem with a higher sysId replaces it; the same gem does not
    // renew it. The slot keeps the gem of a dropped effect, hence the test with Has.
    const int32_t held = Has(gem->type) ? effectRefDict[Slot(gem->type)] : 0;
    if (gem->sysId <= held || !Roll(*gem)) continue;
    SetEffect(gem->type, gem->sysId, gem->duration);
    if (spaceView != nullptr) spaceView->StaticEffect(hero.id, gem->type, gem->duration);
    if (gem->type == kPoison) {
      poisonTime = 0;
      poisonTimes = 0;
      effectRefHeroDict[gem->sysId] = hero.id;
    }
  }
}

void FightEnemy::CalHp(int32_t damage, int32_t heroId) {
  if (die()) return;
  // -1 marks an enemy without hit points to lose: it sums the damage and does not die from it.
  if (hp == -1) {
    totalDamage += damage;
    Fresh();
    if (spaceView != nullptr) spaceView->StaticDamage(heroId, damage);
    return;
  }
  if (spaceView != nullptr) spaceView->StaticDamage(heroId, damage);
  hp -= damage;
  // The clamp matters beyond looks: 5 points hit for 6 would leave -1, which the test above takes
  // for an enemy that only sums damage.
  if (hp <= 0) hp = 0;
  Fresh();
  if (die()) OnDie();
}

void FightEnemy::OnDie() {
  if (spaceView != nullptr) spaceView->StaticEnemyNum();
  SetPage(0);
  if (spaceView != nullptr && enemys == &spaceView->enemys()) {
    spaceView->RemoveEnemy(this);  // the field keeps its places with the list
  } else if (enemys != nullptr) {
    auto it = std::find(enemys->begin(), enemys->end(), this);
    if (it != enemys->end()) enemys->erase(it);
  }
  PutGComponet(view);
}

void FightEnemy::Move(float dt) {
  MoveBy(dt, spaceView != nullptr ? spaceView->timeScale : 1, engine::Time::timeScale());
}

void FightEnemy::MoveBy(float dt, float fieldScale, float engineScale) {
  if (die()) return;
  FreshEffectUI(dt);
  // Poison may have killed it just now. With mov 0 the enemy stands still, but its effects have
  // been run.
  if (die() || mov == 0) return;
  const engine::Vector2 at = xy();
  // Within a distance of 1 the enemy is set onto end and takes up the next point, which uses up
  // this frame's move.
  if (battle::CompareLength(SquaredDistance(at, end), 1) > 0) {
    *position = MoveTowards(at, end, timeScale * mov * fieldScale * engineScale);  // the view's SetXY
    ui::MarkDirty();
    return;
  }
  *position = end;
  ui::MarkDirty();
  if (ahead < paths.size()) {
    end = paths[ahead++];
    return;
  }
  // Escaped: it leaves like a dead enemy, and the battle is lost.
  hp = 0;
  OnDie();
  if (spaceView != nullptr) spaceView->GameOver(false);
}

void FightEnemy::SetEffect(int32_t key, int32_t gem, double seconds) {
  const size_t slot = Slot(key);
  effectRefDict[slot] = gem;
  effectTimeDict[slot] = seconds;
  const bool was = effects != 0;
  effects |= Bit(key);
  // Reported at the change from no effect to some, when plain in Place turns false; further
  // effects would not alter it.
  if (!was && spaceView != nullptr && enemys == &spaceView->enemys()) spaceView->EnemyChanged(this);
}

void FightEnemy::SetTimeScale(float ts) {
  timeScale = ts;
  if (spaceView != nullptr && enemys == &spaceView->enemys()) spaceView->EnemyChanged(this);
}

FightSpaceView::EnemyAt FightEnemy::Place() const {
  const bool plain = effects == 0 && timeScale == 1 && shownPage == 0 && hp != 0 && mov != 0 && view != nullptr;
  return {.xy = xy(), .radius = radius_, .id = id_, .end = end, .mov = mov, .plain = plain,
          .position = position};
}

// Only the bit goes; gem and time stay in their slots, so readers must ask Has first.
void FightEnemy::DropEffect(int32_t key) { effects &= ~Bit(key); }

const SysGem* FightEnemy::GemOf(int32_t key) const {
  return Has(key) ? SysGemController::GetBySysId(effectRefDict[Slot(key)]) : nullptr;
}

double FightEnemy::EffectTime(int32_t key) const { return Has(key) ? effectTimeDict[Slot(key)] : -1; }

void FightEnemy::FreshEffectUI(float dt) {
  if (effects == 0) {  // nothing to run down: factor 1, no poison, page 0
    timeScale = 1;
    SetPage(0);
    return;
  }
  // 1. The step factor.
  if (Has(kFreeze)) {
    if (effectTimeDict[Slot(kFreeze)] > 0) timeScale = 0;
  } else if (Has(kSlow)) {
    double& slow = effectTimeDict[Slot(kSlow)];
    slow -= dt;
    if (slow > 0)
      if (const SysGem* gem = GemOf(kSlow)) timeScale = (100 - gem->effect) / 100.0f;
  } else {
    timeScale = 1;
  }
  // 2. The poison tick.
  if (poisonTime >= 0 && Has(kPoison)) {
    poisonTime += dt;
    // poisonTimes counts the ticks done, so they fall due at 1, 2, 3 seconds; with dt 0.25 the
    // first comes on the fourth call.
    if (poisonTime >= poisonTimes + 1) {
      poisonTimes += 1;
      const int32_t gemId = effectRefDict[Slot(kPoison)];
      const SysGem* gem = SysGemController::GetBySysId(gemId);
      auto by = effectRefHeroDict.find(gemId);
      if (gem != nullptr) CalHp(gem->effect, by != effectRefHeroDict.end() ? by->second : 0);
      if (die()) return;
      SetEffect(kPoisonTick, gemId, kFlashTime);
    }
  }
  // 3. The shown effect: the first key still running; spent keys are dropped on the way.
  for (auto [key, page] : kShown) {
    // The loop returns at the first key with time left, so the keys behind it lose no time here.
    if (!Has(key)) continue;
    double& left = effectTimeDict[Slot(key)];
    left -= dt;
    if (left > 0) {
      SetPage(page);
      return;
    }
    DropEffect(key);
  }
  SetPage(0);
}

float FightEnemy::GetEndDistance() const {
  // Straight distance to end plus the legs after it: from (0,0) with end (3,4) and a last point
  // (3,10) it gives 5 + 6 = 11.
  float length = Distance(xy(), end);
  engine::Vector2 from = end;
  for (size_t i = ahead; i < paths.size(); ++i) {
    length += Distance(from, paths[i]);
    from = paths[i];
  }
  return length;
}

void FightEnemy::SetPage(int page) {
  // The -1 from SetInfo matches no page, so its SetPage(0) gets past this test and checks the
  // controller itself.
  if (page == shownPage || viewCtr == nullptr) return;
  shownPage = page;
  if (viewCtr->selectedIndex() != page) viewCtr->SetSelectedIndex(page);
}
