#include "platform/engine/scene.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace engine {

Behaviour::~Behaviour() = default;

bool Behaviour::OnMessage(std::string_view, const std::string&) { return false; }

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on || destroyed_) return;
  enabled_ = on;
  if (!owner_ || !owner_->activeInHierarchy()) return;
  if (on) {
    owner_->ActivateBehaviour(*this);
  } else {
    owner_->DeactivateBehaviour(*this);
  }
}

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, bool active) {
  auto obj = std::make_shared<SceneObject>(std::move(name));
  obj->activeSelf_ = active;
  obj->activeInHierarchy_ = active;
  obj->JoinSiblings();
  return obj.get();
}

namespace {
SceneObject* FindIn(const std::vector<SceneObject::Ptr>& list, std::string_view name) {
  for (auto& o : list) {
    if (!o->alive() || !o->activeInHierarchy()) continue;
    if (o->name() == name) return o.get();
    if (auto* f = FindIn(o->children(), name)) return f;
  }
  return nullptr;
}
}  // namespace

SceneObject* SceneObject::Find(std::string_view name) { return FindIn(Engine::roots().items(), name); }

std::vector<SceneObject*> SceneObject::Roots() {
  std::vector<SceneObject*> out;
  for (auto& r : Engine::roots().items()) out.push_back(r.get());
  return out;
}

SceneObject* SceneObject::Instantiate(const SceneObject& original) {
  // The whole copy is built inactive in the hierarchy, each object keeping its own active
  // flag, and activated once at the end: a child is never switched on before it hangs below
  // its parent.
  auto copyTree = [](auto& self, const SceneObject& from) -> SceneObject* {
    SceneObject* copy = Create(from.name(), false);
    copy->localPosition = from.localPosition;
    copy->localEulerAngles = from.localEulerAngles;
    copy->localScale = from.localScale;
    copy->tag = from.tag;
    for (auto& b : from.behaviours_) {
      if (b->destroyed_) continue;
      if (auto c = b->Clone()) copy->Attach(std::move(c), b->hooks_);
    }
    for (auto& child : from.children()) {
      SceneObject* c = self(self, *child);
      c->SetParent(copy, false);
      c->activeSelf_ = child->activeSelf_;
    }
    return copy;
  };
  SceneObject* copy = copyTree(copyTree, original);
  copy->SetActive(original.activeSelf());
  return copy;
}

SceneObject* SceneObject::GetChild(size_t index) const {
  return index < children_.size() ? children_.items()[index].get() : nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (auto& c : children())
    if (c->name() == name) return c.get();
  return nullptr;
}

SceneObject* SceneObject::FindPath(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    cur = cur->FindChild(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

SceneObject::SiblingList& SceneObject::Siblings() {
  return parent_ ? parent_->children_ : Engine::roots();
}

int SceneObject::GetSiblingIndex() const {
  const size_t at = const_cast<SceneObject*>(this)->Siblings().IndexOf(*this);
  return at == SiblingList::npos ? -1 : static_cast<int>(at);
}

void SceneObject::JoinSiblings() { Siblings().PushBack(shared()); }

// The sibling list leaves a hole (closed when it is next read in order); a holder whose order
// means nothing puts its last child in the leaver's place.
void SceneObject::LeaveSiblings() {
  auto& list = Siblings();
  const size_t at = list.Find(*this);
  if (at == SiblingList::npos) return;
  if (parent_ != nullptr && parent_->unorderedChildren_) {
    list.TakeSwap(at);
  } else {
    list.Take(at);
  }
}

void SceneObject::SetAsFirstSibling() {
  if (!alive()) return;
  const int at = GetSiblingIndex();
  if (at < 0) return;
  Siblings().Move(static_cast<size_t>(at), 0);
}

void SceneObject::SetAsLastSibling() {
  if (!alive()) return;
  const int at = GetSiblingIndex();
  if (at < 0) return;
  auto& list = Siblings();
  list.Move(static_cast<size_t>(at), list.size() - 1);
}

void SceneObject::DontDestroyOnLoad() {
  if (parent_) return;
  persistent_ = true;
}

Vector3 SceneObject::position() const {
  Vector3 p = localPosition;
  for (const SceneObject* a = parent_; a; a = a->parent_) p = p + a->localPosition;
  return p;
}

void SceneObject::SetPosition(Vector3 world) {
  localPosition = parent_ ? world - parent_->position() : world;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (!alive() || parent == parent_) return;
  for (SceneObject* a = parent; a; a = a->parent_)
    if (a == this) return;  // would make a cycle
  if (parent && !parent->alive()) return;
  Vector3 world = position();
  Ptr self = shared();
  LeaveSiblings();
  parent_ = parent;
  JoinSiblings();
  if (parent) persistent_ = false;
  if (keepWorld) SetPosition(world);
  bool shouldBeActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (shouldBeActive != activeInHierarchy_) Propagate(shouldBeActive);
}

void SceneObject::SetActive(bool active) {
  if (!alive() || activeSelf_ == active) return;
  activeSelf_ = active;
  bool parentActive = !parent_ || parent_->activeInHierarchy_;
  if (parentActive) Propagate(active);
}

std::vector<Behaviour*> SceneObject::BehaviourSnapshot() const {
  std::vector<Behaviour*> behaviours;
  behaviours.reserve(behaviours_.size());
  for (auto& b : behaviours_) behaviours.push_back(b.get());
  return behaviours;
}

void SceneObject::Propagate(bool active) {
  if (!alive() || activeInHierarchy_ == active) return;
  if (active && !activeSelf_) return;
  activeInHierarchy_ = active;
  // Snapshot: callbacks may add or remove behaviours and children.
  for (Behaviour* b : BehaviourSnapshot()) {
    if (!alive() || activeInHierarchy_ != active) return;
    if (b->destroyed_) continue;
    if (active) {
      ActivateBehaviour(*b);
    } else {
      DeactivateBehaviour(*b);
    }
  }
  std::vector<Ptr> kids = children();
  for (auto& c : kids) {
    if (!alive() || activeInHierarchy_ != active) return;
    if (c->parent_ != this) continue;
    c->Propagate(active);
  }
}

void SceneObject::ActivateBehaviour(Behaviour& b) {
  if (!b.created_) {
    b.created_ = true;
    Guarded("OnCreate", [&] { b.OnCreate(); });
    if (b.destroyed_ || !activeInHierarchy_) return;
  }
  if (!b.enabled_ || b.active_) return;
  b.active_ = true;
  Engine::Register(b);
  if (!b.started_) Engine::QueueStart(b);
  Guarded("OnActivate", [&] { b.OnActivate(); });
}

void SceneObject::DeactivateBehaviour(Behaviour& b) {
  if (!b.active_) return;
  b.active_ = false;
  Engine::Unregister(b);
  Guarded("OnDeactivate", [&] { b.OnDeactivate(); });
}

void SceneObject::Attach(std::unique_ptr<Behaviour> b, uint32_t hooks) {
  b->owner_ = this;
  b->hooks_ = hooks;
  if (!alive()) {
    // A destroyed object takes no behaviour; the one made for it (its maker holds a pointer)
    // stays readable, destroyed and never called, until the end of the frame.
    b->destroyed_ = true;
    Engine::Bury(std::move(b));
    return;
  }
  Behaviour& ref = *b;
  behaviours_.push_back(std::move(b));
  if (activeInHierarchy_) ActivateBehaviour(ref);
}

size_t SceneObject::behaviourCount() const {
  return std::count_if(behaviours_.begin(), behaviours_.end(), [](auto& b) { return !b->destroyed_; });
}

void SceneObject::DestroyBehaviour(Behaviour* behaviour) {
  auto it = std::find_if(behaviours_.begin(), behaviours_.end(),
                         [&](auto& b) { return b.get() == behaviour; });
  if (it == behaviours_.end() || behaviour->destroyed_) return;
  DeactivateBehaviour(*behaviour);
  // The deactivation may have destroyed the whole object, and this behaviour with it.
  if (!behaviour->destroyed_) {
    behaviour->destroyed_ = true;
    Engine::Unregister(*behaviour);  // in case the deactivation switched it on again
    if (behaviour->created_) Guarded("OnTeardown", [&] { behaviour->OnTeardown(); });
  }
  // Find again: the callbacks may have added behaviours.
  it = std::find_if(behaviours_.begin(), behaviours_.end(), [&](auto& b) { return b.get() == behaviour; });
  if (it != behaviours_.end()) {
    Engine::Bury(std::move(*it));
    behaviours_.erase(it);
  }
}

bool SceneObject::SendMessage(std::string_view method, const std::string& argument) {
  bool handled = false;
  for (Behaviour* b : BehaviourSnapshot()) {
    if (b->destroyed_) continue;
    Guarded("OnMessage", [&] { handled = b->OnMessage(method, argument) || handled; });
  }
  return handled;
}

void SceneObject::Destroy() {
  if (!alive()) return;
  Ptr self = shared();
  if (activeInHierarchy_) Propagate(false);
  if (!alive()) return;
  DestroyTree();
  LeaveSiblings();
  parent_ = nullptr;
  // The tree's memory goes at the end of the frame, but a destroyed child may be held longer:
  // it must not point at a parent that is gone by then.
  auto cut = [](auto& again, SceneObject& o) -> void {
    for (auto& c : o.children_.items()) {
      again(again, *c);
      c->parent_ = nullptr;
    }
  };
  cut(cut, *this);
  Engine::Bury(self);
}

void SceneObject::DestroyTree() {
  MarkDestroyed();
  // Snapshot: a teardown may remove another behaviour (buried, so the pointer stays valid).
  for (Behaviour* b : BehaviourSnapshot()) {
    if (b->destroyed_) continue;
    b->destroyed_ = true;
    Engine::Unregister(*b);
    if (b->created_) Guarded("OnTeardown", [&] { b->OnTeardown(); });
  }
  std::vector<Ptr> kids = children();
  for (auto& c : kids)
    if (c->alive()) c->DestroyTree();
}

}  // namespace engine
