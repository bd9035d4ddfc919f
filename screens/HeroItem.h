#pragma once
// The turret card: level, name, damage, speed, range, gems, stars and the star-up progress, with
// level-up, star-up and (when the card has the button) rename. Used by the turret list, the
// new-turret overlay and the battle screens.
#include <array>
#include <cstdint>

#include "core/Reflect.h"
#include "data/Hero.h"
#include "data/RoleModel.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class SysBattery;
namespace ui {
class Controller;
class List;
class ProgressBar;
class TextField;
class Transition;
}  // namespace ui

class HeroItem : public UIComponent {
 public:
  TORVESSA_REFLECT(HeroItem, UIComponent)

  static constexpr int kStarsPerTier = 7;

  // Stores the turret and its kind.
  HeroItem* SetInfo(const Hero& hero);
  // Stores the mode; with upCtr, page 1 when that mode's squad holds the turret.
  HeroItem* SetIsUp(SelectType type);
  HeroItem* Fresh();
  HeroItem* HideBtns();

  void SetView(ui::Component* component) override;
  void OnActivate() override;
  void OnDeactivate() override;

  Hero info;
  const SysBattery* cfg = nullptr;
  ui::List* list = nullptr;  // the gem holes
  ui::Button* starUpBtn = nullptr;
  ui::Button* upLvBtn = nullptr;
  ui::Button* editorBtn = nullptr;  // optional
  ui::TextField* lvText = nullptr;
  ui::TextField* name = nullptr;
  ui::TextField* desc = nullptr;
  ui::TextField* damageText = nullptr;
  ui::TextField* speedText = nullptr;
  ui::TextField* rangeText = nullptr;
  ui::ProgressBar* starUpPro = nullptr;
  ui::Controller* proCtr = nullptr;
  RoleModel* roleModel = nullptr;
  ui::Transition* force = nullptr;
  // "starCtr" and "lvCtr" of the children "n6" to "n12".
  std::array<ui::Controller*, kStarsPerTier> starsCtr{};
  std::array<ui::Controller*, kStarsPerTier> lvsCtr{};
  ui::Controller* upCtr = nullptr;  // optional
  SelectType selectType = SelectType::选择挂机英雄;

 private:
  // The player model's current record of the turret, when it owns it.
  void Sync();
  void FreshGemDesc();
  void FreshStars();
  void FreshProgress();
  void RenderGem(int index, ui::Object* item);
  void OnItemsChange(const reflect::Json& data);
  void OnHeroChange(const reflect::Json& data);
  void OnUpLevel();
  void OnUpStar();
  static async::Task<void> UpLevel(int32_t id);
  static async::Task<void> UpStar(int32_t id);
};
