/*
 * Shows the two-button popup and passes the answer on to the caller's callback. ShowView stores
 * the callback, a button calls Answer, and Answer hides the popup before running it. The callback
 * is static, so a new showing replaces one that was never answered.
 */
#include "screens/HeroGemHandleView.h"

#include <utility>

#include "core/ReflectFields.h"
#include "platform/ui/ui.h"
#include "view/ComName.h"
#include "view/SortingOrder.h"

TORVESSA_FIELDS(HeroGemHandleView, upLevelGemBtn, unloadGemBtn)

HeroGemHandleView* HeroGemHandleView::ShowView(ui::Object* item, std::function<void(int)> cb) {
  callback = std::move(cb);
  return OpenPopup<ui::Component>(classView, ComName::GemHandle, item, ui::PopupDirection::Down);
}

void HeroGemHandleView::ResetForTests() {
  classView.reset();
  callback = nullptr;
}

void HeroGemHandleView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  if (view != nullptr) view->SetSortingOrder(SortingOrder::Popup);
  // The popup lives as long as its pooled component, and so do its buttons.
  if (upLevelGemBtn != nullptr) upLevelGemBtn->onClick.Add([this](ui::InputEvent&) { Answer(kUpLevel); });
  if (unloadGemBtn != nullptr) unloadGemBtn->onClick.Add([this](ui::InputEvent&) { Answer(kUnload); });
}

void HeroGemHandleView::Answer(int answer) {
  popupdetail::Hide(this);
  // The slot is emptied before the call, so a callback that opens the popup again stores a new one
  // that is not wiped afterwards.
  if (auto run = std::exchange(callback, nullptr)) run(answer);
}
