/*
 * Ties each UI object to a scene object and handles its size, visibility, coordinates and
 * lifetime. The constructor creates the scene object and enters the object in a registry, which
 * also supplies the storage for its position. Dispose detaches the object and destroys its scene
 * object while references may remain; the destructor then takes it out of the registry and gives
 * the position back. Setters skip work when nothing changes and otherwise mark the object dirty or
 * update its active state.
 */
#include "platform/ui/object.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/scene.h"
#include "platform/ui/component.h"
#include "platform/ui/root.h"
#include "platform/ui/widgets.h"

namespace ui {

// DumpTree prints these words, so changing one changes the dumps.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Image: return "image";
    case Kind::Text: return "text";
    case Kind::RichText: return "richtext";
    case Kind::Input: return "input";
    case Kind::Loader: return "loader";
    case Kind::Graph: return "graph";
    case Kind::Group: return "group";
    case Kind::Component: return "component";
    case Kind::Label: return "label";
    case Kind::Button: return "button";
    case Kind::ProgressBar: return "progress";
    case Kind::ComboBox: return "combo";
    case Kind::List: return "list";
    case Kind::Root: return "root";
  }
  return "object";
}

// Every live object, for DisposeAll.
struct Registry {
  Object* head = nullptr;
  size_t count = 0;
  uint32_t nextId = 0;
  // ownParking keeps alive the node that Parking() makes; a node given to SetParking is only
  // watched.
  std::shared_ptr<engine::SceneObject> ownParking;
  std::weak_ptr<engine::SceneObject> parking;
  // Positions, in chunks that never move; those of destroyed objects are handed out again.
  static constexpr size_t kChunk = 4096;
  std::vector<std::unique_ptr<engine::Vector2[]>> chunks;
  std::vector<engine::Vector2*> freePositions;
  // Starts as full, so the first TakePosition allocates a chunk.
  size_t chunkUsed = kChunk;

  static Registry& Get() {
    static Registry* r = new Registry();  // never destroyed: outlives static destructors
    return *r;
  }
  void Link(Object* o) {
    o->nextLive_ = head;
    if (head) head->prevLive_ = o;
    head = o;
    ++count;
  }
  // Gives out a zeroed position whose address stays valid: a growing vector moves the chunk
  // pointers, not the chunks.
  engine::Vector2* TakePosition() {
    if (!freePositions.empty()) {
      engine::Vector2* p = freePositions.back();
      freePositions.pop_back();
      *p = {};
      return p;
    }
    if (chunkUsed == kChunk) {
      chunks.push_back(std::make_unique<engine::Vector2[]>(kChunk));
      chunkUsed = 0;
    }
    return &chunks.back()[chunkUsed++];
  }
  // The neighbour links make removal cost the same anywhere in the list. An object without a
  // predecessor is the head.
  void Unlink(Object* o) {
    if (o->prevLive_) o->prevLive_->nextLive_ = o->nextLive_;
    else head = o->nextLive_;
    if (o->nextLive_) o->nextLive_->prevLive_ = o->prevLive_;
    o->prevLive_ = o->nextLive_ = nullptr;
    --count;
  }
};

// Detached objects wait in no order, so parking and leaving cost the same at any number.
void SetParking(engine::SceneObject* parking) {
  if (parking != nullptr) parking->SetUnorderedChildren(true);
  Registry::Get().parking = parking ? parking->weak() : std::weak_ptr<engine::SceneObject>{};
}

engine::SceneObject* Parking() {
  Registry& r = Registry::Get();
  // A node can be destroyed while references to it remain, so holding it is not enough and alive()
  // is checked too.
  if (auto p = r.parking.lock(); p && p->alive()) return p.get();
  if (!r.ownParking || !r.ownParking->alive()) {
    engine::SceneObject* p = engine::SceneObject::Create("UIParking", false);
    p->DontDestroyOnLoad();
    p->SetUnorderedChildren(true);
    r.ownParking = p->shared();
  }
  return r.ownParking.get();
}

Object::Object(Kind kind) : kind_(kind), id_(++Registry::Get().nextId), xy_(Registry::Get().TakePosition()) {
  engine::SceneObject* so = engine::SceneObject::Create({}, false);
  so->DontDestroyOnLoad();
  so_ = so->shared();
  Registry::Get().Link(this);
}

// Does not run OnDispose; only Dispose does that here.
Object::~Object() {
  Registry::Get().Unlink(this);
  DestroySceneObject();
  Registry::Get().freePositions.push_back(xy_);
}

void Object::DestroySceneObject() {
  // Both Dispose and the destructor come here, and the check makes the second call do nothing.
  if (so_ && so_->alive()) so_->Destroy();
}

void Object::SetName(std::string name) {
  name_ = std::move(name);
  if (so_) so_->set_name(name_);
}

void Object::SetSize(float width, float height) {
  if (disposed_) return;
  width = std::max(0.0f, width);
  height = std::max(0.0f, height);
  // Compared after clamping, so setting -5 on a width of 0 is no change. OnSizeChanged runs last
  // and sees the new size.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  MarkDirty();
  OnSizeChanged();
}

void Object::SetScale(float sx, float sy) {
  if (scaleX_ == sx && scaleY_ == sy) return;
  scaleX_ = sx;
  scaleY_ = sy;
  MarkDirty();
}

void Object::SetPivot(float px, float py, bool asAnchor) {
  if (pivotX_ == px && pivotY_ == py && pivotAsAnchor_ == asAnchor) return;
  pivotX_ = px;
  pivotY_ = py;
  pivotAsAnchor_ = asAnchor;
  MarkDirty();
}

void Object::SetAlpha(float alpha) { Change(alpha_, std::clamp(alpha, 0.0f, 1.0f)); }

void Object::SetVisible(bool visible) {
  if (disposed_ || visible_ == visible) return;
  visible_ = visible;
  MarkDirty();
  UpdateActive();
  // Members are siblings of the group under the same parent, so hiding the group's own scene
  // object does not reach them.
  if (kind_ == Kind::Group && parent_) {
    // Members follow their group; take a snapshot, activation callbacks may change children.
    auto kids = parent_->children();
    for (auto& c : kids)
      if (c->group_.lock().get() == this) c->UpdateActive();
  }
}

// Covers the object and its chain of groups, not its parents; onStage takes the scene hierarchy
// into account.
bool Object::internalVisible() const {
  if (!visible_) return false;
  auto g = group_.lock();
  return !g || g->internalVisible();
}

void Object::SetSortingOrder(int order) {
  if (sortingOrder_ == order) return;
  sortingOrder_ = order;
  if (parent_) parent_->ChildSortingChanged(*this);
}

void Object::SetGroup(const std::shared_ptr<Group>& group) {
  // An object that was its own group would make internalVisible recurse without end.
  if (group.get() == this) return;
  group_ = group;
  MarkDirty();
  UpdateActive();
}

bool Object::onStage() const { return so_ && so_->alive() && so_->activeInHierarchy(); }

void Object::UpdateActive() {
  if (!so_ || !so_->alive()) return;
  // A detached object is kept inactive; the root has no parent and is exempt.
  so_->SetActive(internalVisible() && (parent_ != nullptr || kind_ == Kind::Root));
}

void Object::RemoveFromParent() {
  if (parent_) parent_->RemoveChild(*this);
}

void Object::Center() {
  engine::Vector2 area = parent_ ? parent_->size() : Root::inst().size();
  // Drops the fraction to stay on whole units: 101 wide in 320 gives 109, not 109.5.
  SetXY(std::trunc((area.x - width_) / 2), std::trunc((area.y - height_) / 2), true);
}

void Object::MakeFullScreen() {
  Root& root = Root::inst();
  SetSize(root.width(), root.height());
}

namespace {
engine::Vector2 Rotate(engine::Vector2 v, float degrees) {
  if (degrees == 0) return v;
  float r = degrees * std::numbers::pi_v<float> / 180.0f;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// Scales, then rotates about the pivot. xy is the pivot's place when pivotAsAnchor_ is set,
// otherwise that of the unscaled origin. For a 100x40 object at 10,20 with a centre pivot and
// scale 2, local 0,0 maps to -40,0, or to -90,-20 with the pivot as anchor.
engine::Vector2 Object::LocalToParent(engine::Vector2 local) const {
  engine::Vector2 pivot{pivotX_ * width_, pivotY_ * height_};
  engine::Vector2 anchor = pivotAsAnchor_ ? *xy_ : *xy_ + pivot;
  engine::Vector2 d = local - pivot;
  d = Rotate({d.x * scaleX_, d.y * scaleY_}, rotation_);
  return anchor + d;
}

engine::Vector2 Object::ParentToLocal(engine::Vector2 p) const {
  engine::Vector2 pivot{pivotX_ * width_, pivotY_ * height_};
  engine::Vector2 anchor = pivotAsAnchor_ ? *xy_ : *xy_ + pivot;
  // Undoes LocalToParent in reverse order, rotation before scale. A scale of 0 cannot be undone,
  // so that axis gives the pivot.
  engine::Vector2 d = Rotate(p - anchor, -rotation_);
  d.x = scaleX_ != 0 ? d.x / scaleX_ : 0;
  d.y = scaleY_ != 0 ? d.y / scaleY_ : 0;
  return d + pivot;
}

engine::Vector2 Object::LocalToRoot(engine::Vector2 local) const {
  engine::Vector2 p = local;
  // Stops below the root, whose own transform is left out. For a detached tree the result is in
  // the space around its topmost object.
  for (const Object* o = this; o && o->kind_ != Kind::Root; o = o->parent_) p = o->LocalToParent(p);
  return p;
}

engine::Vector2 Object::RootToLocal(engine::Vector2 rootPoint) const {
  // Parent links only lead upward, but the outermost transform must be undone first, so the chain
  // is collected and walked backwards.
  std::vector<const Object*> chain;
  for (const Object* o = this; o && o->kind_ != Kind::Root; o = o->parent_) chain.push_back(o);
  engine::Vector2 p = rootPoint;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->ParentToLocal(p);
  return p;
}

void Object::Dispose() {
  if (disposed_) return;
  Ptr keep = self();  // stay alive while taking ourselves apart
  RemoveFromParent();
  // Set before OnDispose so that a nested Dispose returns at once and SetSize is ignored. The
  // scene object goes last and is still there for OnDispose.
  disposed_ = true;
  MarkDirty();
  OnDispose();
  onClick.Clear();
  onTouchBegin.Clear();
  onTouchMove.Clear();
  onTouchEnd.Clear();
  data.reset();
  DestroySceneObject();
}

void Object::DisposeAll() {
  // Disposing can free objects and change the live list, so references are collected first.
  // Objects already disposed along with an earlier one return early.
  std::vector<Ptr> all;
  for (Object* o = Registry::Get().head; o; o = o->nextLive_)
    if (auto p = o->self()) all.push_back(std::move(p));
  for (auto& p : all) p->Dispose();
}

// Includes disposed objects that are still referenced, as only the destructor lowers the count.
size_t Object::liveCount() { return Registry::Get().count; }

}  // namespace ui
