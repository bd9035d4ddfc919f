/*
 * Keeps the single UI root, which scales a design-sized layout to the screen, stacks popups and
 * routes touches and clicks. Screen or design changes go through Relayout, which sets the scale
 * and the root's size. Input is hit-tested from the front child backwards, then sent as touch
 * events along a chain from the landed object up to the root; a click is delivered separately,
 * after the touch. Popups sit in popups_ from oldest to newest, and the start of a touch closes
 * those newer than the one it landed in. Objects are held weakly in the popup list and in touch
 * chains, because handlers may remove them at any moment.
 */
#include "platform/ui/root.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/ui/list.h"

namespace ui {

namespace {
std::shared_ptr<Root>& Instance() {
  static auto* root = new std::shared_ptr<Root>();  // never destroyed: outlives static destructors
  return *root;
}

// Keeps the root's popups inside it at the end of each frame.
class PopupKeeper : public engine::Behaviour {
 public:
  explicit PopupKeeper(std::weak_ptr<Object> root) : root_(std::move(root)) {}
  void OnLateFrame() override {
    // The cast holds because ShowPopup, the one place that attaches a keeper, passes the root's
    // own weak pointer.
    if (auto r = root_.lock()) static_cast<Root*>(r.get())->KeepPopupsInside();
  }

 private:
  std::weak_ptr<Object> root_;
};

bool Contains(const Object& ancestor, const Object* o) {
  for (; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}
}  // namespace

Root::Root() : Component(Kind::Root) {
  SetName("UIRoot");
  SetOpaque(false);
  Relayout();
  UpdateActive();
}

Root::~Root() = default;

Root& Root::inst() { return *instPtr(); }

// Replaces a root that was disposed or whose scene object is gone, so a reference from inst()
// should not be kept for long: a later call may return a different root.
std::shared_ptr<Root> Root::instPtr() {
  auto& root = Instance();
  if (!root || root->disposed() || !root->sceneObject() || !root->sceneObject()->alive()) {
    if (root) root->Dispose();
    root = std::make_shared<Root>();
  }
  return root;
}

void Root::ResetInstance() {
  Object::DisposeAll();
  Instance().reset();
}

void Root::OnDispose() {
  onSizeChanged.Clear();
  popups_.clear();
  fingers_.clear();
  Component::OnDispose();
}

void Root::SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode) {
  // At least 1 on each axis, since Relayout divides by these.
  design_ = {static_cast<float>(std::max(1, designWidth)), static_cast<float>(std::max(1, designHeight))};
  mode_ = mode;
  MarkDirty();
  Relayout();
}

void Root::SetScreenSize(int width, int height) {
  engine::Vector2 s{static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height))};
  if (s == screen_) return;
  screen_ = s;
  MarkDirty();
  // Forces onSizeChanged even when the logical size stays put: with a 1000x500 design, going from
  // a 1000x500 to a 2000x1000 screen only doubles the scale.
  Relayout(true);
}

// Example: a 1280x720 design on a 1920x1440 screen gives ratios 1.5 and 2. MatchWidthOrHeight
// takes 1.5, so the root becomes 1280x960: the whole design fits and the spare room goes to the
// height.
void Root::Relayout(bool screenChanged) {
  float sx = screen_.x / design_.x, sy = screen_.y / design_.y;
  switch (mode_) {
    case ScreenMatchMode::MatchWidthOrHeight: scale_ = std::min(sx, sy); break;
    case ScreenMatchMode::MatchWidth: scale_ = sx; break;
    case ScreenMatchMode::MatchHeight: scale_ = sy; break;
  }
  engine::Vector2 before = size();
  SetSize(screen_.x / scale_, screen_.y / scale_);
  if (screenChanged || size() != before) onSizeChanged.Call(*this);
}

engine::Vector2 Root::ScreenToRoot(engine::Vector2 screen) const { return screen / scale_; }
engine::Vector2 Root::RootToScreen(engine::Vector2 rootPoint) const { return rootPoint * scale_; }

// ---- popups ----

void Root::ShowPopup(const Ptr& popup, Object* target, PopupDirection dir) {
  if (!popup || popup->disposed() || popup.get() == this) return;
  // A popup shown again moves to the end of the list, as the closing code takes list order for
  // age. Dead entries are dropped on the way.
  popups_.erase(std::remove_if(popups_.begin(), popups_.end(),
                               [&](auto& w) { return w.expired() || w.lock() == popup; }),
                popups_.end());
  const float ph = popup->height() * popup->scaleY();
  engine::Vector2 topLeft = lastTouch_, bottomRight = lastTouch_;
  if (target) {
    topLeft = target->LocalToRoot({0, 0});
    bottomRight = target->LocalToRoot(target->size());
  }
  float below = bottomRight.y, above = topLeft.y - ph;
  float y = below;
  if (dir == PopupDirection::Up) y = above;
  // Auto opens upwards only if the popup overflows below and fits above. With root height 720, a
  // target from y 660 to 700 and a popup 100 high, below ends at 800 and above starts at 560, so
  // it goes up. If neither side fits it stays below and KeepPopupsInside shifts it.
  if (dir == PopupDirection::Auto && below + ph > height() && above >= 0) y = above;
  popup->SetXY(topLeft.x, y, true);
  // A popup without a layer of its own opens above every layer shown, or no finger could reach it.
  if (popup->sortingOrder() == 0) {
    int top = 0;
    for (const Ptr& child : children())
      if (child != popup) top = std::max(top, child->sortingOrder());
    popup->SetSortingOrder(top + 1);
  }
  popups_.push_back(popup);
  AddChild(popup);
  KeepPopupsInside();
  if (!keeperAttached_ && sceneObject() && sceneObject()->alive()) {
    keeperAttached_ = true;
    sceneObject()->AddBehaviour<PopupKeeper>(weak_from_this());
  }
}

void Root::KeepPopupsInside() {
  for (auto& weak : popups_) {
    auto p = weak.lock();
    if (!p || p->parent() != this) continue;
    // The popup's box at rest: an opening scale or turn moves nothing.
    engine::Vector2 lo = p->xy();
    if (p->pivotAsAnchor()) lo -= engine::Vector2{p->pivot().x * p->width(), p->pivot().y * p->height()};
    const engine::Vector2 hi = lo + p->size();
    // Shift for one axis. In a room of 720, a span of -20 to 80 moves by 20 and one of 700 to 800
    // by -80. A span larger than the room is aligned to its low edge, so its start stays visible.
    auto move = [](float low, float high, float room) {
      if (low < 0 || high - low > room) return -low;
      return high > room ? room - high : 0.0f;
    };
    engine::Vector2 d{move(lo.x, hi.x, width()), move(lo.y, hi.y, height())};
    if (d.x != 0 || d.y != 0) p->SetXY(p->xy() + d);
  }
}

void Root::HidePopup(Object* popup) {
  if (!popup) {
    ClosePopupsFrom(0);
    return;
  }
  for (size_t i = 0; i < popups_.size(); ++i) {
    auto p = popups_[i].lock();
    if (p.get() != popup) continue;
    // Taken off the list before the child is removed, so code run by the removal no longer finds
    // it here.
    popups_.erase(popups_.begin() + static_cast<long>(i));
    if (p->parent() == this) RemoveChild(*p);
    return;
  }
}

bool Root::HasAnyPopup() const {
  return std::any_of(popups_.begin(), popups_.end(), [&](auto& w) {
    auto p = w.lock();
    return p && p->parent() == this;
  });
}

bool Root::IsPopupShowing(const Object& popup) const {
  return std::any_of(popups_.begin(), popups_.end(), [&](auto& w) {
    auto p = w.lock();
    return p.get() == &popup && p->parent() == this;
  });
}

// Closes from the newest down to index. The size is read again on each pass and the entry popped
// before RemoveChild, so the list may change during a removal.
void Root::ClosePopupsFrom(size_t index) {
  while (popups_.size() > index) {
    auto p = popups_.back().lock();
    popups_.pop_back();
    if (p && p->parent() == this) RemoveChild(*p);
  }
}

void Root::ClosePopupsOutside(const Object* touched) {
  // Popups taken off the root some other way are forgotten.
  std::erase_if(popups_, [&](auto& w) {
    auto p = w.lock();
    return !p || p->parent() != this;
  });
  // Keep the newest popup that holds the touch and every older one; close the newer ones.
  size_t keep = 0;
  // Example: with popups A, B, C and a touch inside B, the loop stops at i = 2, so A and B stay
  // and C closes. A touch in none of them, or on nothing, leaves keep at 0 and closes them all.
  for (size_t i = popups_.size(); i > 0; --i) {
    auto p = popups_[i - 1].lock();
    if (p && Contains(*p, touched)) {
      keep = i;
      break;
    }
  }
  ClosePopupsFrom(keep);
}

// ---- input ----

namespace {
// Finds the frontmost object under a point given in the parent's coordinates. Children are tried
// last to first, before their parent, and may be hit outside its box unless it is a list. An
// object that is not opaque to touch lets the point through to whatever lies behind.
Object* Hit(const Object& o, engine::Vector2 parentPoint) {
  if (o.disposed() || !o.internalVisible() || !o.touchable() || o.kind() == Kind::Group) return nullptr;
  engine::Vector2 local = o.ParentToLocal(parentPoint);
  bool inside = local.x >= 0 && local.y >= 0 && local.x < o.width() && local.y < o.height();
  if (auto* c = dynamic_cast<const Component*>(&o)) {
    if (inside || c->kind() != Kind::List) {  // lists clip their items to their area
      auto& kids = c->children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Object* h = Hit(**it, local)) return h;
    }
  }
  return inside && o.opaqueToTouch() ? const_cast<Object*>(&o) : nullptr;
}
}  // namespace

Object::Ptr Root::HitTest(engine::Vector2 rootPoint) const {
  if (!touchable()) return nullptr;
  auto& kids = children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (Object* h = Hit(**it, rootPoint)) return h->self();
  return nullptr;
}

// Builds the chain, sends onTouchBegin, then closes popups, in that order. The root is always the
// last link, so a touch on empty space still reaches its listeners. Clicks are delivered after
// this returns, so a popup opened by a click handler is not closed by the same touch.
std::vector<std::weak_ptr<Object>> Root::Begin(int touchId, engine::Vector2 point, Object* landed) {
  // Set before any handler runs, so a popup shown without a target from one opens at this touch.
  lastTouch_ = point;
  std::vector<std::weak_ptr<Object>> chain;
  for (Object* o = landed; o && o != this; o = o->parent()) chain.push_back(o->self());
  chain.push_back(self());
  InputEvent ev{point, RootToScreen(point), landed, touchId};
  Send(&Object::onTouchBegin, chain, ev);
  ClosePopupsOutside(landed);
  return chain;
}

void Root::Send(Event<InputEvent&> Object::*event, const std::vector<std::weak_ptr<Object>>& chain, InputEvent& ev) {
  // Each link is locked just before its call: a handler may dispose or release objects further up
  // the chain, and those are skipped.
  for (const auto& weak : chain)
    if (auto o = weak.lock(); o && !o->disposed()) ((*o).*event).Call(ev);
}

void Root::Touch(engine::Vector2 rootPoint) {
  if (!touchable()) return;
  Ptr landed = HitTest(rootPoint);
  auto chain = Begin(0, rootPoint, landed.get());
  InputEvent ev{rootPoint, RootToScreen(rootPoint), landed.get(), 0};
  Send(&Object::onTouchEnd, chain, ev);
}

std::vector<Root::Finger>::iterator Root::FindFinger(int touchId) {
  return std::find_if(fingers_.begin(), fingers_.end(), [touchId](const Finger& f) { return f.id == touchId; });
}

void Root::TouchBegin(int touchId, engine::Vector2 rootPoint) {
  if (!touchable() || FindFinger(touchId) != fingers_.end()) return;
  if (!fingers_.empty() && !engine::Engine::settings().multiTouchEnabled) return;
  Ptr landed = HitTest(rootPoint);
  fingers_.push_back({touchId, {}});
  auto chain = Begin(touchId, rootPoint, landed.get());
  // Looked up again because handlers run by Begin may have ended this touch or started others,
  // which would invalidate an earlier iterator.
  if (auto it = FindFinger(touchId); it != fingers_.end()) it->chain = std::move(chain);
}

void Root::Follow(Event<InputEvent&> Object::*event, int touchId, engine::Vector2 point, bool end) {
  auto it = FindFinger(touchId);
  if (it == fingers_.end()) return;
  // Copied, since the finger may be erased below and handlers may alter fingers_ while the event
  // is sent.
  auto chain = it->chain;
  if (end) fingers_.erase(it);
  Object* target = chain.empty() ? nullptr : chain.front().lock().get();
  // A chain that starts with the root means the touch landed on nothing, which is reported as a
  // null target.
  InputEvent ev{point, RootToScreen(point), target == this ? nullptr : target, touchId};
  Send(event, chain, ev);
}

void Root::TouchMove(int touchId, engine::Vector2 rootPoint) { Follow(&Object::onTouchMove, touchId, rootPoint, false); }

void Root::TouchEnd(int touchId, engine::Vector2 rootPoint) { Follow(&Object::onTouchEnd, touchId, rootPoint, true); }

bool Root::Click(engine::Vector2 rootPoint) {
  if (!touchable()) return false;
  Ptr landed = HitTest(rootPoint);
  Touch(rootPoint);
  // Reachability is checked after the touch, whose handlers or popup closing may have hidden or
  // removed the landed object.
  return landed && CanReach(*landed) && Deliver(*landed, rootPoint);
}

// Clicks the centre of the target without a hit test, so an object covering it does not block the
// click; hidden, untouchable or detached targets are still refused.
bool Root::Click(Object& target) {
  if (!CanReach(target)) return false;
  Ptr keep = target.self();
  engine::Vector2 point = target.LocalToRoot(target.size() / 2);
  auto chain = Begin(0, point, &target);
  InputEvent ev{point, RootToScreen(point), &target, 0};
  Send(&Object::onTouchEnd, chain, ev);
  return CanReach(target) && Deliver(target, point);
}

// Delivers the click alone, sending no touch events and closing no popups.
bool Root::ClickLanded(Object& landed, engine::Vector2 rootPoint) {
  if (!CanReach(landed)) return false;
  Ptr keep = landed.self();
  return Deliver(landed, rootPoint);
}

// The target and every ancestor below the root must be visible and touchable. The climb ends at
// null instead of the root when the target hangs elsewhere.
bool Root::CanReach(const Object& target) const {
  if (!touchable() || target.disposed() || !target.onStage()) return false;
  const Object* o = &target;
  for (; o && o != this; o = o->parent())
    if (!o->touchable() || !o->internalVisible()) return false;
  return o == this;
}

bool Root::Deliver(Object& landed, engine::Vector2 point) {
  // The click stops at the first clickable object or list item on the way up.
  Object* target = nullptr;
  for (Object* o = &landed; o && o != this; o = o->parent()) {
    // A direct child of a list takes clicks even if it is not clickable itself.
    bool isItem = o->parent() && o->parent()->kind() == Kind::List;
    if (o->clickable() || isItem) {
      target = o;
      break;
    }
  }
  if (!target) return false;
  Ptr keep = target->self();
  InputEvent ev{point, RootToScreen(point), &landed};
  target->HandleClick(ev);
  // The parent is read after HandleClick, so an item that its own handler took off the list is not
  // reported to it.
  if (auto* list = dynamic_cast<List*>(target->parent())) list->OnItemClick(*target);
  return true;
}

}  // namespace ui
