#pragma once
// The view manager over the UI toolkit: packages loaded while views use them ("Common" stays),
// one view per component name kept for the process's life, view stacks by tag, sorting
// orders, component pools with their controller objects, binding of children to fields by
// name, placement, and the process-wide tip, touch and click hooks.
//
// Every screen is reached through ShowView or PushView. Packages are the text assets
// "<Package>_fui" (see platform/ui/FORMAT.md) and load synchronously.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Reflect.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/ui/component.h"
#include "platform/ui/package.h"
#include "view/ComName.h"
#include "view/SortingOrder.h"
#include "view/UIComponent.h"

// One asset request of a package, handed to the load function.
struct LoadResourceAdapter {
  using LoadFunc = std::function<engine::ObjectPtr(const LoadResourceAdapter&)>;

  std::string url;  // the package's prefix and the item's path
  std::string extension;
  ui::AssetType type = ui::AssetType::Texture;
  ui::DestroyMethod destroyMethod = ui::DestroyMethod::Unload;

  static inline LoadFunc _loadFunc;

  // Registers a package whose assets come from the load function; nullptr when the toolkit
  // refuses the description.
  static std::shared_ptr<ui::Package> AddPackage(std::string_view description, std::string assetNamePrefix,
                                                 LoadFunc loadFunc);
};

class UIManager {
 public:
  static constexpr int designResolutionX = 1080;
  static constexpr int designResolutionY = 2160;

  // Once at start-up: the persistent "UIManager" object, content scaling, the default font,
  // "Common", the touch hook, the version label and the click sound on every button.
  static void Init();
  static void OnPopTip(std::function<void(const std::string&)> callback);
  // Told the screen position of every touch that begins on the UI root.
  static void OnTouch(std::function<void(engine::Vector2)> callback);
  static void PopTip(const std::string& text);

  // Packages: marked in use and (re)loaded; unloaded packages stay registered.
  static void LoadResource(const std::string& packageName, bool resident = false, bool isAsync = false);
  static void UnloadResource(const std::string& packageName);
  static bool IsUsingPackage(const std::string& packageName);
  static bool IsResidentResource(const std::string& packageName);

  // The view of the component name (empty: the package name), made on first use, Reset, and
  // shown when isShow. nullptr when the component cannot be made or the view kept for the
  // name is not a T (logged).
  template <class T>
  static T* ShowView(const std::string& packageName, const std::string& componentName = "", bool isShow = true,
                     bool isAsync = false);
  // As ShowView, then pushed on the stack of the tag (empty: the package name).
  template <class T>
  static T* PushView(const std::string& packageName, const std::string& componentName = "",
                     const std::string& tag = "", bool isShow = true, bool isAsync = false);
  // Closes and removes the top; with show the new top is shown again.
  static UIComponent* PopView(const std::string& tag, bool show = true);
  static void PopAllView(const std::string& tag);
  static UIComponent* GetTopView(const std::string& tag);
  // The stack of the tag, bottom first, or nullptr.
  static const std::vector<UIComponent*>* GetStack(const std::string& tag);

  static void Show(ui::Component* view);
  // Hide without running the view object's Close.
  static void HideView(ui::Component* view);
  static void HideView(const std::string& componentName);
  // Run the view object's Close.
  static void CloseView(const std::string& componentName);
  static void CloseView(ui::Component* view);
  // Closes every showing view but the skipped one, newest first.
  static void CloseAllView(const std::string& skipComponentName = "");
  static ui::Component* GetView(const std::string& componentName);
  static UIComponent* GetViewObject(const std::string& componentName);
  template <class T>
  static T* GetViewClass(const std::string& componentName) {
    return dynamic_cast<T*>(GetViewObject(componentName));
  }
  static bool IsShowing(const std::string& componentName);
  static bool IsShowing(const ui::Component* view);
  static void ResetAllViewMakeFullScreen();
  // Tears everything down: views closed and disposed, pools emptied, packages removed.
  static void Dispose();

  // Pools. A pooled component is named after its pool; its controller object rides in the
  // component's data slot. Taken components are visible (and children of parent when given).
  template <class T>
  static T* GetGComponent(ui::Component* parent, const std::string& packageName, const std::string& componentName,
                          const std::string& poolName = "");
  template <class T1, class T2>
  static T2* GetGComponentAndBindComponent(ui::Component* parent, const std::string& packageName,
                                           const std::string& componentName, const std::string& poolName = "",
                                           bool isAddAdapater = true);
  // The controller object of class T of an existing component, made on first use.
  template <class T>
  static T* AddComponent(ui::Component* component, bool isAddAdapater = true);
  // Gives a pooled component back (a second give-back changes nothing).
  static void PutGComponet(ui::Object* component);
  // Disposes the controller object, then gives its component back.
  static void PutGComponet(UIComponent* controller);
  static void HideItemTip(ui::Object* component);
  static size_t FreeCount(const std::string& poolName);
  static size_t UsingCount(const std::string& poolName);

  // Binds the component's controllers, transitions and direct children to the target's
  // same-named fields (its run-time class first, then its bases). A child that does not fit
  // its field is logged ("转换失败:") and binding goes on.
  template <reflect::ReflectedClass T>
  static void AutoBindGObject(T* target, ui::Component* component) {
    AutoBindGObject(reflect::RefOf(target), component);
  }
  static void AutoBindGObject(reflect::Ref target, ui::Component* component);

  // Placement in root coordinates.
  static void Center(ui::Object* target, ui::Object* source, float scale = 1, float offX = 0);
  static void CenterX(ui::Object* target, ui::Object* source, float off = 0);
  static void CenterY(ui::Object* target, ui::Object* source, float off = 0);
  static engine::Vector2 GetLocalToRoot(const ui::Object* target);
  // In the objects' own coordinates; changeXY moves the target.
  static engine::Vector2 LeftToLeft(const ui::Object* source, ui::Object* target, bool changeXY);
  static engine::Vector2 RightToRight(const ui::Object* source, ui::Object* target, bool changeXY);

  static void ResetForTests();

 private:
  using ViewFactory = std::shared_ptr<UIComponent> (*)();
  using ViewFits = bool (*)(const UIComponent&);
  using ObjectFits = bool (*)(const ui::Object&);

  template <class T>
  static std::shared_ptr<UIComponent> MakeView() {
    return BaseComponent::New<T>();
  }
  template <class T>
  static bool IsView(const UIComponent& view) {
    return dynamic_cast<const T*>(&view) != nullptr;
  }
  template <class T>
  static bool IsObject(const ui::Object& object) {
    return dynamic_cast<const T*>(&object) != nullptr;
  }
  template <class T>
  static T* MakeAndReset(const std::string& packageName, const std::string& componentName);

  static UIComponent* CreateViewClass(const std::string& packageName, const std::string& componentName,
                                      ViewFactory make);
  static void TypeError(const std::string& what, UIComponent* found);
  static void Push(const std::string& tag, UIComponent* view);
  static void Hide(ui::Component* view);
  static void AddOrReloadPackage(const std::string& packageName);
  static engine::ObjectPtr LoadFromResourcesPath(const LoadResourceAdapter& adapter);
  static ui::Object* TakePooled(ui::Component* parent, const std::string& packageName,
                                const std::string& componentName, const std::string& poolName, ObjectFits fits);
  static UIComponent* AttachController(ui::Component& component, ViewFactory make, ViewFits fits,
                                       bool isAddAdapater);
};

template <class T>
T* UIManager::MakeAndReset(const std::string& packageName, const std::string& componentName) {
  static_assert(std::is_base_of_v<UIComponent, T>, "views derive from UIComponent");
  const std::string& name = componentName.empty() ? packageName : componentName;
  UIComponent* made = CreateViewClass(packageName, name, &MakeView<T>);
  T* view = dynamic_cast<T*>(made);
  if (made != nullptr && view == nullptr) TypeError(name, made);
  if (view != nullptr) view->Reset();
  return view;
}

template <class T>
T* UIManager::ShowView(const std::string& packageName, const std::string& componentName, bool isShow,
                       bool /*isAsync*/) {
  T* view = MakeAndReset<T>(packageName, componentName);
  if (view != nullptr && isShow) Show(view->view);
  return view;
}

template <class T>
T* UIManager::PushView(const std::string& packageName, const std::string& componentName, const std::string& tag,
                       bool isShow, bool /*isAsync*/) {
  T* view = MakeAndReset<T>(packageName, componentName);
  if (view == nullptr) return nullptr;
  if (isShow) Show(view->view);
  Push(tag.empty() ? packageName : tag, view);
  return view;
}

template <class T>
T* UIManager::GetGComponent(ui::Component* parent, const std::string& packageName, const std::string& componentName,
                            const std::string& poolName) {
  static_assert(std::is_base_of_v<ui::Object, T>, "pools hold UI objects");
  return static_cast<T*>(TakePooled(parent, packageName, componentName, poolName, &IsObject<T>));
}

template <class T1, class T2>
T2* UIManager::GetGComponentAndBindComponent(ui::Component* parent, const std::string& packageName,
                                             const std::string& componentName, const std::string& poolName,
                                             bool isAddAdapater) {
  static_assert(std::is_base_of_v<ui::Component, T1>, "controllers bind to components");
  static_assert(std::is_base_of_v<UIComponent, T2>, "controllers derive from UIComponent");
  T1* component = GetGComponent<T1>(parent, packageName, componentName, poolName);
  if (component == nullptr) return nullptr;
  return static_cast<T2*>(AttachController(*component, &MakeView<T2>, &IsView<T2>, isAddAdapater));
}

template <class T>
T* UIManager::AddComponent(ui::Component* component, bool isAddAdapater) {
  static_assert(std::is_base_of_v<UIComponent, T>, "controllers derive from UIComponent");
  if (component == nullptr) return nullptr;
  return static_cast<T*>(AttachController(*component, &MakeView<T>, &IsView<T>, isAddAdapater));
}

// UIComponent's forwards.

template <class T>
T* UIComponent::GetViewClass(const std::string& componentName) {
  return UIManager::GetViewClass<T>(componentName);
}

template <class T>
T* UIComponent::ShowView(const std::string& packageName, const std::string& componentName, bool isShow,
                         bool isAsync) {
  return UIManager::ShowView<T>(packageName, componentName, isShow, isAsync);
}

template <class T>
T* UIComponent::PushView(const std::string& packageName, const std::string& componentName, const std::string& tag,
                         bool isShow, bool isAsync) {
  return UIManager::PushView<T>(packageName, componentName, tag, isShow, isAsync);
}

template <class T>
T* UIComponent::AddComponent(ui::Component* component, bool isAddAdapater) {
  T* controller = UIManager::AddComponent<T>(component, isAddAdapater);
  AddChildClass(controller);
  return controller;
}

template <class T>
T* UIComponent::GetGComponent(ui::Component* parent, const std::string& packageName,
                              const std::string& componentName, const std::string& poolName) {
  return UIManager::GetGComponent<T>(parent, packageName, componentName, poolName);
}

template <class T1, class T2>
T2* UIComponent::GetGComponentAndBindComponent(ui::Component* parent, const std::string& packageName,
                                               const std::string& componentName, const std::string& poolName,
                                               bool isAddAdapater) {
  T2* controller =
      UIManager::GetGComponentAndBindComponent<T1, T2>(parent, packageName, componentName, poolName, isAddAdapater);
  AddChildClass(controller);
  return controller;
}

template <class T>
void UIComponent::AutoBindGObject(T* target, ui::Component* component) {
  UIManager::AutoBindGObject(target, component);
}
