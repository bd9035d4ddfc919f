/*
 * Lets the player put a turret into one place of a squad, or take one out. ShowView stores the
 * mode and the place in statics, and LoadList fills the filtered list and selects the turret now
 * at that place. OnOk then splits by mode: the challenge squads are changed and saved through the
 * role model at once, while the idle squad is changed locally, sent to the server and put back if
 * the request fails.
 */
#include "battle/FightSelectHeroView.h"

#include <algorithm>

#include "battle/FightCardView.h"
#include "battle/FightDiaView.h"
#include "battle/FightGemView.h"
#include "battle/FightNumberView.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/SysBattery.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/HeroItem.h"

TORVESSA_FIELDS(FightSelectHeroView, heroBox, list, okBtn, backBtn, downBtn, roleModel)

namespace {

constexpr size_t kIdleSlots = 5;

void Log(const std::string& text) { engine::Log::Error("FightSelectHeroView: " + text); }

// The static upNewIds of the mode's challenge screen.
std::optional<std::vector<int32_t>>* UpNewIdsOf(SelectType type) {
  switch (type) {
    case SelectType::关卡: return &FightNumberView::upNewIds;
    case SelectType::钻石本: return &FightDiaView::upNewIds;
    case SelectType::宝石本: return &FightGemView::upNewIds;
    case SelectType::碎片本: return &FightCardView::upNewIds;
    // The idle squad has no challenge screen to tell, so it falls through to null and the caller
    // skips the note.
    case SelectType::选择挂机英雄: break;
  }
  return nullptr;
}

void SaveSquad(RoleModel& role, SelectType type) {
  switch (type) {
    case SelectType::关卡: role.SaveNumberSquad(); break;
    case SelectType::钻石本: role.SaveDiaSquad(); break;
    case SelectType::宝石本: role.SaveGemSquad(); break;
    case SelectType::碎片本: role.SaveCardSquad(); break;
    case SelectType::选择挂机英雄: break;
  }
}

bool InRange(const std::vector<int32_t>& squad, int32_t place) {
  return place >= 0 && static_cast<size_t>(place) < squad.size();
}

}  // namespace

FightSelectHeroView* FightSelectHeroView::ShowView(SelectType t, int32_t i) {
  // Both are set before the push because activation reads them to choose the squad and the
  // selection.
  selectType = t;
  index = i;
  return UIManager::PushView<FightSelectHeroView>(PkgName::Main, ComName::FightSelectHero);
}

void FightSelectHeroView::ResetForTests() {
  selectType = SelectType::选择挂机英雄;
  index = 0;
}

void FightSelectHeroView::OnCreate() {
  UIComponent::OnCreate();
  if (list != nullptr) {
    list->SetVirtual();
    list->itemRenderer = [this](int i, const ui::Object::Ptr& cell) { RenderCard(i, cell.get()); };
    // The cards are no buttons: the chosen one shows its mark.
    list->onClickItem.Add([this](const ui::Object::Ptr&) { list->RefreshVirtualList(); });
  }
  if (heroBox != nullptr) {
    // Items and values run in parallel: entry 0 pairs the label for all kinds with "0", the value
    // LoadList also falls back to.
    std::vector<std::string> items{"全部"};
    std::vector<std::string> values{"0"};
    for (const SysBattery& kind : SysBatteryController::GetList()) {
      items.push_back(StringExtension::Color(kind.name, kind.toColor));
      values.push_back(std::to_string(kind.sysId));
    }
    heroBox->SetItems(std::move(items));
    heroBox->SetValues(std::move(values));
    heroBox->SetSelectedIndex(0);
    // Added after the initial selection; the first load comes from OnActivate.
    heroBox->onChanged.Add([this](ui::ComboBox&) { LoadList(); });
  }
  if (okBtn != nullptr) okBtn->onClick.Add([this](ui::InputEvent&) { OnOk(); });
  if (backBtn != nullptr) backBtn->onClick.Add([](ui::InputEvent&) { PopView("Main"); });
  if (downBtn != nullptr) downBtn->onClick.Add([this](ui::InputEvent&) { OnDown(); });
}

void FightSelectHeroView::OnActivate() {
  UIComponent::OnActivate();
  // Decided at each activation, since the mode is a static that the next ShowView can change.
  if (downBtn != nullptr) downBtn->SetVisible(selectType != SelectType::选择挂机英雄);
  LoadList();
}

void FightSelectHeroView::LoadList() {
  if (roleModel == nullptr || list == nullptr) return;
  heroes = roleModel->GetHeroIds(heroBox != nullptr && !heroBox->value().empty() ? heroBox->value() : "0");
  list->SetNumItems(static_cast<int>(heroes.size()));
  const std::vector<int32_t>* squad = roleModel->GetSquad(selectType);
  // Stays -1, which clears the selection, when the place is empty or out of range or its turret is
  // filtered out of the list.
  int selected = -1;
  if (squad != nullptr && InRange(*squad, index)) {
    const int32_t id = (*squad)[static_cast<size_t>(index)];
    auto it = std::find(heroes.begin(), heroes.end(), id);
    if (id != 0 && it != heroes.end()) selected = static_cast<int>(it - heroes.begin());
  }
  list->SetSelectedIndex(selected);
  list->RefreshVirtualList();
}

Hero* FightSelectHeroView::Listed(int i) const {
  // The range check turns the -1 of an empty selection into null, which OnOk and OnDown answer
  // with a tip.
  return roleModel != nullptr && i >= 0 && static_cast<size_t>(i) < heroes.size()
             ? roleModel->GetHero(heroes[static_cast<size_t>(i)])
             : nullptr;
}

Hero* FightSelectHeroView::Selected() const { return Listed(list != nullptr ? list->selectedIndex() : -1); }

void FightSelectHeroView::RenderCard(int i, ui::Object* cell) {
  const Hero* hero = Listed(i);
  if (hero == nullptr) return;
  auto* row = dynamic_cast<ui::Component*>(cell);
  if (auto* card = AddComponent<HeroItem>(row)) card->SetInfo(*hero)->SetIsUp(selectType)->Fresh()->HideBtns();
  if (auto mark = row != nullptr ? row->GetChild("selectMark") : nullptr) mark->SetVisible(i == list->selectedIndex());
}

void FightSelectHeroView::OnDown() {
  Hero* hero = Selected();
  if (hero == nullptr) {
    PopTip("请先选择一个已上阵炮台");
    return;
  }
  if (selectType == SelectType::选择挂机英雄 || roleModel == nullptr) return;
  roleModel->DonwHero(selectType, hero->id);
  PopView("Main");
}

void FightSelectHeroView::OnOk() {
  Hero* hero = Selected();
  if (hero == nullptr) {
    PopTip("请先选择一个炮台");
    return;
  }
  if (selectType == SelectType::选择挂机英雄)
    async::Spawn(ChangeIdleSquad(hero->id), "FightSelectHeroView squad");
  else
    ChangeLocalSquad(*hero);
}

void FightSelectHeroView::ChangeLocalSquad(Hero& hero) {
  std::vector<int32_t>* squad = roleModel != nullptr ? roleModel->GetSquad(selectType) : nullptr;
  if (squad == nullptr || !InRange(*squad, index)) {
    Log("no place " + std::to_string(index) + " in the squad of mode " + std::to_string(static_cast<int>(selectType)));
    return;
  }
  const size_t place = static_cast<size_t>(index);
  const int32_t limit = RoleModel::GetMaxHeroNum(selectType);
  // The limit matters only when the squad would grow, that is when a new turret goes to an empty
  // place. Replacing a turret or moving one already in the squad keeps the count, so both pass
  // even with the squad full.
  const bool inSquad = std::find(squad->begin(), squad->end(), hero.id) != squad->end();
  const auto placed = std::count_if(squad->begin(), squad->end(), [](int32_t id) { return id != 0; });
  if ((*squad)[place] == 0 && !inSquad && placed >= limit) {
    PopTip("最大上阵数量为" + std::to_string(limit) + "，无法继续上阵");
    return;
  }
  // Choosing the turret that already stands here changes and saves nothing; the view just closes.
  if ((*squad)[place] != hero.id) {
    const int32_t old = (*squad)[place];
    // A turret standing elsewhere in the squad trades places, so it never appears twice: with {5,
    // 8, 0}, putting 8 at place 0 gives {8, 5, 0}. If the target place was empty, the turret's
    // former place becomes 0.
    for (size_t j = 0; j < squad->size(); ++j) {
      if (j != place && (*squad)[j] == hero.id) {
        (*squad)[j] = old;
        break;
      }
    }
    (*squad)[place] = hero.id;
    // The first id is 0 when the place was empty.
    if (auto* upNewIds = UpNewIdsOf(selectType)) *upNewIds = std::vector<int32_t>{old, hero.id};
    SaveSquad(*roleModel, selectType);
  }
  PopView("Main");
}

async::Task<void> FightSelectHeroView::ChangeIdleSquad(int32_t heroId) {
  if (roleModel == nullptr) co_return;
  std::vector<int32_t>& own = roleModel->main().squad;
  // Stands in when the stored squad does not have five places. The edit then touches only this
  // local copy, and the stored squad stays as it is.
  std::vector<int32_t> fresh(kIdleSlots, 0);
  std::vector<int32_t>& squad = own.size() == kIdleSlots ? own : fresh;
  if (!InRange(squad, index)) {
    Log("no place " + std::to_string(index) + " in the idle squad");
    co_return;
  }
  const size_t place = static_cast<size_t>(index);
  if (squad[place] == heroId) {
    PopView("Main");
    co_return;
  }
  // Copied before the swap, because squad may refer to the role's own list.
  const std::vector<int32_t> before = squad;
  const int32_t old = squad[place];
  auto other = std::find(squad.begin(), squad.end(), heroId);
  if (other != squad.end()) *other = old;
  squad[place] = heroId;
  // A copy of its own, kept to tell after the answer whether the role's squad is still the one set
  // here.
  const std::vector<int32_t> sent = squad;
  const bool changedOwn = &squad == &own;

  // The view may be gone when the request returns, so it is held weakly, and the role pointer is
  // copied to a local so that the failure path need not touch the view.
  const auto weak = weak_from_this();
  RoleModel* role = roleModel;
  Result result = co_await RoleController::ChangeSquad(sent);
  if (!result.IsOk()) {
    // The server keeps the old squad: so does the phone, unless an answer changed it since or
    // the player logged out.
    if (changedOwn && result.code != StatusCode::SessionEnded && role->main().squad == sent)
      role->main().squad = before;
    co_return;
  }
  auto self = weak.lock();
  // Pops only while this view is still alive and on top; otherwise a late answer would close
  // whatever screen the player has opened since.
  if (self && UIManager::GetTopView("Main") == this) PopView("Main");
}
