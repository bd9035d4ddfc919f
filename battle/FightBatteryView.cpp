/*
 * Runs one battery slot: it shows the turret placed there, picks its target and launches its
 * bullets. The slot keeps the hero's id and looks the hero up each time instead of holding a
 * pointer. SetHero loads the display, cooldown, radius and bullet name; then Attack counts the
 * cooldown down, FindTarget chooses among the enemies in range and Fire sends a bullet at the
 * choice. A click leads to the hero picker or the turret popup, depending on the mode, the
 * occupant and whether the battle has started.
 */
#include "battle/FightBatteryView.h"

#include <cmath>
#include <limits>

#include "battle/FightBatteryInfoView.h"
#include "battle/FightBulletView.h"
#include "battle/FightEnemy.h"
#include "battle/FightGeometry.h"
#include "battle/FightSelectHeroView.h"
#include "battle/FightSpaceView.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "core/Texture2DExtension.h"
#include "data/SysBattery.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(FightBatteryView, redPoint, viewCtr, levelText, roleModel)

namespace {

// A null controller is passed over, so callers need not check for parts a component lacks.
void SetPage(ui::Controller* controller, int page) {
  if (controller != nullptr) controller->SetSelectedIndex(page);
}

}  // namespace

void FightBatteryView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  if (view == nullptr) return;
  // The slot's centre, from which ranges are measured and bullets start: x 100 and width 60 give
  // 130.
  xy_ = {view->x() + view->width() / 2, view->y() + view->height() / 2};
  for (int a = 0; a < kStars; ++a) {
    // The stars are the children n6, n7 and so on; a missing one is kept as nullptr.
    auto star = view->GetChild<ui::Component>("n" + std::to_string(6 + a));
    starsCtr[static_cast<size_t>(a)] = star ? star->GetController("starCtr").get() : nullptr;
  }
  button = dynamic_cast<ui::Button*>(view);
  frame = dynamic_cast<ui::Image*>(view->GetChild("bg").get());
  // The handler holds the view weakly, so a click that comes after the view is gone does nothing.
  if (button != nullptr)
    button->onClick.Add([weak = weak_from_this()](ui::InputEvent&) {
      if (auto self = weak.lock()) static_cast<FightBatteryView&>(*self).OnClick();
    });
}

void FightBatteryView::SetIndex(SelectType type, int32_t i) {
  selectType = type;
  index = i;
}

Hero* FightBatteryView::hero() const {
  return heroId_ != 0 && roleModel != nullptr ? roleModel->GetHero(heroId_) : nullptr;
}

void FightBatteryView::SetHero(Hero* info, bool limitRange) {
  heroId_ = info != nullptr ? info->id : 0;
  // Comes after the id is set, because it reads hero(), and before the null check, so that a null
  // hero clears the slot's display.
  SetInfo();
  if (info == nullptr) return;
  info->SetAttackInterval();
  // The cooldown starts full, so a newly placed turret waits one interval before its first shot.
  time = attackInter = info->attInt;
  // Range 200 on a slot 100 wide gives 250. Without the limit the radius is kIdleRadius, whatever
  // the hero's range.
  radius_ = limitRange ? info->GetRange() + static_cast<int32_t>(view != nullptr ? view->width() : 0) / 2
                       : kIdleRadius;
  const SysBattery* kind = SysBatteryController::GetBySysId(info->sysId);
  // An empty name marks a turret type without a SysBattery row; Fire checks for it.
  bulletName = kind != nullptr ? "组件-子弹-" + std::to_string(kind->bSize) : std::string();
}

void FightBatteryView::SetInfo() {
  const Hero* placed = hero();
  if (placed == nullptr) {
    SetPage(viewCtr, 0);
    if (button != nullptr) button->SetTitle(StringExtension::Green("+"));
    // A turret that left the slot leaves neither its level nor its stars behind.
    if (levelText != nullptr) levelText->SetText("");
    for (ui::Controller* star : starsCtr) SetPage(star, 0);
    return;
  }
  SetPage(viewCtr, 1);
  if (levelText != nullptr) levelText->SetText("Lv." + std::to_string(placed->level));
  const SysBattery* kind = SysBatteryController::GetBySysId(placed->sysId);
  const std::string kindName = kind != nullptr ? kind->name : std::string();
  const std::string color = kind != nullptr ? kind->toColor : std::string();
  // A colour that cannot be read leaves the frame's colour as it was.
  if (frame != nullptr)
    if (auto shown = ColorExtension::ToColor(color)) frame->SetColor(*shown);
  // A hero with a name of its own gets two lines, that name above the smaller kind name; otherwise
  // the kind name stands alone in larger type.
  std::string text = !placed->name.empty() && placed->name != kindName
                         ? StringExtension::Color(placed->name, color) + "\n" + StringExtension::Size(kindName, 24)
                         : StringExtension::Size(StringExtension::Color(kindName, color), 36);
  if (roleModel != nullptr) text += roleModel->GetGemsDescChar(placed->id);
  if (button != nullptr) button->SetTitle(text);
  FreshStarUI(*placed);
}

void FightBatteryView::FreshStarUI(const Hero& info) {
  // The count starts over after kStars: star 1 and star kStars + 1 both light just the first one.
  // Star 0 lights none, as the remainder is then negative.
  for (int a = 0; a < kStars; ++a) SetPage(starsCtr[static_cast<size_t>(a)], (info.star - 1) % kStars >= a ? 1 : 0);
}

void FightBatteryView::SetRedPoint(bool show) {
  if (redPoint != nullptr) redPoint->SetVisible(show && hero() == nullptr);
}

void FightBatteryView::SetLineData(bool showLine) {
  if (line == nullptr) return;
  if (hero() == nullptr || !showLine) {
    line->SetVisible(false);
    return;
  }
  line->SetVisible(true);
  // The circle's size is its diameter, so radius 250 gives 500 by 500.
  line->SetSize(static_cast<float>(2 * radius_), static_cast<float>(2 * radius_));
  if (auto transition = line->GetTransitionAt(0)) transition->Play();
}

// Tells whether the cooldown had run out before this call. With 0.1 left and dt 0.2 this call
// still returns false and the next returns true; it goes on returning true until `time` is set
// again.
bool FightBatteryView::Attack(float dt) {
  if (time <= 0) return true;
  time -= dt;
  return false;
}

FightEnemy* FightBatteryView::FindTarget(const std::vector<FightEnemy*>& enemys, AttackType type) const {
  std::vector<FightSpaceView::EnemyAt> places;
  places.reserve(enemys.size());
  // Entry i of `places` belongs to enemy i, which the overload below relies on.
  for (FightEnemy* enemy : enemys) places.push_back(enemy->Place());
  return FindTarget(enemys, places, type);
}

// Squares decide every comparison (battle::CompareLength), so only a chosen enemy's distance
// is ever taken as a length.
FightEnemy* FightBatteryView::FindTarget(const std::vector<FightEnemy*>& enemys,
                                         const std::vector<FightSpaceView::EnemyAt>& places, AttackType type) const {
  if (type != AttackType::攻击近身怪 && type != AttackType::攻击终点怪 && type != AttackType::攻击少血怪) return nullptr;
  FightEnemy* choice = nullptr;
  // Also a limit: an enemy whose distance, to the turret or to the end, is over 10000 is not
  // chosen.
  float best = 10000;
  int32_t fewest = std::numeric_limits<int32_t>::max();
  // Goes from last to first, and the comparisons below accept equal values, so a tie goes to the
  // lower index: of enemies 1 and 4 at the same distance, 1 is chosen.
  for (size_t i = std::min(enemys.size(), places.size()); i-- > 0;) {
    const FightSpaceView::EnemyAt& at = places[i];
    const double squared = battle::SquaredDistance(xy_, at.xy);
    // An enemy is in range when its edge reaches inside the circle; just touching does not count.
    // With radius 250 and enemy radius 20, a distance of 269 is in and 270 is out.
    if (battle::CompareLength(squared, static_cast<float>(radius_ + at.radius)) >= 0) continue;
    FightEnemy* enemy = enemys[i];
    switch (type) {
      case AttackType::攻击近身怪:
        if (battle::CompareLength(squared, best) <= 0 && !enemy->die()) {
          choice = enemy;
          best = battle::Length(squared);
        }
        break;
      case AttackType::攻击终点怪:
        if (enemy->die()) break;
        if (const float left = enemy->GetEndDistance(); left <= best) {
          choice = enemy;
          best = left;
        }
        break;
      default:
        // `fewest` starts at the largest int32_t, so the first living enemy in range is taken
        // whatever its HP.
        if (!enemy->die() && enemy->GetHP() <= fewest) {
          choice = enemy;
          fewest = std::min(fewest, enemy->GetHP());
        }
        break;
    }
  }
  return choice;
}

void FightBatteryView::Fire(FightEnemy* target) {
  // Comes before the checks, so it runs even when no bullet is made.
  SetAttackInterval();
  const Hero* placed = hero();
  if (placed == nullptr || spaceView == nullptr || spaceView->space == nullptr) return;
  if (bulletName.empty()) {
    engine::Log::Error("FightBatteryView: turret type " + std::to_string(placed->sysId) +
                       " has no SysBattery row; it does not fire");
    return;
  }
  auto* bullet = GetGComponentAndBindComponent<ui::Component, FightBulletView>(spaceView->space, "Main", bulletName);
  if (bullet == nullptr) return;
  bullet->view->SetXY(xy_);
  // Run comes last, once the position, field, hero and target are set.
  bullet->SetSpaceView(spaceView)->SetInfo(*placed)->SetTarget(target)->Run();
}

void FightBatteryView::OnClick() {
  if (spaceView == nullptr) return;  // a slot shown outside a field (the result screen's rows)
  auto picker = [this] { FightSelectHeroView::ShowView(selectType, index); };
  if (selectType == SelectType::选择挂机英雄) {
    picker();
    return;
  }
  // An occupied slot opens the turret popup even during a battle; an empty one opens the picker
  // just before the battle starts.
  if (const Hero* placed = hero()) FightBatteryInfoView::ShowView(button, spaceView, selectType, placed->id);
  else if (!spaceView->start()) picker();
}
