/*
 * Lists the player's turrets as cards, filtered by kind, and sells new ones through a second combo
 * box. OnSort turns the filter's value into turret ids and sets the list's length; the renderer
 * then looks each id up in the role model, so a card shows current data. While the screen is
 * active, the turrets-changed event runs OnSort again. A purchase goes from the buy box through
 * AskBuy's checks and a confirmation to Buy, which sends the request and announces the new
 * turrets.
 */
#include "screens/HeroView.h"

#include <string>

#include "core/AudioManager.h"
#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysBattery.h"
#include "data/SysResource.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/ComboValue.h"
#include "screens/HeroItem.h"
#include "screens/NewHeroView.h"
#include "view/ComName.h"
#include "view/ConfirmView.h"

TORVESSA_FIELDS(HeroView, buyHeroBox, heroBox, list, roleModel)

namespace {

const std::string kBuyTitle = "购买炮台";

}  // namespace

HeroView* HeroView::ShowView() { return UIManager::PushView<HeroView>(PkgName::Main, ComName::Hero); }

void HeroView::OnHeroesChange(const reflect::Json* change) {
  if (change == nullptr || !change->is_object()) return;
  auto data = change->find("data");
  if (data == change->end() || !data->is_array()) return;
  // An element that is no object or has no "id" still gets its sound and overlay, with id 0.
  for (const reflect::Json& hero : *data) {
    AudioManager::PlayEffect("SSR", 1);
    NewHeroView::ShowView(hero.is_object() && hero.contains("id") ? reflect::ToInt32(hero["id"]) : 0, false);
  }
}

void HeroView::OnCreate() {
  UIComponent::OnCreate();
  if (list != nullptr) {
    list->SetVirtual();
    list->itemRenderer = [this](int index, const ui::Object::Ptr& item) {
      // A virtual list reuses its cells while scrolling, so the card is filled anew on each call.
      // An id without a turret in the role model leaves the cell as it was.
      auto* card = AddComponent<HeroItem>(dynamic_cast<ui::Component*>(item.get()));
      if (card == nullptr || roleModel == nullptr || index < 0 || index >= static_cast<int>(heroes.size())) return;
      if (const Hero* hero = roleModel->GetHero(heroes[static_cast<size_t>(index)])) card->SetInfo(*hero)->Fresh();
    };
  }
  // Names and values run in parallel. The first pair, with value "0", stands for all kinds; the
  // buy box below leaves it out because a purchase needs one kind.
  std::vector<std::string> names{"全部"}, values{"0"};
  for (const SysBattery& kind : SysBatteryController::GetList()) {
    names.push_back(StringExtension::Color(kind.name, kind.toColor));
    values.push_back(std::to_string(kind.sysId));
  }
  if (heroBox != nullptr) {
    heroBox->SetItems(names);
    heroBox->SetValues(values);
    // Selected before the handler is added, so this does not run OnSort; OnActivate does the first
    // load.
    heroBox->SetSelectedIndex(0);
    heroBox->onChanged.Add([this](ui::ComboBox&) { OnSort(); });
  }
  if (buyHeroBox != nullptr) {
    buyHeroBox->SetItems({names.begin() + 1, names.end()});
    buyHeroBox->SetValues({values.begin() + 1, values.end()});
    buyHeroBox->SetTitle(kBuyTitle);
    buyHeroBox->onChanged.Add([this](ui::ComboBox& box) {
      // Puts the prompt back, so the box does not keep the chosen kind as its title.
      box.SetTitle(kBuyTitle);
      if (auto sysId = ComboValue(&box)) AskBuy(*sysId);
    });
  }
}

void HeroView::OnActivate() {
  UIComponent::OnActivate();
  EventCenter::AddListener(GameEvent::heroesChange, EventCenter::Method(this, &HeroView::OnHeroesChanged));
  // Catches up on changes that came while the listener was removed.
  OnSort();
}

void HeroView::OnDeactivate() {
  UIComponent::OnDeactivate();
  EventCenter::RemoveListener(GameEvent::heroesChange, EventCenter::Method(this, &HeroView::OnHeroesChanged));
}

void HeroView::OnHeroesChanged(const reflect::Json& /*data*/) { OnSort(); }

void HeroView::OnSort() {
  const std::string kind = heroBox != nullptr && !heroBox->value().empty() ? heroBox->value() : "0";
  heroes = roleModel != nullptr ? roleModel->GetHeroIds(kind) : std::vector<int32_t>{};
  if (list != nullptr) list->SetNumItems(static_cast<int>(heroes.size()));
}

void HeroView::AskBuy(int32_t sysId) {
  const SysBattery* kind = SysBatteryController::GetBySysId(sysId);
  if (kind == nullptr || roleModel == nullptr) return;
  const int32_t owned = roleModel->GetHeroNumBySysId(sysId);
  if (owned >= kind->limit) return PopTip("已达购买上限");
  if (roleModel->main().number < kind->number)
    return PopTip("通过第" + std::to_string(kind->number) + "关后可购买");
  // The price depends on how many of the kind are owned: with 2 owned, price[2] is the price of
  // the third. This check keeps that index inside the table.
  if (owned >= static_cast<int32_t>(kind->price.size())) {
    engine::Log::Error("HeroView: turret kind " + std::to_string(sysId) + " has no price for turret " +
                       std::to_string(owned + 1));
    return;
  }
  const int32_t price = kind->price[static_cast<size_t>(owned)];
  ConfirmView::ShowView()
      ->SetTitle("购买" + kind->name)
      ->SetDesc("确定花费" + StringExtension::BlueDia(std::to_string(price) + "钻石") + "购买" + kind->name + "？")
      ->SetConfirmAction([sysId, price, role = roleModel] {
        // The means are checked on confirming, since they may have changed while the dialog was
        // open. The action captures the role model but not the screen, and Buy is static, so
        // neither uses the screen object.
        if (role->IsCost(SysResourceController::GetDiaSysId(), price))
          async::Spawn(Buy(sysId), "HeroView.Buy");
        else
          PopTip("钻石不足");
      });
}

async::Task<void> HeroView::Buy(int32_t sysId) {
  const Result result = co_await RoleController::HeroBuy(sysId);
  if (!result.IsOk()) co_return;
  PopTip("购买成功");
  OnHeroesChange(result.GetChange(GameEvent::heroesChange));
}
