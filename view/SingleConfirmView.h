#pragma once
// The one-button confirm popup of "Common": the popup is itself the button, its title the
// message; a press hides it 0.09 s later and runs the stored callback once.
#include <functional>
#include <string>

#include "platform/ui/root.h"
#include "view/PopupView.h"

namespace ui {
class Controller;
}

class SingleConfirmView : public UIComponent {
 public:
  TORVESSA_REFLECT(SingleConfirmView, UIComponent)

  static inline PopupInstance<SingleConfirmView> classView;
  static inline std::function<void()> callback;

  // Below the target: left edges aligned when isRight, else right edges; 20 px lower.
  static SingleConfirmView* ShowView(ui::Object* target, const std::string& desc, std::function<void()> callback,
                                     bool isRight);
  // Centred on the target.
  static SingleConfirmView* ShowViewCenter(ui::Object* target, const std::string& desc,
                                           std::function<void()> callback, ui::PopupDirection direction);
  // Centred on the target, on the warning page.
  static SingleConfirmView* ShowWarn(ui::Object* target, const std::string& desc, std::function<void()> callback,
                                     ui::PopupDirection direction);

  void SetDesc(const std::string& text);
  void SetCtr(int page);

  void SetView(ui::Component* component) override;

  // Page 0 normal, page 1 warning.
  ui::Controller* viewCtr = nullptr;

 private:
  static SingleConfirmView* Open(ui::Object* target, std::function<void()> cb, ui::PopupDirection direction);
};
