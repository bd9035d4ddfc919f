/*
 * Keeps the packages, views, view stacks and pooled components of the UI in one process-wide
 * State. CreateViewClass loads a package, creates the component and its view object and caches
 * both by component name; Show lists and displays the component, and Hide takes it off and unloads
 * its package once nothing counted by IsUsingPackage needs it. Pooled components travel
 * separately, from TakePooled to PutGComponet and back. Closing runs view code that can call in
 * here again, so the lists are updated before such calls and looked up afresh after them. Init
 * sets up the hooks, and Dispose tears all of it down.
 */
#include "view/UIManager.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/App.h"
#include "core/AudioManager.h"
#include "core/Loader.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"
#include "view/LoadingView.h"
#include "view/TipView.h"
#include "view/UIAnimation.h"
#include "view/UIHolder.h"
#include "view/UpdateAppView.h"

namespace {

using ObjectPtr = std::shared_ptr<ui::Object>;

// The component name is the one key of _viewDic, _viewClassDic and _pkgGComRelationDic, so it has
// to be unique across packages. For a component in use, the slot's index is its position in the
// _usingPool list of its pool, and whoever moves an entry must update it. The stacks hold raw
// pointers and keep no view alive.
struct State {
  std::map<std::string, std::shared_ptr<ui::Package>, std::less<>> _pkgDic;  // empty entry: not registered
  std::map<std::string, std::shared_ptr<ui::Component>, std::less<>> _viewDic;
  std::map<std::string, std::shared_ptr<UIComponent>, std::less<>> _viewClassDic;
  std::map<std::string, std::string, std::less<>> _pkgGComRelationDic;
  std::vector<std::shared_ptr<ui::Component>> _showingViews;  // oldest first
  std::vector<std::string> _usingPkg;
  std::vector<std::string> _residentResource;
  std::map<std::string, std::deque<ObjectPtr>, std::less<>> _cachePool;  // oldest freed first
  std::map<std::string, std::vector<ObjectPtr>, std::less<>> _usingPool;  // in no particular order
  // Every pooled component: in use (with its place in _usingPool) or free.
  struct Slot {
    bool inUse = false;
    size_t index = 0;
  };
  std::unordered_map<const ui::Object*, Slot> pooled;
  std::map<std::string, std::vector<UIComponent*>, std::less<>> _viewPop;  // bottom first
  std::function<void(const std::string&)> tipCallback;
  std::function<void(engine::Vector2)> touchCallback;
  std::weak_ptr<engine::SceneObject> root;  // "UIManager", the home of detached views
  int touchListener = 0;
  int clickListener = 0;
  bool inited = false;
};

// Never destroyed: views must not be torn down after the managers they call at exit.
State& S() {
  static auto* s = new State();
  return *s;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Components whose view class is fixed, whoever shows them first.
std::shared_ptr<UIComponent> FixedViewClass(const std::string& componentName) {
  if (componentName == ComName::Loading) return BaseComponent::New<LoadingView>();
  return nullptr;
}

const std::string* PackageOf(const std::string& componentName) {
  auto it = S()._pkgGComRelationDic.find(componentName);
  return it == S()._pkgGComRelationDic.end() ? nullptr : &it->second;
}

}  // namespace

// ---- LoadResourceAdapter ----

std::shared_ptr<ui::Package> LoadResourceAdapter::AddPackage(std::string_view description,
                                                             std::string assetNamePrefix, LoadFunc loadFunc) {
  // One loader is shared by all packages: each call replaces it, and the callback below reads it
  // at load time, so packages added earlier use the newest one too.
  _loadFunc = std::move(loadFunc);
  return ui::Package::AddPackage(description, std::move(assetNamePrefix),
                                 [](const std::string& path, const std::string& extension, ui::AssetType type,
                                    ui::DestroyMethod& destroy) -> engine::ObjectPtr {
                                   destroy = ui::DestroyMethod::Unload;
                                   LoadResourceAdapter adapter{path, extension, type, destroy};
                                   return _loadFunc ? _loadFunc(adapter) : nullptr;
                                 });
}

// ---- start-up and hooks ----

void UIManager::Init() {
  State& s = S();
  // Runs once per State; Dispose installs a fresh one, after which Init works again.
  if (s.inited) return;
  s.inited = true;

  engine::SceneObject* root = engine::SceneObject::Create("UIManager");
  root->DontDestroyOnLoad();
  root->SetAsFirstSibling();
  s.root = root->weak();
  ui::SetParking(root);

  ui::Root& uiRoot = ui::Root::inst();
  uiRoot.SetContentScaleFactor(designResolutionX, designResolutionY, ui::ScreenMatchMode::MatchWidthOrHeight);
  ui::SetDefaultFont("文道潮黑体");

  LoadResource(PkgName::Common, true, false);

  // The callback is looked up at each touch, so OnTouch may be called before or after Init and may
  // replace it at any time.
  s.touchListener = uiRoot.onTouchBegin.Add([](ui::InputEvent& event) {
    if (S().touchCallback) S().touchCallback(event.screenPosition);
  });

  if (auto* version = GetGComponent<ui::Component>(&uiRoot, PkgName::Common, "Version")) {
    version->SetSortingOrder(SortingOrder::Max);
    version->MakeFullScreen();
    if (auto text = version->GetChild("versionText")) text->SetText("ver:" + App::bundleVersion());
  }

  s.clickListener = ui::Button::clickHook().Add([](ui::Button&) { AudioManager::PlayClick(); });
}

void UIManager::OnPopTip(std::function<void(const std::string&)> callback) { S().tipCallback = std::move(callback); }

void UIManager::OnTouch(std::function<void(engine::Vector2)> callback) { S().touchCallback = std::move(callback); }

void UIManager::PopTip(const std::string& text) {
  // Called through a copy, so the callback may replace itself through OnPopTip while it runs.
  if (auto callback = S().tipCallback) callback(text);
}

// ---- packages ----

void UIManager::LoadResource(const std::string& packageName, bool resident, bool /*isAsync*/) {
  State& s = S();
  if (Contains(s._usingPkg, packageName)) {
    // A registration that failed is tried again on the next use.
    auto it = s._pkgDic.find(packageName);
    if (it == s._pkgDic.end() || !it->second) AddOrReloadPackage(packageName);
    return;
  }
  s._usingPkg.push_back(packageName);
  AddOrReloadPackage(packageName);
  if (resident && !Contains(s._residentResource, packageName)) s._residentResource.push_back(packageName);
}

void UIManager::AddOrReloadPackage(const std::string& packageName) {
  State& s = S();
  auto it = s._pkgDic.find(packageName);
  if (it != s._pkgDic.end() && it->second) {
    it->second->ReloadAssets();
    return;
  }
  // The empty entry marks a registration that has not succeeded. If both the description asset and
  // the lookup by name fail, it stays empty and LoadResource tries again.
  s._pkgDic[packageName] = nullptr;
  std::shared_ptr<ui::Package> package;
  if (auto description = Loader::LoadAsset<engine::TextAsset>(packageName + "_fui"))
    package = LoadResourceAdapter::AddPackage(description->text(), "UI/" + packageName, &LoadFromResourcesPath);
  if (!package) package = ui::Package::GetByName(packageName);
  if (!package)
    engine::Log::Error(packageName + "包未创建，原因是可能已经通过其他方式创建了$" + packageName + "包但是未被UIManager引用到");
  s._pkgDic[packageName] = package;
}

engine::ObjectPtr UIManager::LoadFromResourcesPath(const LoadResourceAdapter& adapter) {
  switch (adapter.type) {
    case ui::AssetType::Texture:
      // A separate alpha texture exists only when the index lists it.
      if (adapter.url.ends_with("!a") && !Loader::HasResourceByUrl(adapter.url)) return nullptr;
      return Loader::LoadAssetByUrl<engine::Texture>(adapter.url);
    case ui::AssetType::Sound:
      return Loader::LoadAssetByUrl<engine::AudioClip>(adapter.url);
    case ui::AssetType::Text:
      return Loader::LoadAssetByUrl<engine::TextAsset>(adapter.url);
  }
  return nullptr;
}

void UIManager::UnloadResource(const std::string& packageName) {
  State& s = S();
  auto used = std::find(s._usingPkg.begin(), s._usingPkg.end(), packageName);
  if (used == s._usingPkg.end()) return;
  // Only the in-use mark and the assets go. The entry in _pkgDic stays, so the next LoadResource
  // reloads the assets instead of registering the package again.
  s._usingPkg.erase(used);
  auto it = s._pkgDic.find(packageName);
  if (it != s._pkgDic.end() && it->second) it->second->UnloadAssets();
}

bool UIManager::IsResidentResource(const std::string& packageName) {
  return Contains(S()._residentResource, packageName);
}

// A package is in use while it is resident, or one of its views is showing or sits in a stack,
// even hidden there. With A and B from one package stacked as [A, B], closing A leaves the package
// loaded for the later return to it.
bool UIManager::IsUsingPackage(const std::string& packageName) {
  if (IsResidentResource(packageName)) return true;
  auto uses = [&](const std::string& componentName) {
    const std::string* package = PackageOf(componentName);
    return package != nullptr && *package == packageName;
  };
  for (auto& view : S()._showingViews)
    if (uses(view->name())) return true;
  for (auto& [tag, stack] : S()._viewPop)
    for (UIComponent* view : stack)
      if (view->view != nullptr && uses(view->view->name())) return true;
  return false;
}

// ---- views ----

UIComponent* UIManager::CreateViewClass(const std::string& packageName, const std::string& componentName,
                                        ViewFactory make) {
  State& s = S();
  // Done for cached views as well, because Hide may have unloaded the package since the last
  // showing.
  LoadResource(packageName, false, false);
  if (!s._viewDic.contains(componentName)) {
    auto component = std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject(packageName, componentName));
    if (!component) {
      engine::Log::Error("UIManager: no view " + componentName + " in the package " + packageName);
      // The load above marked the package as in use; without this a failed creation would leave
      // its assets loaded with no view to release them.
      if (!IsUsingPackage(packageName)) UnloadResource(packageName);
      return nullptr;
    }
    component->SetName(componentName);
    // Entered before SetView, so code run during the binding finds the component by name and does
    // not create a second one. The view object is entered only after the binding, so GetViewObject
    // returns null until then.
    s._viewDic[componentName] = component;
    std::shared_ptr<UIComponent> view = FixedViewClass(componentName);
    if (!view) view = make();
    view->SetView(component.get());
    view->AddAdapater(component->sceneObject(), false);
    SortingOrder::SetSortingOrder(*component, packageName);
    s._viewClassDic.try_emplace(componentName, view);
    s._pkgGComRelationDic.try_emplace(componentName, packageName);
  }
  auto it = s._viewClassDic.find(componentName);
  return it == s._viewClassDic.end() ? nullptr : it->second.get();
}

void UIManager::TypeError(const std::string& what, UIComponent* found) {
  auto self = found->ReflectSelf();
  engine::Log::Error("UIManager: " + what + " is kept as a " + std::string(self.cls->name) +
                     ", not the class asked for");
}

// Closes the covered view but leaves it in the stack, so that PopView can bring it back and its
// package stays loaded. From [A], pushing B closes A and gives [A, B]; pushing B again changes
// nothing; pushing A then closes B and gives [A, B, A]. Showing the new top is not done here.
void UIManager::Push(const std::string& tag, UIComponent* view) {
  auto& stack = S()._viewPop[tag];
  if (!stack.empty()) {
    if (stack.back() == view) return;  // already on top: shown again, listed once
    stack.back()->Close();
  }
  stack.push_back(view);
}

UIComponent* UIManager::PopView(const std::string& tag, bool show) {
  auto it = S()._viewPop.find(tag);
  if (it == S()._viewPop.end() || it->second.empty()) return nullptr;
  UIComponent* removed = it->second.back();
  // Taken out before the close, so that Hide no longer counts this view and can unload its
  // package.
  it->second.pop_back();
  removed->Close();
  // The close may have changed the stacks: look the tag up again.
  const auto* stack = GetStack(tag);
  if (show && stack != nullptr && !stack->empty()) {
    UIComponent* top = stack->back();
    // Usually returns early, since a stacked view keeps its package in use; a package unloaded
    // directly is loaded again before its view appears.
    if (const std::string* package = top->view ? PackageOf(top->view->name()) : nullptr)
      LoadResource(*package, false, false);
    Show(top->view);
  }
  return removed;
}

void UIManager::PopAllView(const std::string& tag) {
  auto it = S()._viewPop.find(tag);
  if (it == S()._viewPop.end()) return;
  // Emptied before the closes, so that the last close unloads the stack's package.
  std::vector<UIComponent*> views = std::move(it->second);
  it->second.clear();
  // Walks the moved-out list, so a Close that pushes onto the same tag cannot disturb the loop.
  for (UIComponent* view : views) view->Close();
}

UIComponent* UIManager::GetTopView(const std::string& tag) {
  const auto* stack = GetStack(tag);
  return stack == nullptr || stack->empty() ? nullptr : stack->back();
}

const std::vector<UIComponent*>* UIManager::GetStack(const std::string& tag) {
  auto it = S()._viewPop.find(tag);
  return it == S()._viewPop.end() ? nullptr : &it->second;
}

void UIManager::Show(ui::Component* view) {
  if (view == nullptr || view->disposed()) return;
  auto& showing = S()._showingViews;
  auto ptr = std::static_pointer_cast<ui::Component>(view->self());
  if (std::find(showing.begin(), showing.end(), ptr) == showing.end()) showing.push_back(ptr);
  ui::Root::inst().AddChild(ptr);
  view->MakeFullScreen();
  view->Center();
  view->SetVisible(true);
  // Names are not proof of identity: a pooled component may share one with a view. Only the object
  // bound to this very component has its hide cancelled.
  if (UIComponent* object = GetViewObject(view->name()); object != nullptr && object->view == view)
    object->CancelHide();
}

void UIManager::Hide(ui::Component* view) {
  if (view == nullptr) return;
  auto& showing = S()._showingViews;
  // Has to come before the package check at the end, which would otherwise count this view as
  // showing and never unload. A cached component survives the erase because _viewDic owns it too.
  std::erase_if(showing, [view](const auto& v) { return v.get() == view; });
  view->SetVisible(false);
  view->RemoveFromParent();
  const std::string* package = PackageOf(view->name());
  if (package != nullptr && !IsUsingPackage(*package)) UnloadResource(*package);
}

void UIManager::HideView(ui::Component* view) { Hide(view); }

void UIManager::HideView(const std::string& componentName) { Hide(GetView(componentName)); }

// Goes through the view object's Close, so overrides run and child controllers are disposed;
// HideView only takes the component off the screen. A component without a view object is left as
// it is.
void UIManager::CloseView(const std::string& componentName) {
  if (UIComponent* view = GetViewObject(componentName)) view->Close();
}

void UIManager::CloseView(ui::Component* view) {
  if (view != nullptr) CloseView(view->name());
}

void UIManager::CloseAllView(const std::string& skipComponentName) {
  ui::Component* skip = skipComponentName.empty() ? nullptr : GetView(skipComponentName);
  auto& showing = S()._showingViews;
  // Newest first, by index, because each Close shrinks the list. With four views, if closing index
  // 3 also removes index 2, the size drops to 2, index 2 is skipped and the loop goes on at 1.
  for (size_t i = showing.size(); i-- > 0;) {
    if (i >= showing.size()) continue;  // an earlier close closed more than one view
    // This copy keeps the component alive while its own close removes it from the list.
    std::shared_ptr<ui::Component> view = showing[i];
    if (view.get() != skip) CloseView(view.get());
  }
}

ui::Component* UIManager::GetView(const std::string& componentName) {
  auto it = S()._viewDic.find(componentName);
  return it == S()._viewDic.end() ? nullptr : it->second.get();
}

UIComponent* UIManager::GetViewObject(const std::string& componentName) {
  auto it = S()._viewClassDic.find(componentName);
  return it == S()._viewClassDic.end() ? nullptr : it->second.get();
}

bool UIManager::IsShowing(const std::string& componentName) { return IsShowing(GetView(componentName)); }

bool UIManager::IsShowing(const ui::Component* view) {
  if (view == nullptr) return false;
  auto& showing = S()._showingViews;
  return std::any_of(showing.begin(), showing.end(), [view](const auto& v) { return v.get() == view; });
}

void UIManager::ResetAllViewMakeFullScreen() {
  // Views that are neither showing nor on top of a stack are left out; Show sizes them when they
  // come back.
  for (auto& view : S()._showingViews) view->MakeFullScreen();
  for (auto& [tag, stack] : S()._viewPop)
    if (!stack.empty() && stack.back()->view) stack.back()->view->MakeFullScreen();
}

void UIManager::Dispose() {
  UIAnimation::KillAll();
  UIHolder::Dispose();
  State& s = S();
  ui::Root& root = ui::Root::inst();
  // The root and the click hook outlive this State, so handlers left on them would run twice per
  // event after the next Init.
  root.onTouchBegin.Remove(s.touchListener);
  ui::Button::clickHook().Remove(s.clickListener);
  // Must run while the dictionaries and packages are intact, since each Close comes back through
  // Hide and looks up its package.
  CloseAllView();
  root.RemoveChildren();
  for (auto& [name, pool] : s._cachePool)
    for (auto& c : pool) c->Dispose();
  for (auto& [name, pool] : s._usingPool)
    for (auto& c : pool) c->Dispose();
  for (auto& [name, view] : s._viewDic) view->Dispose();
  TipView::tips.clear();  // their labels, and with them the tips, are gone
  ui::Package::RemoveAllPackages();
  if (auto home = s.root.lock()) home->Destroy();
  auto tip = std::move(s.tipCallback);
  auto touch = std::move(s.touchCallback);
  // Drops the view objects and clears inited. The two callbacks are carried over because they are
  // set from outside and Init does not set them again.
  s = State{};
  s.tipCallback = std::move(tip);
  s.touchCallback = std::move(touch);
}

// ---- pools ----

ui::Object* UIManager::TakePooled(ui::Component* parent, const std::string& packageName,
                                  const std::string& componentName, const std::string& poolName, ObjectFits fits) {
  State& s = S();
  const std::string& name = poolName.empty() ? componentName : poolName;
  auto& free = s._cachePool[name];
  auto& used = s._usingPool[name];
  ObjectPtr object;
  if (free.empty()) {
    object = ui::Package::CreateObject(packageName, componentName);
    if (!object) return nullptr;  // logged by the toolkit
    // The object carries the pool's name, not the component's, and must keep it while in use:
    // PutGComponet finds the pool by it.
    object->SetName(name);
    if (!fits(*object)) {
      engine::Log::Error("UIManager: the pooled " + componentName + " is not of the type asked for");
      object->SetVisible(false);
      // The object itself is sound, only the requested type differs, so it is kept hidden as a
      // free entry for a caller asking for the right type.
      free.push_back(object);
      s.pooled[object.get()] = {};
      return nullptr;
    }
  } else {
    // Tested before it is taken out, so a mismatch leaves the pool unchanged.
    if (!fits(*free.front())) {
      engine::Log::Error("UIManager: the pool " + name + " holds another type than the one asked for");
      return nullptr;
    }
    object = free.front();
    free.pop_front();
  }
  object->SetVisible(true);
  // The size before the push is the place the object gets: with three in use it is index 3.
  s.pooled[object.get()] = {.inUse = true, .index = used.size()};
  used.push_back(object);
  if (parent != nullptr) parent->AddChild(object);
  return object.get();
}

UIComponent* UIManager::AttachController(ui::Component& component, ViewFactory make, ViewFits fits,
                                         bool isAddAdapater) {
  // A pooled component keeps its controller across uses. On reuse a fitting one is only Reset,
  // with no second SetView or AddAdapater; any other content of data is left untouched and yields
  // null.
  if (component.data.has_value()) {
    auto* held = std::any_cast<std::shared_ptr<UIComponent>>(&component.data);
    if (held != nullptr && *held && fits(**held)) {
      (*held)->Reset();
      return held->get();
    }
    engine::Log::Error("UIManager: " + component.name() + " already carries an object of another class");
    return nullptr;
  }
  std::shared_ptr<UIComponent> controller = make();
  controller->SetView(&component);
  // Reset follows SetView, so it can rely on the bound fields from the first use on.
  controller->Reset();
  if (isAddAdapater) controller->AddAdapater(component.sceneObject(), true);
  // The component now owns its controller, which points back only through the raw `view`, so the
  // two form no ownership cycle.
  component.data = controller;
  return controller.get();
}

void UIManager::PutGComponet(ui::Object* component) {
  if (component == nullptr) return;
  State& s = S();
  const std::string& name = component->name();
  auto slot = s.pooled.find(component);
  auto used = s._usingPool.find(name);
  // An object unknown to the pools is logged, while one already free is ignored, so giving back
  // twice does no harm.
  if (slot == s.pooled.end() || used == s._usingPool.end() || !slot->second.inUse) {
    if (slot == s.pooled.end()) engine::Log::Error("UIManager.PutGComponet: " + name + " was not taken from a pool");
    return;  // already given back
  }
  // Out of the in-use list first (the last one takes its place), so that a give-back from
  // the deactivation below finds it free.
  ObjectPtr keep = component->self();
  std::vector<ObjectPtr>& list = used->second;
  const size_t at = slot->second.index;
  slot->second = {};
  // Removal in constant time, at the price of the order. Giving back b from [a, b, c, d] has at =
  // 1: d moves to index 1, its slot is set to 1, and the pop leaves [a, d, c]. The last entry is
  // just popped.
  if (at + 1 != list.size()) {
    list[at] = std::move(list.back());
    s.pooled[list[at].get()].index = at;
  }
  list.pop_back();
  component->SetVisible(false);
  // Becomes available only after the deactivation above, so code run there cannot be handed this
  // same object by TakePooled.
  s._cachePool[name].push_back(keep);
  component->RemoveFromParent();
}

void UIManager::PutGComponet(UIComponent* controller) {
  if (controller == nullptr) return;
  // The controller stays in the component's data, where AttachController finds it on the next use.
  controller->Dispose();
  PutGComponet(controller->view);
}

void UIManager::HideItemTip(ui::Object* component) {
  if (component == nullptr) return;
  ui::Root::inst().HidePopup(component);
  PutGComponet(component);
}

size_t UIManager::FreeCount(const std::string& poolName) {
  auto it = S()._cachePool.find(poolName);
  return it == S()._cachePool.end() ? 0 : it->second.size();
}

size_t UIManager::UsingCount(const std::string& poolName) {
  auto it = S()._usingPool.find(poolName);
  return it == S()._usingPool.end() ? 0 : it->second.size();
}

// ---- binding by name ----

void UIManager::AutoBindGObject(reflect::Ref target, ui::Component* component) {
  if (!target || component == nullptr) return;
  // Controllers and transitions need a field that is exactly a pointer to their type; a missing or
  // different field is passed over without a message.
  auto storeExact = [&](const std::string& name, auto* value) {
    using V = std::remove_pointer_t<decltype(value)>;
    reflect::FieldRef field = reflect::FindField(target, name);
    if (field && field.type().kind == reflect::Kind::Pointer && field.type().PointsTo<V>())
      *static_cast<V**>(field.address) = value;
  };
  for (auto& controller : component->controllers()) storeExact(controller->name(), controller.get());
  for (auto& transition : component->transitions()) storeExact(transition->name(), transition.get());
  // Only direct children are bound, which is why SetView calls this once per layer. A child
  // without a field of its name is normal; one whose field has an unsuitable type is logged, and
  // the loop goes on.
  for (auto& child : component->children()) {
    reflect::FieldRef field = reflect::FindField(target, child->name());
    if (!field || field.type().Store<ui::Object>(field.address, child.get())) continue;
    engine::Log::Error("转换失败:" + child->name());
    engine::Log::Error(std::string("the ") + ui::KindName(child->kind()) + " child of " + component->name() +
                       " does not fit the field's type");
  }
}

// ---- placement ----

namespace {

// A point of the root in the parent coordinates of an object.
engine::Vector2 InParentOf(const ui::Object& object, engine::Vector2 rootPoint) {
  return object.parent() != nullptr ? object.parent()->RootToLocal(rootPoint) : rootPoint;
}

// The object's top-left corner in its parent's coordinates.
engine::Vector2 TopLeft(const ui::Object& object) {
  engine::Vector2 p = object.xy();
  // With the pivot as anchor, xy is the pivot point: at x 300, width 100 and pivot 0.5, the left
  // edge is at 250.
  if (object.pivotAsAnchor()) p -= engine::Vector2{object.pivot().x * object.width(), object.pivot().y * object.height()};
  return p;
}

void PlaceTopLeft(ui::Object& object, engine::Vector2 rootPoint, bool keepX, bool keepY) {
  engine::Vector2 own = TopLeft(object);
  engine::Vector2 p = InParentOf(object, rootPoint);
  // The final true makes SetXY take the point as the top-left corner, matching TopLeft, so a kept
  // coordinate does not shift an object anchored at its pivot.
  object.SetXY(keepX ? own.x : p.x, keepY ? own.y : p.y, true);
}

}  // namespace

// Moves source, not target. The scale is that of the target, grown from its top-left corner: at
// root x 100 with width 200 and scale 1.5 it spans 100 to 400, and a source 100 wide gets 100 + 50
// + 50 = 200, so both centres are at 250.
void UIManager::Center(ui::Object* target, ui::Object* source, float scale, float offX) {
  if (target == nullptr || source == nullptr) return;
  engine::Vector2 p = target->LocalToRoot();
  float x = p.x + std::trunc((target->width() - source->width()) / 2);
  float y = p.y + std::trunc((target->height() - source->height()) / 2);
  if (scale != 1) {
    x += target->width() * (scale - 1) / 2;
    y += target->height() * (scale - 1) / 2;
  }
  PlaceTopLeft(*source, {x + offX, y}, false, false);
}

void UIManager::CenterX(ui::Object* target, ui::Object* source, float off) {
  if (target == nullptr || source == nullptr) return;
  engine::Vector2 p = target->LocalToRoot();
  // Here the root position is truncated along with the half difference, and off is added
  // afterwards, so a fractional off survives. 10.4 + (101 - 50) / 2 = 35.9 becomes 35.
  float x = std::trunc(p.x + (target->width() - source->width()) / 2) + off;
  PlaceTopLeft(*source, {x, p.y}, false, true);
}

void UIManager::CenterY(ui::Object* target, ui::Object* source, float off) {
  if (target == nullptr || source == nullptr) return;
  engine::Vector2 p = target->LocalToRoot();
  // The same rule as in CenterX for the other axis, with x kept.
  float y = std::trunc(p.y + (target->height() - source->height()) / 2) + off;
  PlaceTopLeft(*source, {p.x, y}, true, false);
}

engine::Vector2 UIManager::GetLocalToRoot(const ui::Object* target) {
  if (target == nullptr) return {};
  return target->LocalToRoot() + engine::Vector2{target->width() / 2, target->height() / 2};
}

engine::Vector2 UIManager::LeftToLeft(const ui::Object* source, ui::Object* target, bool changeXY) {
  if (source == nullptr || target == nullptr) return {};
  // Lines up the right edges: a source at x 100 with width 300 and a target 80 wide give 320, both
  // ending at 400. The coordinates are used unconverted, so both objects need the same parent.
  engine::Vector2 p{source->x() + source->width() - target->width(), target->y()};
  if (changeXY) target->SetXY(p);
  return p;
}

engine::Vector2 UIManager::RightToRight(const ui::Object* source, ui::Object* target, bool changeXY) {
  if (source == nullptr || target == nullptr) return {};
  // Gives the target the source's x and keeps its y; with changeXY false the point is only
  // computed.
  engine::Vector2 p{source->x(), target->y()};
  if (changeXY) target->SetXY(p);
  return p;
}

// ---- tests ----

void UIManager::ResetForTests() {
  // Replaces the State without disposing components or removing listeners. The statics below live
  // in other classes, so each has to be reset by name.
  S() = State{};
  TipView::tips.clear();
  TipView::alignment = ui::Align::Center;
  UpdateAppView::openUrl.clear();
  UpdateAppView::newVerison.clear();
  LoadResourceAdapter::_loadFunc = nullptr;
}
