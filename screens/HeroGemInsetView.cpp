/*
 * Lets the player choose a gem type and then an owned gem of that type, and sends it to the server
 * for one hole of one turret. ShowView puts turret and hole into statics, OnActivate clears the
 * earlier choices, a change of type rebuilds the level box, and Inset sends that box's value. The
 * two touch flags record that the player really chose something, so the boxes' contents alone
 * never count as a choice.
 */
#include "screens/HeroGemInsetView.h"

#include <optional>
#include <string>
#include <vector>

#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysBattery.h"
#include "data/SysGem.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/ComboValue.h"
#include "screens/HeroGemItem.h"
#include "screens/WhileAlive.h"
#include "view/ComName.h"

TORVESSA_FIELDS(HeroGemInsetView, list, backBtn, okBtn, title, gemBox, levelBox, roleModel)

namespace {

constexpr int kGemTypes = 7;

}  // namespace

HeroGemInsetView* HeroGemInsetView::ShowView(int32_t id, int32_t index) {
  // Both statics must be set before the view is shown, because OnActivate and RenderHole find the
  // turret through heroId.
  heroId = id;
  gemIndex = index;
  return UIManager::ShowView<HeroGemInsetView>(PkgName::Main, ComName::HeroGemInset, true, false);
}

void HeroGemInsetView::OnCreate() {
  UIComponent::OnCreate();
  if (backBtn != nullptr) backBtn->onClick.Add([this](ui::InputEvent&) { Close(); });
  if (okBtn != nullptr)
    okBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(Inset(), "HeroGemInsetView.Inset"); });
  if (gemBox != nullptr && roleModel != nullptr) {
    std::vector<std::string> names, values;
    // Names and values are parallel lists: the third entry shows the name of type 3 and carries
    // "3", which ComboValue later turns back into the number.
    for (int type = 1; type <= kGemTypes; ++type) {
      names.push_back(roleModel->GetGemName(type));
      values.push_back(std::to_string(type));
    }
    gemBox->SetItems(std::move(names));
    gemBox->SetValues(std::move(values));
    gemBox->onChanged.Add([this](ui::ComboBox&) {
      // Set first, because FreshLevelBox refuses to fill the level box while this flag is false.
      touchGemBox = true;
      FreshLevelBox();
    });
  }
  if (levelBox != nullptr) levelBox->onChanged.Add([this](ui::ComboBox&) { touchLevelBox = true; });
  if (list != nullptr) list->itemRenderer = [this](int index, const ui::Object::Ptr& item) { RenderHole(index, item.get()); };
}

void HeroGemInsetView::OnActivate() {
  UIComponent::OnActivate();
  const Hero* hero = roleModel != nullptr ? roleModel->GetHero(heroId) : nullptr;
  if (hero == nullptr) engine::Log::Warning("HeroGemInsetView: no turret " + std::to_string(heroId));
  // An unknown turret empties the list, so no holes of the turret shown before remain.
  if (list != nullptr) list->SetNumItems(hero != nullptr ? static_cast<int>(hero->gems.size()) : 0);
  const SysBattery* kind = hero != nullptr ? SysBatteryController::GetBySysId(hero->sysId) : nullptr;
  if (title != nullptr && kind != nullptr) {
    const std::string level = std::to_string(hero->level) + "级";
    // A turret with no name of its own, or one equal to its kind's, shows the kind's name once.
    // Otherwise its own name comes first, escaped so that markup characters in it appear as text,
    // followed by the kind's name in size 30.
    if (hero->name.empty() || hero->name == kind->name)
      title->SetText(StringExtension::Color(kind->name, kind->toColor) + " " + level);
    else
      title->SetText(StringExtension::Color(ui::RichText::Escape(hero->name), kind->toColor) + " " +
                     StringExtension::Size(kind->name, 30) + " " + level);
  }
  // This resets the caption and not the selected entry, so the box may still hold the type of the
  // last showing. Clearing touchGemBox before FreshLevelBox keeps that type from counting.
  if (gemBox != nullptr) gemBox->SetTitle("选择宝石");
  touchGemBox = false;
  touchLevelBox = false;
  FreshLevelBox();
}

void HeroGemInsetView::RenderHole(int index, ui::Object* item) {
  const Hero* hero = roleModel != nullptr ? roleModel->GetHero(heroId) : nullptr;
  auto* cell = AddComponent<HeroGemItem>(dynamic_cast<ui::Component*>(item));
  if (hero == nullptr || cell == nullptr || index >= static_cast<int>(hero->gems.size())) return;
  cell->SetInfo(heroId, hero->gems[static_cast<size_t>(index)], index)->Fresh();
}

void HeroGemInsetView::FreshLevelBox() {
  if (levelBox == nullptr) return;
  // A rebuilt box starts without a choice: a level picked for another type is not kept.
  auto refuse = [this](const std::string& why) {
    levelBox->SetItems({});
    levelBox->SetValues({});
    levelBox->SetTitle(StringExtension::Gray(why));
    levelBox->SetTouchable(false);
  };
  const std::optional<int32_t> type = ComboValue(gemBox);
  // Each refusal leaves an empty, untouchable box with the reason as its caption. The tests go
  // from no type chosen, to no gem of the type owned, to a gem of that type already in this
  // turret.
  if (!touchGemBox || !type || roleModel == nullptr) return refuse("选择等级");
  const std::vector<Item> owned = roleModel->GetGems(*type);
  if (owned.empty()) return refuse("没有宝石");
  if (roleModel->HasSameGem(heroId, *type)) return refuse("已镶嵌同类宝石");
  std::vector<std::string> names, values;
  // The label shows the level, but the value is the stack's resource id, which is what Inset
  // sends. A gem without a config row is listed as level 0 and can still be chosen.
  for (const Item& item : owned) {
    const SysGem* gem = SysGemController::GetByResSysId(item.sysId);
    names.push_back(std::to_string(gem != nullptr ? gem->level : 0) + "级宝石");
    values.push_back(std::to_string(item.sysId));
  }
  levelBox->SetItems(std::move(names));
  levelBox->SetValues(std::move(values));
  // With no entry selected, a touchLevelBox left true by an earlier type is not enough for Inset,
  // which also needs a value from the box.
  levelBox->SetSelectedIndex(-1);
  levelBox->SetTouchable(true);
  levelBox->SetTitle("选择等级");
}

async::Task<void> HeroGemInsetView::Inset() {
  const std::optional<int32_t> resSysId = ComboValue(levelBox);
  if (!touchGemBox || !touchLevelBox || !resSysId) {
    PopTip("请选择宝石");
    co_return;
  }
  // The dialog can be closed and destroyed while the request runs, so the weak pointer is taken
  // before the await and tested before any member is used.
  auto alive = weak_from_this();
  const Result result = co_await RoleController::GemInset(heroId, gemIndex, *resSysId);
  // A refused request leaves the dialog open with its choices, so the player can try again.
  if (!result.IsOk() || alive.expired()) co_return;
  touchLevelBox = false;
  FreshLevelBox();
  Close();
}
