/*
 * Shows the card of one turret as an overlay and, on request, holds timers and tweens still
 * meanwhile. ShowView leaves the id and the stop flag in statics before the view opens, and
 * OnActivate reads them from there. OnDeactivate lifts the freeze only when this showing set it.
 */
#include "screens/NewHeroView.h"

#include <string>

#include "core/ReflectFields.h"
#include "core/TimerManager.h"
#include "data/RoleModel.h"
#include "platform/engine/log.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "screens/HeroItem.h"
#include "view/ComName.h"

TORVESSA_FIELDS(NewHeroView, backBtn, heroCom, roleModel, t0)

namespace {

void SetTimeScales(float scale) {
  TimerManager::timeScale = scale;
  tween::Tweens::SetTimeScale(scale);
}

}  // namespace

NewHeroView* NewHeroView::ShowView(int32_t id, bool stop) {
  newHeroId = id;
  stopAction = stop;
  return UIManager::ShowView<NewHeroView>(PkgName::Main, ComName::NewHero, true, false);
}

void NewHeroView::OnCreate() {
  UIComponent::OnCreate();
  heroItem = AddComponent<HeroItem>(heroCom);
  if (backBtn != nullptr) backBtn->onClick.Add([this](ui::InputEvent&) { Close(); });
}

void NewHeroView::OnActivate() {
  UIComponent::OnActivate();
  if (heroCom != nullptr) heroCom->SetRotation(0);
  const Hero* hero = roleModel != nullptr ? roleModel->GetHero(newHeroId) : nullptr;
  if (hero == nullptr) engine::Log::Warning("NewHeroView: the player owns no turret " + std::to_string(newHeroId));
  // Without the turret the overlay shows no card.
  if (heroCom != nullptr) heroCom->SetVisible(hero != nullptr);
  if (hero != nullptr && heroItem != nullptr) heroItem->SetInfo(*hero)->Fresh();
  if (t0 != nullptr) t0->Play();
  // A later ShowView can overwrite the static flag while this showing is still up, so OnDeactivate
  // goes by this copy and not by stopAction.
  stopped_ = stopAction;
  if (stopped_) SetTimeScales(0);
}

void NewHeroView::OnDeactivate() {
  UIComponent::OnDeactivate();
  if (stopped_) SetTimeScales(1);
  stopped_ = false;
}
