/*
 * Shows a popup at a battery slot with the card and range of the turret there, and lets the player
 * take it down or change its attack type. ShowView stores slot, field, mode and hero in static
 * members first, because OnActivate and the handlers read them from there. The same popup is used
 * again for other slots while it lives.
 */
#include "battle/FightBatteryInfoView.h"

#include <charconv>

#include "battle/FightSpaceView.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/HeroItem.h"

TORVESSA_FIELDS(FightBatteryInfoView, infoCom, downBtn, attackBox, line, roleModel)

FightBatteryInfoView* FightBatteryInfoView::ShowView(ui::Button* slotButton, FightSpaceView* space, SelectType t,
                                                     int32_t heroId) {
  item = slotButton;
  // Held weakly, so the popup does not keep the field alive; Field() gives nullptr once it is
  // gone.
  spaceView = space != nullptr ? space->weak_from_this() : std::weak_ptr<BaseComponent>();
  type = t;
  id = heroId;
  auto* view = dynamic_cast<FightBatteryInfoView*>(popup.lock().get());
  ui::Root& root = ui::Root::inst();
  if (view == nullptr) {
    view = UIManager::GetGComponentAndBindComponent<ui::Component, FightBatteryInfoView>(
        &root, "Main", ComName::FightBatteryInfo, "", true);
    if (view == nullptr) return nullptr;
    popup = view->weak_from_this();
  } else if (root.IsPopupShowing(*view->view)) {
    // Still open from an earlier call, so it is closed before it is shown at the new slot.
    root.HidePopup(view->view);
  }
  root.ShowPopup(view->view->self(), item, ui::PopupDirection::Auto);
  return view;
}

void FightBatteryInfoView::ResetForTests() {
  item = nullptr;
  spaceView.reset();
  type = SelectType::选择挂机英雄;
  id = 0;
  popup.reset();
}

FightSpaceView* FightBatteryInfoView::Field() const { return dynamic_cast<FightSpaceView*>(spaceView.lock().get()); }

void FightBatteryInfoView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  AutoBindGObject(this, infoCom);
  if (downBtn != nullptr) downBtn->onClick.Add([this](ui::InputEvent&) { TakeOff(); });
  if (attackBox != nullptr) attackBox->onChanged.Add([this](ui::ComboBox&) { ChangeAttackType(); });
}

void FightBatteryInfoView::OnActivate() {
  UIComponent::OnActivate();
  Hero* hero = roleModel != nullptr ? roleModel->GetHero(id) : nullptr;
  if (hero == nullptr) return;
  // The range counts from the slot's edge, so half the slot's width is added, in whole numbers:
  // range 200 and width 101 give 2 * (200 + 50) = 500.
  const int32_t side = 2 * (hero->GetRange() + static_cast<int32_t>(item != nullptr ? item->width() : 0) / 2);
  if (line != nullptr) line->SetSize(static_cast<float>(side), static_cast<float>(side));
  if (attackBox != nullptr)
    attackBox->SetValue(std::to_string(static_cast<int32_t>(hero->GetAttackType(roleModel->GetPlayerId()))));
  FightSpaceView* field = Field();
  // Without a field no battle can be under way, so the button shows.
  if (downBtn != nullptr) downBtn->SetVisible(field == nullptr || !field->start());
  if (auto* card = UIManager::AddComponent<HeroItem>(infoCom)) card->SetInfo(*hero)->Fresh()->HideBtns();
}

void FightBatteryInfoView::TakeOff() {
  // Asked again here, since the button's visibility is from the last OnActivate.
  FightSpaceView* field = Field();
  if (field != nullptr && field->start()) {
    PopTip(StringExtension::Red("战斗已开始，无法下阵"));
  } else if (roleModel != nullptr) {
    roleModel->DonwHero(type, id);
    // In the idle mode `squad` stays null, and the field is not refreshed from here.
    const std::vector<int32_t>* squad = type != SelectType::选择挂机英雄 ? roleModel->GetSquad(type) : nullptr;
    if (field != nullptr && squad != nullptr) field->FreshHeroes(*squad, true, nullptr);
  }
  ui::Root::inst().HidePopup(view);
}

void FightBatteryInfoView::ChangeAttackType() {
  Hero* hero = roleModel != nullptr ? roleModel->GetHero(id) : nullptr;
  if (hero == nullptr || attackBox == nullptr) return;
  const std::string value = attackBox->value();
  int32_t chosen = 0;
  // from_chars stops at the first character that does not fit, so the check of `end` is what
  // refuses "2x"; an empty value comes back as an error.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), chosen);
  if (error != std::errc() || end != value.data() + value.size()) {
    engine::Log::Error("FightBatteryInfoView: the attack type \"" + value + "\" is not a number");
    return;
  }
  hero->SetAttackType(roleModel->GetPlayerId(), static_cast<AttackType>(chosen));
}
