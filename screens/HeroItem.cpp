/*
 * Shows one turret with its stats, gems, stars and shard progress, and starts level and star
 * upgrades. SetInfo has to come first: it copies the turret into info and finds the row of its
 * kind, and the other methods work from these two. Sync replaces the copy with the model's current
 * turret before a redraw or an upgrade check. While active, the item listens to two events:
 * itemsChange updates the progress part, and heroChange for this turret redraws everything and
 * plays the force animation.
 */
#include "screens/HeroItem.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/SysBattery.h"
#include "data/SysGem.h"
#include "data/SysLevelUp.h"
#include "data/SysResource.h"
#include "data/SysStar.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "screens/ChangeHeroNameView.h"
#include "screens/HeroGemItem.h"
#include "screens/WhileAlive.h"
#include "view/SingleConfirmView.h"

TORVESSA_FIELDS(HeroItem, list, starUpBtn, upLvBtn, editorBtn, lvText, name, desc, damageText, speedText, rangeText,
                starUpPro, proCtr, roleModel, force, upCtr)

namespace {

// The star pips are the children "n6" to "n12".
constexpr int kFirstPip = 6;

void SetText(ui::TextField* field, const std::string& text) {
  if (field != nullptr) field->SetText(text);
}

void SetPage(ui::Controller* controller, int page) {
  if (controller != nullptr) controller->SetSelectedIndex(page);
}

void SetVisible(ui::Object* object, bool visible) {
  if (object != nullptr) object->SetVisible(visible);
}

// The name of the kind, or the turret's own name with the kind's name below it.
std::string DisplayName(const Hero& hero, const SysBattery& kind) {
  // A name equal to the kind's is shown once. A name of the turret's own is escaped, so markup
  // characters in it appear as text and can't change the formatting.
  if (hero.name.empty() || hero.name == kind.name) return StringExtension::Color(kind.name, kind.toColor);
  return StringExtension::Color(ui::RichText::Escape(hero.name), kind.toColor) + "\n" +
         StringExtension::Size(kind.name, 30);
}

}  // namespace

HeroItem* HeroItem::SetInfo(const Hero& hero) {
  info = hero;
  // Null for an unknown kind; Fresh then shows the turret's own name, and the shard count is taken
  // as 0.
  cfg = SysBatteryController::GetBySysId(hero.sysId);
  return this;
}

HeroItem* HeroItem::SetIsUp(SelectType type) {
  selectType = type;
  if (upCtr == nullptr || roleModel == nullptr) return this;
  // A squad that doesn't exist counts as not containing the turret. The search uses info.id, so
  // SetInfo must have run before.
  const std::vector<int32_t>* squad = roleModel->GetSquad(type);
  const bool up = squad != nullptr && std::find(squad->begin(), squad->end(), info.id) != squad->end();
  upCtr->SetSelectedIndex(up ? 1 : 0);
  return this;
}

HeroItem* HeroItem::HideBtns() {
  // FreshProgress sets the visibility of both buttons again, so this has to be called after Fresh
  // to have an effect.
  SetVisible(upLvBtn, false);
  SetVisible(starUpBtn, false);
  return this;
}

void HeroItem::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  AutoBindGObject(this, starUpPro);
  // Pip 0 is child "n6", pip 1 is "n7" and so on. A missing child or controller is stored as null,
  // and SetPage skips it later.
  for (int i = 0; i < kStarsPerTier; ++i) {
    auto pip = component != nullptr ? component->GetChild<ui::Component>("n" + std::to_string(kFirstPip + i))
                                    : nullptr;
    starsCtr[static_cast<size_t>(i)] = pip ? pip->GetController("starCtr").get() : nullptr;
    lvsCtr[static_cast<size_t>(i)] = pip ? pip->GetController("lvCtr").get() : nullptr;
  }
  // These handlers sit on objects of the component, which can outlive this item, so they are
  // wrapped to do nothing once it is gone.
  if (starUpBtn != nullptr) starUpBtn->onClick.Add(WhileAlive(this, [this](ui::InputEvent&) { OnUpStar(); }));
  if (upLvBtn != nullptr) upLvBtn->onClick.Add(WhileAlive(this, [this](ui::InputEvent&) { OnUpLevel(); }));
  if (list != nullptr)
    list->itemRenderer = WhileAlive(this, [this](int index, const ui::Object::Ptr& item) { RenderGem(index, item.get()); });
  if (editorBtn != nullptr)
    editorBtn->onClick.Add(WhileAlive(this, [this](ui::InputEvent&) { ChangeHeroNameView::ShowView(info); }));
}

void HeroItem::OnActivate() {
  UIComponent::OnActivate();
  EventCenter::AddListener(GameEvent::itemsChange, EventCenter::Method(this, &HeroItem::OnItemsChange));
  EventCenter::AddListener(GameEvent::heroChange, EventCenter::Method(this, &HeroItem::OnHeroChange));
}

void HeroItem::OnDeactivate() {
  UIComponent::OnDeactivate();
  EventCenter::RemoveListener(GameEvent::itemsChange, EventCenter::Method(this, &HeroItem::OnItemsChange));
  EventCenter::RemoveListener(GameEvent::heroChange, EventCenter::Method(this, &HeroItem::OnHeroChange));
}

void HeroItem::Sync() {
  // If the model no longer has the turret, the last copy stays in place and is still drawn.
  if (const Hero* hero = roleModel != nullptr ? roleModel->GetHero(info.id) : nullptr) SetInfo(*hero);
}

HeroItem* HeroItem::Fresh() {
  // Everything below reads info, including the gem cells drawn through SetNumItems, so the copy is
  // renewed first.
  Sync();
  if (force != nullptr) force->Stop();
  if (list != nullptr) list->SetNumItems(static_cast<int>(info.gems.size()));
  SetText(lvText, "Lv." + std::to_string(info.level));
  SetText(name, cfg != nullptr ? DisplayName(info, *cfg) : ui::RichText::Escape(info.name));
  SetText(damageText, "伤害：" + std::to_string(info.GetDamage()));
  SetText(speedText, "攻速：" + reflect::TextForm(reflect::Json(info.GetSpeed())));
  SetText(rangeText, "范围：" + std::to_string(info.GetRange()));
  FreshGemDesc();
  FreshStars();
  FreshProgress();
  return this;
}

void HeroItem::FreshGemDesc() {
  std::string text;
  for (int32_t hole : info.gems) {
    // Locked and empty holes are marker values rather than gem ids, so they are skipped before the
    // lookup. The separator is added only once there is text, so unknown gems leave no stray one.
    if (hole == Hero::kHoleLocked || hole == Hero::kHoleEmpty) continue;
    if (const SysGem* gem = SysGemController::GetBySysId(hole)) text += (text.empty() ? "" : "、") + gem->desc;
  }
  SetText(desc, text.empty() ? StringExtension::Gray("未镶嵌任何宝石") : text);
}

void HeroItem::FreshStars() {
  // Stars fill the pips once per tier, counted from star 1. With seven pips, star 7 gives tier 0
  // and lit 6, so all shine; star 8 gives tier 1 and lit 0, so just the first does; star 10 lights
  // three on tier 1. Star 0 gives lit -1 and lights none.
  const int tier = (info.star - 1) / kStarsPerTier;
  const int lit = (info.star - 1) % kStarsPerTier;
  for (int a = 0; a < kStarsPerTier; ++a) {
    SetPage(lvsCtr[static_cast<size_t>(a)], tier);
    SetPage(starsCtr[static_cast<size_t>(a)], lit >= a ? 1 : 0);
  }
}

void HeroItem::FreshProgress() {
  // The level button is shown as long as the table has a row for the next level.
  SetVisible(upLvBtn, SysLevelUpController::GetByLevel(info.level + 1) != nullptr);
  const int32_t shards = roleModel != nullptr && cfg != nullptr ? roleModel->GetItemNum(cfg->resSysId) : 0;
  const SysStar* next = SysStarController::GetByStar(info.star + 1);
  SetVisible(starUpBtn, next != nullptr);
  if (starUpPro != nullptr) {
    starUpPro->SetTitleType(next != nullptr ? ui::ProgressTitle::ValueAndMax : ui::ProgressTitle::Value);
    // At the last star there is no target, so the maximum is 1 and the title is the bare shard
    // count.
    starUpPro->SetMax(next != nullptr ? next->num : 1);
    starUpPro->SetValue(shards);
  }
  // Page 2 means no further star, page 1 enough shards, page 0 too few. With 20 needed, 12 shards
  // give page 0 and 20 give page 1. The null test must stay first, because next is read after it.
  SetPage(proCtr, next == nullptr ? 2 : shards >= next->num ? 1 : 0);
}

void HeroItem::RenderGem(int index, ui::Object* item) {
  auto* cell = AddComponent<HeroGemItem>(dynamic_cast<ui::Component*>(item));
  if (cell == nullptr || index < 0 || index >= static_cast<int>(info.gems.size())) return;
  cell->SetInfo(info.id, info.gems[static_cast<size_t>(index)], index)->Fresh();
}

void HeroItem::OnItemsChange(const reflect::Json& /*data*/) {
  Sync();
  // A change of items affects the shard count, so the texts, gems and stars are not redrawn.
  FreshProgress();
}

void HeroItem::OnHeroChange(const reflect::Json& data) {
  // The event can concern another turret, so one with a different id, or with none, is ignored.
  if (!data.is_object() || !data.contains("id") || reflect::ToInt32(data["id"]) != info.id) return;
  Fresh();
  // Played after Fresh, because Fresh stops this animation.
  if (force != nullptr) force->Play();
}

void HeroItem::OnUpLevel() {
  // The copy may lag behind the model, and an old level would give the wrong price.
  Sync();
  const SysLevelUp* next = SysLevelUpController::GetByLevel(info.level + 1);
  if (next == nullptr) return PopTip("已满级，不可再升级");
  const int32_t cost = next->cost;
  // The lambda copies the id and the cost instead of this, so it can run after the item is gone.
  // Gold is checked at confirmation, against the same cost the question shows.
  auto confirm = [id = info.id, cost, role = roleModel] {
    if (role != nullptr && role->IsCost(SysResourceController::GetGoldSysId(), cost))
      async::Spawn(UpLevel(id), "HeroItem.UpLevel");
    else
      PopTip(StringExtension::Red("金币不足"));
  };
  SingleConfirmView::ShowWarn(upLvBtn, "需要消耗\n" + StringExtension::Gold(std::to_string(cost) + "金币") + "\n确定升级?",
                              confirm, ui::PopupDirection::Down);
}

void HeroItem::OnUpStar() {
  Sync();
  const SysStar* next = SysStarController::GetByStar(info.star + 1);
  if (next == nullptr) return PopTip("已满星，不可再升星");
  // An unknown kind or a missing model counts as no shards and ends in the tip about too few.
  // Unlike a level upgrade, a star upgrade is sent without asking first.
  const int32_t shards = roleModel != nullptr && cfg != nullptr ? roleModel->GetItemNum(cfg->resSysId) : 0;
  if (shards < next->num) return PopTip(StringExtension::Red("炮台碎片不足"));
  async::Spawn(UpStar(info.id), "HeroItem.UpStar");
}

// Static, with the id passed by value, so the request can finish without the item. Success plays
// the effect here, while the new values are drawn when heroChange arrives.
async::Task<void> HeroItem::UpLevel(int32_t id) {
  const Result result = co_await RoleController::HeroUpLevel(id);
  if (result.IsOk()) PlayEffect("升星", 1);
}

async::Task<void> HeroItem::UpStar(int32_t id) {
  const Result result = co_await RoleController::HeroUpStar(id);
  if (result.IsOk()) PlayEffect("升星", 1);
}
