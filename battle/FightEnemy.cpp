#include "battle/FightEnemy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

float Distance(engine::Vector2 a, engine::Vector2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

engine::Vector2 MoveTowards(engine::Vector2 from, engine::Vector2 to, float maxStep) {
  const float dist = Distance(from, to);
  if (dist <= maxStep || dist == 0) return to;
  const float k = maxStep / dist;
  return {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

bool HoldsGem(int32_t hole) { return hole != Hero::kHoleLocked && hole != Hero::kHoleEmpty; }

bool Roll(const SysGem& gem) { return Utility::ToWin(1, 100, gem.skillPro); }

// The shown effects in their order of precedence, with their pages.
constexpr std::array<std::pair<int32_t, int>, 5> kShown{{{FightEnemy::kCritical, 3},
                                                         {FightEnemy::kPoisonTick, 4},
                                                         {FightEnemy::kFreeze, 2},
                                                         {FightEnemy::kSlow, 1},
                                                         {FightEnemy::kPoison, 4}}};

}  // namespace

engine::Vector2 FightEnemy::xy() const { return view != nullptr ? view->xy() : engine::Vector2{}; }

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
  SetPage(0);
  id_ = ++ID;
  totalDamage = 0;
  hp = h;
  size = s;
  mov = m;
  radius_ = s / 2;
  paths = ps;
  effectRefDict.clear();
  effectRefHeroDict.clear();
  effectTimeDict.clear();
  ahead = 0;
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
  for (int32_t hole : hero.gems) {
    if (!HoldsGem(hole)) continue;
    const SysGem* gem = SysGemController::GetBySysId(hole);
    if (gem == nullptr || gem->type != kCritical || !Roll(*gem)) continue;
    // Widened and capped: the product must not wrap into a negative hit.
    damage = static_cast<int32_t>(std::clamp<int64_t>(int64_t{damage} * gem->effect / 100,
                                                      std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
    effectRefDict[kCritical] = gem->sysId;
    effectTimeDict[kCritical] = kFlashTime;
  }
  CalHp(damage, hero.id);
  if (!die()) StartEffects(hero);
}

void FightEnemy::StartEffects(const Hero& hero) {
  for (int32_t hole : hero.gems) {
    if (!HoldsGem(hole)) continue;
    const SysGem* gem = SysGemController::GetBySysId(hole);
    if (gem == nullptr || (gem->type != kSlow && gem->type != kFreeze && gem->type != kPoison)) continue;
    auto held = effectRefDict.find(gem->type);
    if (gem->sysId <= (held != effectRefDict.end() ? held->second : 0) || !Roll(*gem)) continue;
    effectRefDict[gem->type] = gem->sysId;
    effectTimeDict[gem->type] = gem->duration;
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
  if (hp == -1) {
    totalDamage += damage;
    Fresh();
    if (spaceView != nullptr) spaceView->StaticDamage(heroId, damage);
    return;
  }
  if (spaceView != nullptr) spaceView->StaticDamage(heroId, damage);
  hp -= damage;
  if (hp <= 0) hp = 0;
  Fresh();
  if (die()) OnDie();
}

void FightEnemy::OnDie() {
  if (spaceView != nullptr) spaceView->StaticEnemyNum();
  SetPage(0);
  if (enemys != nullptr) {
    auto it = std::find(enemys->begin(), enemys->end(), this);
    if (it != enemys->end()) enemys->erase(it);
  }
  PutGComponet(view);
}

void FightEnemy::Move(float dt) {
  if (die()) return;
  FreshEffectUI(dt);
  if (die() || mov == 0) return;
  const engine::Vector2 at = xy();
  if (Distance(at, end) > 1) {
    const float field = spaceView != nullptr ? spaceView->timeScale : 1;
    view->SetXY(MoveTowards(at, end, timeScale * mov * field * engine::Time::timeScale()));
    return;
  }
  view->SetXY(end);
  if (ahead < paths.size()) {
    end = paths[ahead++];
    return;
  }
  // Escaped: it leaves like a dead enemy, and the battle is lost.
  hp = 0;
  OnDie();
  if (spaceView != nullptr) spaceView->GameOver(false);
}

const SysGem* FightEnemy::GemOf(int32_t key) const {
  auto it = effectRefDict.find(key);
  return it != effectRefDict.end() ? SysGemController::GetBySysId(it->second) : nullptr;
}

double FightEnemy::EffectTime(int32_t key) const {
  auto it = effectTimeDict.find(key);
  return it != effectTimeDict.end() ? it->second : -1;
}

void FightEnemy::FreshEffectUI(float dt) {
  // 1. The step factor.
  if (auto freeze = effectTimeDict.find(kFreeze); freeze != effectTimeDict.end()) {
    if (freeze->second > 0) timeScale = 0;
  } else if (auto slow = effectTimeDict.find(kSlow); slow != effectTimeDict.end()) {
    slow->second -= dt;
    if (slow->second > 0)
      if (const SysGem* gem = GemOf(kSlow)) timeScale = (100 - gem->effect) / 100.0f;
  } else {
    timeScale = 1;
  }
  // 2. The poison tick.
  if (poisonTime >= 0 && effectTimeDict.contains(kPoison)) {
    poisonTime += dt;
    if (poisonTime >= poisonTimes + 1) {
      poisonTimes += 1;
      const int32_t gemId = effectRefDict[kPoison];
      const SysGem* gem = SysGemController::GetBySysId(gemId);
      auto by = effectRefHeroDict.find(gemId);
      if (gem != nullptr) CalHp(gem->effect, by != effectRefHeroDict.end() ? by->second : 0);
      if (die()) return;
      effectRefDict[kPoisonTick] = gemId;
      effectTimeDict[kPoisonTick] = kFlashTime;
    }
  }
  // 3. The shown effect: the first key still running; spent keys are dropped on the way.
  for (auto [key, page] : kShown) {
    auto it = effectTimeDict.find(key);
    if (it == effectTimeDict.end()) continue;
    it->second -= dt;
    if (it->second > 0) {
      SetPage(page);
      return;
    }
    effectTimeDict.erase(it);
    effectRefDict.erase(key);
  }
  SetPage(0);
}

float FightEnemy::GetEndDistance() const {
  float length = Distance(xy(), end);
  engine::Vector2 from = end;
  for (size_t i = ahead; i < paths.size(); ++i) {
    length += Distance(from, paths[i]);
    from = paths[i];
  }
  return length;
}

void FightEnemy::SetPage(int page) {
  if (viewCtr != nullptr && viewCtr->selectedIndex() != page) viewCtr->SetSelectedIndex(page);
}
