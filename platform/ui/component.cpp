#include "platform/ui/component.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/controller.h"
#include "platform/ui/transition.h"

namespace ui {

namespace {

// Starts a component's auto-play transitions when it comes on stage and stops them when it
// leaves.
class AutoPlayBehaviour : public engine::Behaviour {
 public:
  explicit AutoPlayBehaviour(std::weak_ptr<Component> owner) : owner_(std::move(owner)) {}
  void OnActivate() override {
    auto c = owner_.lock();
    if (!c) return;
    for (auto& t : c->transitions())
      if (t->autoPlay()) t->Play({}, t->autoPlayTimes(), t->autoPlayDelay());
  }
  void OnDeactivate() override {
    auto c = owner_.lock();
    if (!c) return;
    for (auto& t : c->transitions())
      if (t->autoPlay() && t->playing()) t->Stop(false, false);
  }

 private:
  std::weak_ptr<Component> owner_;
};

}  // namespace

Component::Component(Kind kind) : Object(kind) {}

Component::~Component() {
  // Scene callbacks see the tree whole; then children and parts forget this component.
  DestroySceneObject();
  for (auto& c : children_.items()) c->parent_ = nullptr;
  for (auto& c : controllers_) c->parent_ = nullptr;
  for (auto& t : transitions_) {
    t->playing_ = false;
    t->owner_ = nullptr;
  }
}

Object::Ptr Component::GetChildAt(size_t index) const {
  return index < children_.size() ? children_.items()[index] : nullptr;
}

Object::Ptr Component::GetChild(std::string_view name) const {
  for (auto& c : children())
    if (c->name() == name) return c;
  return nullptr;
}

Object::Ptr Component::GetChildByPath(std::string_view path) const {
  const Component* cur = this;
  Ptr found;
  while (cur) {
    size_t dot = path.find('.');
    found = cur->GetChild(path.substr(0, dot));
    if (!found || dot == std::string_view::npos) return found;
    path = path.substr(dot + 1);
    cur = dynamic_cast<const Component*>(found.get());
  }
  return nullptr;
}

int Component::GetChildIndex(const Object& child) const {
  const size_t at = children_.IndexOf(child);
  return at == children_.npos ? -1 : static_cast<int>(at);
}

size_t Component::InsertPosition(int order, int wanted) const {
  // Above everything, the common case, without closing the list's holes.
  const Object* last = children_.back();
  if (wanted >= 0 && static_cast<size_t>(wanted) >= children_.size() && (last == nullptr || last->sortingOrder() <= order))
    return children_.size();
  const auto& kids = children_.items();
  auto lo = std::lower_bound(kids.begin(), kids.end(), order, [](const Ptr& c, int o) { return c->sortingOrder() < o; });
  auto hi = std::upper_bound(kids.begin(), kids.end(), order, [](int o, const Ptr& c) { return o < c->sortingOrder(); });
  size_t a = static_cast<size_t>(lo - kids.begin());
  size_t b = static_cast<size_t>(hi - kids.begin());
  size_t w = wanted < 0 ? 0 : static_cast<size_t>(wanted);
  return std::clamp(w, a, b);
}

void Component::SetChildIndex(const Object& child, int index) {
  const size_t at = children_.Find(child);
  if (at == children_.npos) return;
  Ptr c = children_.Take(at);
  children_.Insert(InsertPosition(c->sortingOrder(), index), c);
  OnChildrenChanged();
}

void Component::ChildSortingChanged(Object& child) {
  SetChildIndex(child, static_cast<int>(children_.size()));
}

Object::Ptr Component::AddChild(Ptr child) {
  int end = static_cast<int>(children_.size());
  return AddChildAt(std::move(child), end);
}

Object::Ptr Component::AddChildAt(Ptr child, int index) {
  if (!child || disposed() || child->disposed()) return child;
  for (const Object* a = this; a; a = a->parent_) {
    if (a == child.get()) {
      engine::Log::Error("ui: cannot add \"" + child->name() + "\" inside itself");
      return child;
    }
  }
  if (child->parent_ == this) {
    SetChildIndex(*child, index);
    return child;
  }
  if (child->parent_) child->parent_->RemoveChild(*child);
  children_.Insert(InsertPosition(child->sortingOrder(), index), child);
  child->parent_ = this;
  if (child->so_ && child->so_->alive() && sceneObject() && sceneObject()->alive())
    child->so_->SetParent(sceneObject(), false);
  child->UpdateActive();
  OnChildrenChanged();
  return child;
}

Object::Ptr Component::RemoveChild(const Object& child, bool dispose) {
  const size_t at = children_.Find(child);
  if (at == children_.npos) return nullptr;
  return RemoveAtPlace(at, dispose);
}

Object::Ptr Component::RemoveChildAt(size_t index, bool dispose) {
  if (index >= children_.size()) return nullptr;
  return RemoveAtPlace(children_.PlaceAt(index), dispose);
}

Object::Ptr Component::RemoveAtPlace(size_t place, bool dispose) {
  Ptr c = children_.Take(place);
  c->parent_ = nullptr;
  c->UpdateActive();
  if (c->so_ && c->so_->alive() && c->parent_ == nullptr) c->so_->SetParent(Parking(), false);
  OnChildrenChanged();
  if (dispose) c->Dispose();
  return c;
}

void Component::RemoveChildren(bool dispose) {
  while (!children_.empty()) RemoveChildAt(children_.size() - 1, dispose);
}

std::shared_ptr<Controller> Component::GetController(std::string_view name) const {
  for (auto& c : controllers_)
    if (c->name() == name) return c;
  return nullptr;
}

std::shared_ptr<Controller> Component::GetControllerAt(size_t index) const {
  return index < controllers_.size() ? controllers_[index] : nullptr;
}

void Component::AddController(std::shared_ptr<Controller> controller) {
  if (!controller) return;
  controller->parent_ = this;
  controllers_.push_back(std::move(controller));
}

std::shared_ptr<Transition> Component::GetTransition(std::string_view name) const {
  for (auto& t : transitions_)
    if (t->name() == name) return t;
  return nullptr;
}

std::shared_ptr<Transition> Component::GetTransitionAt(size_t index) const {
  return index < transitions_.size() ? transitions_[index] : nullptr;
}

void Component::AddTransition(std::shared_ptr<Transition> transition) {
  if (!transition) return;
  transition->owner_ = this;
  transition->done_.assign(transition->items_.size(), false);
  bool autoPlay = transition->autoPlay();
  transitions_.push_back(std::move(transition));
  if (autoPlay) AttachAutoPlay();
}

void Component::AttachAutoPlay() {
  if (autoPlayAttached_ || !sceneObject() || !sceneObject()->alive()) return;
  auto self = std::dynamic_pointer_cast<Component>(Object::self());
  if (!self) return;
  autoPlayAttached_ = true;
  sceneObject()->AddBehaviour<AutoPlayBehaviour>(self);
}

void Component::OnDispose() {
  for (auto& t : transitions_) t->Stop(false, false);
  auto kids = children_.items();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->Dispose();
  children_.clear();
  for (auto& c : controllers_) c->onChanged.Clear();
  for (auto& t : transitions_) t->ClearHooks();
}

}  // namespace ui
