#pragma once
// The anchored popups of "Common": each kind keeps one instance for the process, taken once
// from the component pool as a child of the UI root with its adapters, then shown by the
// toolkit's popup service next to the object that asked for it and hidden on an action or
// an outside touch. Showing attaches the component (OnActivate runs), hiding detaches it
// (OnDeactivate kills the popup's timers).
#include <memory>
#include <string>

#include "platform/ui/root.h"
#include "view/UIComponent.h"

// The one instance of a popup class; empty until first use, and again once its pooled
// component is gone.
template <class T>
class PopupInstance {
 public:
  T* get() const {
    auto held = instance_.lock();
    return held ? static_cast<T*>(held.get()) : nullptr;
  }
  void set(T* popup) { instance_ = popup->weak_from_this(); }
  void reset() { instance_.reset(); }

 private:
  std::weak_ptr<BaseComponent> instance_;
};

namespace popupdetail {
// Shows the view as a popup of the root at the target, hiding it first when it shows.
void Show(UIComponent& popup, ui::Object* target, ui::PopupDirection direction);
// Hides the view when it shows as a popup.
void Hide(UIComponent* popup);
}  // namespace popupdetail

// The instance, taken from the pool of "Common" on first use; nullptr (logged by the pool)
// when the component cannot be made.
template <class TComponent, class T>
T* TakePopup(PopupInstance<T>& classView, const std::string& componentName) {
  if (T* popup = classView.get()) return popup;
  T* popup = UIManager::GetGComponentAndBindComponent<TComponent, T>(&ui::Root::inst(), PkgName::Common,
                                                                   componentName);
  if (popup != nullptr) classView.set(popup);
  return popup;
}

// The instance shown at the target.
template <class TComponent, class T>
T* OpenPopup(PopupInstance<T>& classView, const std::string& componentName, ui::Object* target,
             ui::PopupDirection direction) {
  T* popup = TakePopup<TComponent>(classView, componentName);
  if (popup != nullptr) popupdetail::Show(*popup, target, direction);
  return popup;
}

// The popups' static state back to its first state (tests).
struct AnchoredPopups {
  static void ResetForTests();
};
