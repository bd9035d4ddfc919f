#include "screens/HeroGemHandleView.h"

#include <utility>

#include "core/ReflectFields.h"
#include "platform/ui/ui.h"
#include "screens/WhileAlive.h"
#include "view/ComName.h"
#include "view/SortingOrder.h"

TORVESSA_FIELDS(HeroGemHandleView, upLevelGemBtn, unloadGemBtn)

void HeroGemHandleView::ShowView(ui::Object* item, std::function<void(int)> cb) {
  callback = std::move(cb);
  auto view = classView.lock();
  if (!view) {
    auto* made = UIManager::GetGComponentAndBindComponent<ui::Component, HeroGemHandleView>(
        &ui::Root::inst(), PkgName::Common, ComName::GemHandle);
    if (made == nullptr) return;
    view = std::static_pointer_cast<HeroGemHandleView>(made->shared_from_this());
    classView = view;
  }
  ui::Root& root = ui::Root::inst();
  if (root.IsPopupShowing(*view->view)) root.HidePopup(view->view);
  root.ShowPopup(view->view->self(), item, ui::PopupDirection::Down);
}

void HeroGemHandleView::ResetForTests() {
  classView.reset();
  callback = nullptr;
}

void HeroGemHandleView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  if (view != nullptr) view->SetSortingOrder(SortingOrder::Popup);
  if (upLevelGemBtn != nullptr)
    upLevelGemBtn->onClick.Add(WhileAlive(this, [this](ui::InputEvent&) { Answer(kUpLevel); }));
  if (unloadGemBtn != nullptr)
    unloadGemBtn->onClick.Add(WhileAlive(this, [this](ui::InputEvent&) { Answer(kUnload); }));
}

void HeroGemHandleView::Answer(int answer) {
  ui::Root::inst().HidePopup(view);
  auto run = std::move(callback);
  callback = nullptr;
  if (run) run(answer);
}
