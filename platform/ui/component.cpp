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
  for (auto& c : children_) c->parent_ = nullptr;
  for (auto& c : controllers_) c->parent_ = nullptr;
  for (auto& t : transitions_) {
    t->playing_ = false;
    t->owner_ = nullptr;
  }
}

Object::Ptr Component::GetChildAt(size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

Object::Ptr Component::GetChild(std::string_view name) const {
  for (auto& c : children_)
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
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == &child) return static_cast<int>(i);
  return -1;
}

size_t Component::InsertPosition(int order, int wanted) const {
  auto lo = std::lower_bound(children_.begin(), children_.end(), order,
                             [](const Ptr& c, int o) { return c->sortingOrder() < o; });
  auto hi = std::upper_bound(children_.begin(), children_.end(), order,
                             [](int o, const Ptr& c) { return o < c->sortingOrder(); });
  size_t a = static_cast<size_t>(lo - children_.begin());
  size_t b = static_cast<size_t>(hi - children_.begin());
  size_t w = wanted < 0 ? 0 : static_cast<size_t>(wanted);
  return std::clamp(w, a, b);
}

void Component::SetChildIndex(const Object& child, int index) {
  int at = GetChildIndex(child);
  if (at < 0) return;
  Ptr c = children_[static_cast<size_t>(at)];
  children_.erase(children_.begin() + at);
  children_.insert(children_.begin() + static_cast<long>(InsertPosition(c->sortingOrder(), index)), c);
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
  size_t pos = InsertPosition(child->sortingOrder(), index);
  children_.insert(children_.begin() + static_cast<long>(pos), child);
  child->parent_ = this;
  if (child->so_ && child->so_->alive() && sceneObject() && sceneObject()->alive())
    child->so_->SetParent(sceneObject(), false);
  child->UpdateActive();
  OnChildrenChanged();
  return child;
}

Object::Ptr Component::RemoveChild(const Object& child, bool dispose) {
  int at = GetChildIndex(child);
  if (at < 0) return nullptr;
  return RemoveChildAt(static_cast<size_t>(at), dispose);
}

Object::Ptr Component::RemoveChildAt(size_t index, bool dispose) {
  if (index >= children_.size()) return nullptr;
  Ptr c = children_[index];
  children_.erase(children_.begin() + static_cast<long>(index));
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
  auto kids = children_;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->Dispose();
  children_.clear();
  for (auto& c : controllers_) c->onChanged.Clear();
  for (auto& t : transitions_) t->ClearHooks();
}

}  // namespace ui
