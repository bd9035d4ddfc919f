/*
 * Binds a view object to its UI component and runs the open and close cycle of a window. SetView
 * fills the fields by name from three layers, the view, the window button and the button's
 * content, and hooks both ends of the cycle: "showEnd" arms the close button, and its click leads
 * through OnClose and the "hide" transition to Close. Showing, hiding and stacking are left to
 * UIManager, which calls back into CancelHide when it shows a view again.
 */
#include "view/UIComponent.h"

#include "core/AudioManager.h"
#include "core/GameModel.h"
#include "core/ReflectFields.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "view/UIAnimation.h"

// AutoBindGObject finds fields through this list, so a field missing here is not filled by name;
// baseView and HIDE are set by hand in SetView instead.
TORVESSA_FIELDS(UIComponent, _viewGButton, _closeGButton)

namespace {

// A UI callback that reaches the view object only while it lives.
template <class F>
auto WhileAlive(UIComponent* self, F action) {
  // The callbacks are stored in the component tree, so they capture a weak pointer: they neither
  // keep the view object alive nor reach it after its end. The open parameter list lets one
  // wrapper serve hooks, clicks and completions.
  return [weak = self->weak_from_this(), action](auto&&...) {
    if (auto object = weak.lock()) action(static_cast<UIComponent&>(*object));
  };
}

}  // namespace

void UIComponent::SetView(ui::Component* component) {
  view = component;
  reflect::Ref self = reflect::RefOf(this);
  GameModel::AutoBindModel(self);
  UIManager::AutoBindGObject(self, view);
  // Without a window button no click handler is attached and HIDE stays null, so OnClose closes at
  // once.
  if (_viewGButton == nullptr) {
    Batching();
    return;
  }
  UIManager::AutoBindGObject(self, _viewGButton);
  auto icon = _viewGButton->GetChild<ui::Loader>("icon");
  baseView = icon ? icon->component().get() : nullptr;
  UIManager::AutoBindGObject(self, baseView);

  if (auto show = _viewGButton->GetTransition("show"))
    show->SetHook("showEnd", WhileAlive(this, [](UIComponent& v) { v.ShowEnd(); }));
  HIDE = _viewGButton->GetTransition("hide").get();
  if (_closeGButton != nullptr) {
    _closeGButton->SetTouchable(false);
    _closeGButton->onClick.Add(WhileAlive(this, [](UIComponent& v) { v.OnClose(); }));
  }
  Batching();
}

void UIComponent::Batching() {
  if (view != nullptr) view->SetBatching(true);
}

void UIComponent::ShowEnd() {
  if (_closeGButton != nullptr) _closeGButton->SetTouchable(true);
}

void UIComponent::OnClose() {
  PlayClick();
  if (_closeGButton != nullptr) {
    _closeGButton->SetTouchable(false);
    // A call while "hide" is already playing falls through and closes immediately; OnDeactivate
    // then drops the transition's own callback.
    if (HIDE != nullptr && !HIDE->playing()) {
      HIDE->Play(WhileAlive(this, [](UIComponent& v) { v.Close(); }));
      return;
    }
  }
  Close();
}

UIComponent* UIComponent::Show() {
  UIManager::Show(view);
  return this;
}

void UIComponent::Close() {
  Dispose();
  UIManager::HideView(view);
}

void UIComponent::CancelHide() {
  if (HIDE == nullptr || !HIDE->playing()) return;
  HIDE->Stop(false, false);
  if (auto show = _viewGButton->GetTransition("show")) show->Play();
}

void UIComponent::OnActivate() {
  BaseComponent::OnActivate();
  // Needs the window button too: without it no "showEnd" hook exists to make the close button
  // touchable again.
  if (_viewGButton != nullptr && _closeGButton != nullptr) _closeGButton->SetTouchable(false);
}

void UIComponent::OnDeactivate() {
  BaseComponent::OnDeactivate();
  if (HIDE != nullptr && HIDE->playing()) HIDE->Stop(false, false);
}

void UIComponent::PlayClick() { AudioManager::PlayClick(); }

void UIComponent::PlayEffect(const std::string& name, float volume) { AudioManager::PlayEffect(name, volume); }

void UIComponent::PopTip(const std::string& text) { UIManager::PopTip(text); }

ui::Component* UIComponent::GetView(const std::string& componentName) { return UIManager::GetView(componentName); }

UIComponent* UIComponent::PopView(const std::string& tag) { return UIManager::PopView(tag, true); }

void UIComponent::PopAllView(const std::string& tag) { UIManager::PopAllView(tag); }

void UIComponent::CloseView(const std::string& componentName) { UIManager::CloseView(componentName); }

void UIComponent::CloseView(ui::Component* component) { UIManager::CloseView(component); }

void UIComponent::CloseAllView() { UIManager::CloseAllView(""); }

void UIComponent::PutGComponet(ui::Object* component) { UIManager::PutGComponet(component); }

void UIComponent::HideItemTip(ui::Object* component) { UIManager::HideItemTip(component); }

bool UIComponent::IsShowing(const std::string& componentName) { return UIManager::IsShowing(componentName); }

bool UIComponent::IsShowing(const ui::Component* component) { return UIManager::IsShowing(component); }

void UIComponent::Center(ui::Object* target, float scale) { UIManager::Center(target, view, scale, 0); }

void UIComponent::CenterX(ui::Object* target, float off) { UIManager::CenterX(target, view, off); }

void UIComponent::CenterY(ui::Object* target, float off) { UIManager::CenterY(target, view, off); }

engine::Vector2 UIComponent::GetLocalToRoot() const { return UIManager::GetLocalToRoot(view); }

void UIComponent::DoViewScale(bool lockEvent) {
  if (view == nullptr) return;
  if (lockEvent) ui::Root::inst().SetTouchable(false);
  view->SetScale(0, 0);
  std::weak_ptr<ui::Object> target = view->self();
  tween::FromTo<float>(0, 1, 0.5f,
                       [target](float s) {
                         if (auto v = target.lock()) v->SetScale(s, s);
                       })
      .SetEase(tween::Ease::OutBack)
      .OnComplete([lockEvent] {
        // Captures no view, so the UI is unlocked even when the view is disposed before the half
        // second is over.
        if (lockEvent) ui::Root::inst().SetTouchable(true);
      });
}

void UIComponent::OnGetAni(int num, const std::string& name, engine::Color color) {
  if (view == nullptr) return;
  engine::Vector2 p = view->LocalToRoot({0, 0});
  UIAnimation* label = UIAnimation::Get(ComName::Lab_Get);
  if (label == nullptr) return;
  // A view 600 wide with its corner at root x 50 puts the label at 50 + (600 - 200) / 2 = 250.
  label->SetXY({p.x + (view->width() - 200) / 2, p.y})
      ->SetNum("+" + std::to_string(num), color)
      ->SetName(name, color)
      ->PlayAni("t0");
}
