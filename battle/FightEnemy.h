#pragma once
// One enemy on the battle field: a pooled component "组件-敌人-" + size of "Main" carrying
// this controller. It walks its path one step per frame, takes the hits of bullets with the
// on-hit effects of the firing turret's gems, shows its hit points and its current effect,
// and leaves the field when it dies or reaches the end of its path.
//
// Effects live under their keys: 1 slow, 2 freeze, 6 poison, 7 critical hit (the gem types)
// and 60, the flash of one poison tick. Each frame FreshEffectUI sets the step factor, deals
// a due poison tick and then runs down the shown effect's time, in that order.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "battle/FightSpaceView.h"
#include "platform/engine/math.h"
#include "view/UIComponent.h"

class Hero;
class SysGem;

namespace ui {
class Controller;
class TextField;
}  // namespace ui

class FightEnemy : public UIComponent {
 public:
  TORVESSA_REFLECT(FightEnemy, UIComponent)

  using Path = std::vector<engine::Vector2>;

  static constexpr int32_t kSlow = 1;
  static constexpr int32_t kFreeze = 2;
  static constexpr int32_t kPoison = 6;
  static constexpr int32_t kCritical = 7;
  static constexpr int32_t kPoisonTick = 60;
  // Seconds a critical hit or a poison tick is shown.
  static constexpr double kFlashTime = 0.15;

  // The last id given out; every SetInfo takes the next one, for the life of the process.
  static inline int32_t ID = 0;

  int32_t id() const { return id_; }
  int32_t radius() const { return radius_; }
  // The position on the field's space layer.
  engine::Vector2 xy() const;
  engine::Vector2 GetXY() const { return xy(); }
  bool die() const { return hp == 0; }

  void SetView(ui::Component* component) override;
  FightEnemy* SetSpaceView(FightSpaceView* space);
  FightEnemy* SetEnemyList(std::vector<FightEnemy*>* es);
  // A new life: hit points (-1 endless), step per frame, size and the path to walk.
  FightEnemy* SetInfo(int32_t h, float m, int32_t s, const Path& ps);
  // The hit-point text: hp, or the damage taken by an endless enemy.
  FightEnemy* Fresh();
  // A hit by a turret: critical gems first, then the damage, then (when still alive) the
  // status gems.
  void OnDamage(int32_t damage, const Hero& hero);
  // The per-frame step, from the field.
  void Move(float dt);
  // Move with the field's speed and the engine's time scale given.
  void MoveBy(float dt, float fieldScale, float engineScale);
  // Where it stands and how it walks, for the field's places.
  FightSpaceView::EnemyAt Place() const;
  void FreshEffectUI(float dt);
  // The length still to walk: to `end`, then along the points ahead.
  float GetEndDistance() const;
  int32_t GetHP() const { return hp; }
  void SetTimeScale(float ts);
  float GetTimeScale() const { return timeScale; }
  int64_t GetTotalDamage() const { return totalDamage; }
  // The effect time left under a key, or a negative value when the key is absent.
  double EffectTime(int32_t key) const;

  ui::Controller* viewCtr = nullptr;  // the shown effect: 0 none, 1 slow, 2 freeze, 3 critical, 4 poison
  ui::TextField* title = nullptr;     // the hit points

 private:
  void CalHp(int32_t damage, int32_t heroId);
  void OnDie();
  void SetPage(int page);
  // The gem record under an effect key; null when the key is absent or the gem has no row.
  const SysGem* GemOf(int32_t key) const;
  void StartEffects(const Hero& hero);
  void SetEffect(int32_t key, int32_t gem, double seconds);
  void DropEffect(int32_t key);

  // The effect keys have a slot each; `effects` has a bit per slot that holds a key, so an
  // enemy without effects skips the effects step at once.
  static constexpr std::array<int32_t, 5> kKeys{kSlow, kFreeze, kPoison, kCritical, kPoisonTick};
  static constexpr size_t Slot(int32_t key) {
    for (size_t i = 0; i < kKeys.size(); ++i)
      if (kKeys[i] == key) return i;
    return kKeys.size();
  }
  static constexpr uint32_t Bit(int32_t key) { return 1u << Slot(key); }
  bool Has(int32_t key) const { return Slot(key) < kKeys.size() && (effects & Bit(key)) != 0; }

  uint32_t effects = 0;
  std::array<int32_t, kKeys.size()> effectRefDict{};  // effect key -> gem sysId
  std::array<double, kKeys.size()> effectTimeDict{};  // effect key -> seconds left
  std::map<int32_t, int32_t> effectRefHeroDict;       // poison gem sysId -> hero id
  int shownPage = -1;                                 // the view page last set

  friend class FightSpaceView;
  mutable size_t placeHint = 0;  // the index in the field's list when it is still there
  float poisonTime = -1;
  int32_t poisonTimes = 0;
  float timeScale = 1;
  // Widened from 32 bits: an endless enemy can take more than 2^31 damage in a long battle.
  int64_t totalDamage = 0;
  int32_t hp = 0;
  float mov = 0;
  int32_t size = 0;
  Path paths;          // the points of the path; those from `ahead` on are still to come
  size_t ahead = 0;
  engine::Vector2 end;
  std::vector<FightEnemy*>* enemys = nullptr;
  FightSpaceView* spaceView = nullptr;
  int32_t id_ = 0;
  int32_t radius_ = 0;
  // The view's position slot: the enemy's own steps read and write it without touching the view.
  engine::Vector2* position = nullptr;
};
