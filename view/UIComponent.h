#pragma once
// The base of every view, popup, list cell and battle object drawn by the UI toolkit: a
// plain object bound to one UI component, its `view`.
//
// Declaring a view class
// ----------------------
//     class HeroView : public UIComponent {
//      public:
//       TORVESSA_REFLECT(HeroView, UIComponent)    // nearest reflected base
//       static HeroView* ShowView();               // fixed package and component names
//       void OnCreate() override;                  // button handlers (call the base first)
//       ui::TextField* title = nullptr;            // bound to the child "title"
//       ui::Button* backBtn = nullptr;
//       ui::Controller* viewCtr = nullptr;         // controllers and transitions by name too
//       RoleModel* roleModel = nullptr;            // models are filled by type
//     };
//     // HeroView.cpp, after including "core/ReflectFields.h" and "platform/ui/ui.h":
//     TORVESSA_FIELDS(HeroView, title, backBtn, viewCtr, roleModel)
//     HeroView* HeroView::ShowView() { return UIManager::PushView<HeroView>("Main", "Hero"); }
//
// and add the class to the table of tests/view/ViewBindingAudit_test.cpp, which checks every
// bound field against the package.
//
// Bound fields are raw non-owning pointers: the component tree owns its children, the view
// manager owns the views. One-time work goes in OnCreate, per-show work (subscriptions,
// refreshes) in OnActivate, undoing it in OnDeactivate; parameters pass in static fields set
// by the static ShowView before it calls the manager.
//
// Window pattern: a child button `_viewGButton` whose loader child "icon" holds the window
// content, with transitions "show" (label "showEnd") and "hide", and a button `_closeGButton`
// in the view, the window button or the content. The close button is touchable only from
// "showEnd" on; a click plays "hide" and closes when it completes.
#include <functional>
#include <string>

#include "platform/engine/math.h"
#include "view/BaseComponent.h"

namespace ui {
class Button;
class Component;
class Object;
class Transition;
}  // namespace ui

class UIComponent : public BaseComponent {
 public:
  TORVESSA_REFLECT(UIComponent, BaseComponent)

  // The component this object is bound to (set by SetView).
  ui::Component* view = nullptr;

  // Models by type, children by name, the window pattern, batching.
  virtual void SetView(ui::Component* component);
  // Called on every show and every reuse.
  virtual void Reset() {}
  virtual void Batching();
  // The opening animation reached "showEnd": the close button becomes touchable.
  virtual void ShowEnd();
  // Closes with the window's hide animation when there is one.
  virtual void OnClose();
  virtual UIComponent* Show();
  // Disposes the child controllers, then hides the view.
  virtual void Close();
  // The view is shown again: a hide still playing ends without its close (it belonged to the
  // earlier use) and the window opens again.
  void CancelHide();

  // The close button stays untouchable until this showing reaches "showEnd".
  void OnActivate() override;
  // A hide cut short by another close ends without its close: it belonged to that showing.
  void OnDeactivate() override;

 protected:
  ui::Button* _viewGButton = nullptr;
  ui::Button* _closeGButton = nullptr;
  // The window content: the component in the loader "icon" of the window button.
  ui::Component* baseView = nullptr;
  // The window button's transition "hide".
  ui::Transition* HIDE = nullptr;

  // Forwards to the view manager and the audio manager.
  static void PlayClick();
  static void PlayEffect(const std::string& name, float volume = 1);
  static void PopTip(const std::string& text);
  template <class T>
  static T* GetViewClass(const std::string& componentName);
  static ui::Component* GetView(const std::string& componentName);
  template <class T>
  static T* ShowView(const std::string& packageName, const std::string& componentName = "", bool isShow = true,
                     bool isAsync = false);
  template <class T>
  static T* PushView(const std::string& packageName, const std::string& componentName = "",
                     const std::string& tag = "", bool isShow = true, bool isAsync = false);
  static UIComponent* PopView(const std::string& tag);
  static void PopAllView(const std::string& tag);
  static void CloseView(const std::string& componentName);
  static void CloseView(ui::Component* component);
  static void CloseAllView();
  // Controllers made here are registered as children, so Close disposes them.
  template <class T>
  T* AddComponent(ui::Component* component, bool isAddAdapater = true);
  template <class T>
  static T* GetGComponent(ui::Component* parent, const std::string& packageName, const std::string& componentName,
                          const std::string& poolName = "");
  template <class T1, class T2>
  T2* GetGComponentAndBindComponent(ui::Component* parent, const std::string& packageName,
                                    const std::string& componentName, const std::string& poolName = "",
                                    bool isAddAdapater = true);
  static void PutGComponet(ui::Object* component);
  static void HideItemTip(ui::Object* component);
  static bool IsShowing(const std::string& componentName);
  static bool IsShowing(const ui::Component* component);
  template <class T>
  static void AutoBindGObject(T* target, ui::Component* component);
  // Centres this view on the target.
  void Center(ui::Object* target, float scale = 1);
  void CenterX(ui::Object* target, float off = 0);
  void CenterY(ui::Object* target, float off = 0);
  // The view's centre in root coordinates.
  engine::Vector2 GetLocalToRoot() const;
  // Pops the view in from scale 0; lockEvent keeps the UI untouchable meanwhile.
  void DoViewScale(bool lockEvent);
  // A floating "+num name" label over the top of the view, in the colour.
  void OnGetAni(int num, const std::string& name, engine::Color color);
};

// The templates above need the view manager.
#include "view/UIManager.h"
