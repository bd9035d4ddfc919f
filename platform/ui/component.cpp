/*
 * Keeps a UI container's child list in drawing order and attaches its children, controllers and
 * transitions to it. Children enter and leave through AddChildAt and RemoveAtPlace, which keep the
 * list, the parent pointer and the scene tree in step, then report through OnChildrenChanged. A
 * second part stores rules for children in a lazily made Rules block: values per controller page,
 * and ties to the container's size. A controller change runs ApplyPageValues through a listener,
 * and a size change runs OnSizeChanged, which also shifts the stored page positions and sizes so
 * both kinds of rule agree. Rules refer to children and controllers weakly, so stale entries are
 * skipped instead of keeping objects alive.
 */
#include "platform/ui/component.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/controller.h"
#include "platform/ui/transition.h"
#include "platform/ui/widgets.h"

namespace ui {

// One child's values on the pages of one controller.
struct PageRule {
  std::weak_ptr<Object> child;
  std::weak_ptr<Controller> controller;
  // An empty entry is a page that sets nothing, on which the child falls back to its PageDefaults.
  // The vector can be shorter than the controller's page count if pages were added after the last
  // SetPageValues.
  std::vector<std::optional<PageValues>> pages;  // by page index
};

// A child's own values of the properties some page covers.
struct PageDefaults {
  std::weak_ptr<Object> child;
  PageValues values;
};

struct TieRule {
  std::weak_ptr<Object> child;
  Tie x = Tie::Near, y = Tie::Near;
};

// Made by MakeRules on the first page value or tie. Entries of a removed child stay here; the
// loops skip them while its parent is another, and they count again once it is back.
struct Component::Rules {
  std::vector<PageRule> pages;
  std::vector<PageDefaults> defaults;
  // The id is what the destructor needs to take the listener off a controller that outlives the
  // component.
  std::vector<std::pair<std::weak_ptr<Controller>, int>> listening;  // controller, listener
  std::vector<TieRule> ties;
  engine::Vector2 tiedSize;  // the size the ties were last applied at
};

namespace {

// Starts a component's auto-play transitions when it comes on stage and stops them when it
// leaves.
class AutoPlayBehaviour : public engine::Behaviour {
 public:
  // Holds the owner weakly, since the behaviour sits on the owner's own scene object and a strong
  // reference could keep the component alive through it.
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
  // Controllers are shared and may outlive this component, so its listeners are taken off here.
  if (rules_)
    for (auto& [weak, id] : rules_->listening)
      if (auto c = weak.lock()) c->onChanged.Remove(id);
  // Scene callbacks see the tree whole; then children and parts forget this component.
  DestroySceneObject();
  // A child or controller still held elsewhere would otherwise keep a dangling parent pointer.
  for (auto& c : children_.items()) c->parent_ = nullptr;
  for (auto& c : controllers_) c->parent_ = nullptr;
  // A transition of this component that is playing (its hook may have let it go) ends here,
  // its labels and completion with it.
  for (auto& t : transitions_) {
    t->Stop(false, false);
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

// Walks one name per round: for "a.b.c" it finds "a" here, "b" in a, then returns "c" from b. A
// missing name ends the walk with nullptr, and so does a step into something that is not a
// Component, because the cast then leaves cur null.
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

// Gives the index at which a child of the given order may stand, as near to the wanted one as its
// group allows. The list must already be sorted by order, since both searches are binary; a child
// being moved therefore has to be taken out first.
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
  // With orders 0, 0, 5, 5, 9 and a new child of order 5, a is 2 and b is 4: wanted 0 gives 2,
  // wanted 3 stays 3, wanted 10 gives 4.
  return std::clamp(w, a, b);
}

// Takes the child out and puts it back, so the index counts in the list without it: moving A to 1
// in A, B, C gives B, A, C. OnChildrenChanged runs even when the position stays the same.
void Component::SetChildIndex(const Object& child, int index) {
  const size_t at = children_.Find(child);
  if (at == children_.npos) return;
  // Whether it moves: on top (the common case) it does unless it was last; elsewhere the list is
  // read in order anyway, so its index is cheap to know.
  const Object* last = children_.back();
  const bool wasLast = last == &child;
  const bool onTop =
      index >= 0 && static_cast<size_t>(index) >= children_.size() && last->sortingOrder() <= child.sortingOrder();
  const size_t was = onTop ? children_.npos : children_.IndexOf(child);
  Ptr c = children_.Take(children_.Find(child));  // found again: IndexOf closes the holes
  const size_t to = InsertPosition(c->sortingOrder(), index);
  // Both indices name the same place when equal, as the child was taken out in between. At the end
  // of the list the old index may be unknown (npos), so wasLast decides there.
  if (to >= children_.size() ? !wasLast : to != was) MarkDirty();
  children_.Insert(to, c);
  OnChildrenChanged();
}

// Called with the new order already set. Asking for the index past the end lands the child on top
// of its new group, whichever group that is.
void Component::ChildSortingChanged(Object& child) {
  SetChildIndex(child, static_cast<int>(children_.size()));
}

Object::Ptr Component::AddChild(Ptr child) {
  int end = static_cast<int>(children_.size());
  return AddChildAt(std::move(child), end);
}

// A refused child is returned like an added one, so the result does not tell whether it was added;
// its parent does.
Object::Ptr Component::AddChildAt(Ptr child, int index) {
  if (!child || disposed() || child->disposed()) return child;
  // Climbs from this component to the root; meeting the child on the way means the add would close
  // a loop in the tree.
  for (const Object* a = this; a; a = a->parent_) {
    if (a == child.get()) {
      engine::Log::Error("ui: cannot add \"" + child->name() + "\" inside itself");
      return child;
    }
  }
  // Already a child here: only the order changes, with no detour through removal and the scene
  // object's parking.
  if (child->parent_ == this) {
    SetChildIndex(*child, index);
    return child;
  }
  if (child->parent_) child->parent_->RemoveChild(*child);
  children_.Insert(InsertPosition(child->sortingOrder(), index), child);
  child->parent_ = this;
  MarkDirty();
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
  // An index counts children, while a place is a position in the slot list, which may have holes;
  // Take needs the place.
  return RemoveAtPlace(children_.PlaceAt(index), dispose);
}

// The common end of both removals. The local pointer keeps the child alive after the list has let
// go of it, and disposal comes last, when the child is already detached.
Object::Ptr Component::RemoveAtPlace(size_t place, bool dispose) {
  Ptr c = children_.Take(place);
  c->parent_ = nullptr;
  MarkDirty();
  c->UpdateActive();
  // The parent is tested again after UpdateActive: if the child has found a new parent by then,
  // parking its scene object would tear it away from there.
  if (c->so_ && c->so_->alive() && c->parent_ == nullptr) c->so_->SetParent(Parking(), false);
  OnChildrenChanged();
  if (dispose) c->Dispose();
  return c;
}

// Removes from the top down and reads the size anew each round, so changes made by
// OnChildrenChanged in between are taken into account.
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
  // SetPageValues accepts a controller only if this parent is set.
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
  // One flag for each item, so the items must be filled in before the transition is added.
  transition->done_.assign(transition->items_.size(), false);
  bool autoPlay = transition->autoPlay();
  transitions_.push_back(std::move(transition));
  if (autoPlay) AttachAutoPlay();
}

// One behaviour serves the whole list, because it walks transitions() each time it runs. Without a
// live scene object or an owning pointer the flag stays false, and the next auto-play transition
// added tries again.
void Component::AttachAutoPlay() {
  if (autoPlayAttached_ || !sceneObject() || !sceneObject()->alive()) return;
  auto self = std::dynamic_pointer_cast<Component>(Object::self());
  if (!self) return;
  autoPlayAttached_ = true;
  sceneObject()->AddBehaviour<AutoPlayBehaviour>(self);
}

// ---- page values and ties ----

namespace {

// The colour a page sets: of a text, a picture, or the title of a label.
std::optional<engine::Color> ColorOf(const Object& o) {
  if (auto* t = dynamic_cast<const TextField*>(&o)) return t->color();
  if (auto* i = dynamic_cast<const Image*>(&o)) return i->color();
  if (auto* l = dynamic_cast<const Label*>(&o))
    if (auto title = l->GetChild("title")) return ColorOf(*title);
  return std::nullopt;
}

void SetColorOf(Object& o, engine::Color c) {
  if (auto* t = dynamic_cast<TextField*>(&o)) t->SetColor(c);
  else if (auto* i = dynamic_cast<Image*>(&o)) i->SetColor(c);
  else if (auto* l = dynamic_cast<Label*>(&o))
    if (auto title = l->GetChild("title")) SetColorOf(*title, c);
}

// Covers in `defaults` what `values` covers and `defaults` does not yet, from the child now.
void Cover(PageValues& defaults, const PageValues& values, const Object& child) {
  // These tests ask whether a value is set, not what it is: a page that sets visible to false
  // covers visibility too.
  if (values.visible && !defaults.visible) defaults.visible = child.visible();
  if (values.xy && !defaults.xy) defaults.xy = child.xy();
  if (values.size && !defaults.size) defaults.size = child.size();
  // White stands in for an object without a colour, so that a covered default is never empty when
  // ApplyPageValues reads it.
  if (values.color && !defaults.color) defaults.color = ColorOf(child).value_or(engine::Color{1, 1, 1, 1});
  if (values.text && !defaults.text) defaults.text = child.text();
  if (values.url && !defaults.url) defaults.url = child.icon();
}

}  // namespace

Component::Rules& Component::MakeRules() {
  if (!rules_) {
    rules_ = std::make_unique<Rules>();
    // Ties measure growth from the size at this moment, not from zero.
    rules_->tiedSize = size();
  }
  return *rules_;
}

// Ignores a foreign controller, a page out of range and anything but a direct child. The values
// replace whatever that page held for the child before; they are not merged with it.
void Component::SetPageValues(Object& child, const std::shared_ptr<Controller>& controller, int page,
                              PageValues values) {
  if (!controller || controller->parent() != this || page < 0 || static_cast<size_t>(page) >= controller->pageCount() ||
      child.parent() != this)
    return;
  Rules& r = MakeRules();
  auto defaults = std::find_if(r.defaults.begin(), r.defaults.end(), [&](auto& d) { return d.child.lock().get() == &child; });
  if (defaults == r.defaults.end()) defaults = r.defaults.insert(r.defaults.end(), PageDefaults{child.self(), {}});
  // Must run before the new values are shown, or the page's own value would be recorded as the
  // default. A child at (10, 20) whose page 1 sets (50, 20) goes back to (10, 20) on page 0.
  Cover(defaults->values, values, child);
  auto rule = std::find_if(r.pages.begin(), r.pages.end(), [&](auto& p) {
    return p.child.lock().get() == &child && p.controller.lock() == controller;
  });
  if (rule == r.pages.end()) rule = r.pages.insert(r.pages.end(), PageRule{child.self(), controller, {}});
  rule->pages.resize(controller->pageCount());
  rule->pages[static_cast<size_t>(page)] = std::move(values);
  // One listener per controller is enough, as it reapplies the rules of every child that
  // controller governs.
  const bool listened = std::any_of(r.listening.begin(), r.listening.end(), [&](auto& l) { return l.first.lock() == controller; });
  if (!listened) {
    std::weak_ptr<Object> weak = weak_from_this();
    int id = controller->onChanged.Add([weak](Controller& c) {
      if (auto self = weak.lock()) static_cast<Component*>(self.get())->ApplyPageValues(&c);
    });
    r.listening.emplace_back(controller, id);
  }
  ApplyPageValues(controller.get());
}

// Compares the resolved target of each item in the playing transitions, so a transition on another
// child does not hold this one's values back.
bool Component::TransitionMoves(const Object& child, TransitionAction action) const {
  for (auto& t : transitions_) {
    if (!t->playing()) continue;
    for (auto& item : t->items_)
      if (item.action == action && t->Target(item) == &child) return true;
  }
  return false;
}

void Component::ApplyPageValues(const Controller* only) {
  if (!rules_ || disposed()) return;
  Rules& r = *rules_;
  // Visibility is the and of every controller's page; the other values come from the page of
  // the controller that changed (of each in turn when none is named).
  for (auto& d : r.defaults) {
    auto child = d.child.lock();
    if (!child || child->parent() != this) continue;
    std::optional<bool> visible;
    for (auto& rule : r.pages) {
      auto controller = rule.controller.lock();
      if (!controller || rule.child.lock() != child) continue;
      // A selection of -1, or one beyond the stored pages, leaves page null and so yields the
      // defaults.
      const int selected = controller->selectedIndex();
      const PageValues* page = selected >= 0 && static_cast<size_t>(selected) < rule.pages.size() && rule.pages[static_cast<size_t>(selected)]
                                   ? &*rule.pages[static_cast<size_t>(selected)]
                                   : nullptr;
      const bool coversVisible = std::any_of(rule.pages.begin(), rule.pages.end(), [](auto& p) { return p && p->visible; });
      // If one controller's page shows the child and another's hides it, the result is hidden.
      // This comes before the check of `only`, because a change in one controller needs the
      // others' say as well. The default can be read here since Cover filled it when the value was
      // first set.
      if (coversVisible) visible = visible.value_or(true) && (page && page->visible ? *page->visible : *d.values.visible);
      if (only && controller.get() != only) continue;
      // Reading through the result needs the matching covers test first: a value set on some page
      // has a default, an uncovered one may be empty.
      auto pick = [&](auto member) -> const auto& {
        return page && (page->*member) ? (page->*member) : (d.values.*member);
      };
      // Only what this rule's pages cover: another controller may own the rest.
      auto covers = [&](auto member) { return std::any_of(rule.pages.begin(), rule.pages.end(), [&](auto& p) { return p && (*p).*member; }); };
      if (covers(&PageValues::xy) && !TransitionMoves(*child, TransitionAction::XY)) child->SetXY(*pick(&PageValues::xy));
      if (covers(&PageValues::size) && !TransitionMoves(*child, TransitionAction::Size)) {
        engine::Vector2 s = *pick(&PageValues::size);
        child->SetSize(s.x, s.y);
      }
      if (covers(&PageValues::color)) SetColorOf(*child, *pick(&PageValues::color));
      if (covers(&PageValues::text)) child->SetText(*pick(&PageValues::text));
      if (covers(&PageValues::url)) child->SetIcon(*pick(&PageValues::url));
    }
    // With no rule covering visibility the optional stays unset, and the child keeps what it has.
    if (visible && !TransitionMoves(*child, TransitionAction::Visible)) child->SetVisible(*visible);
  }
}

// A child has one tie entry, which a second call overwrites. Nothing moves now; the tie acts at
// the next change of size.
void Component::TieChild(Object& child, Tie x, Tie y) {
  if (child.parent() != this) return;
  Rules& r = MakeRules();
  auto it = std::find_if(r.ties.begin(), r.ties.end(), [&](auto& t) { return t.child.lock().get() == &child; });
  if (it == r.ties.end()) it = r.ties.insert(r.ties.end(), TieRule{child.self()});
  it->x = x;
  it->y = y;
}

void Component::OnSizeChanged() {
  if (!rules_) return;
  Rules& r = *rules_;
  const engine::Vector2 d = size() - r.tiedSize;
  // Updated even when there are no ties, so that one added later does not pick up earlier growth.
  r.tiedSize = size();
  if (r.ties.empty() || (d.x == 0 && d.y == 0)) return;
  // Moves by an axis' change of size: far edge all of it, centre half of it (whole pixels).
  auto shift = [](Tie t, float delta) { return t == Tie::Far ? delta : t == Tie::Center ? std::trunc(delta / 2) : 0.0f; };
  auto grow = [](Tie t, float delta) { return t == Tie::Stretch ? delta : 0.0f; };
  // If the width goes from 400 to 500, a Far child moves right by 100, a Center child by 50, and a
  // Stretch child keeps its x and grows by 100. A width change of 5 moves a centred child by 2,
  // one of -5 by -2.
  for (auto& tie : r.ties) {
    auto child = tie.child.lock();
    if (!child || child->parent() != this) continue;
    const engine::Vector2 move{shift(tie.x, d.x), shift(tie.y, d.y)};
    const engine::Vector2 stretch{grow(tie.x, d.x), grow(tie.y, d.y)};
    if (move.x != 0 || move.y != 0) child->SetXY(child->xy() + move);
    if (stretch.x != 0 || stretch.y != 0) child->SetSize(child->width() + stretch.x, child->height() + stretch.y);
    // The pages' places and sizes follow, so that a page change keeps the tie.
    for (auto& dv : r.defaults) {
      if (dv.child.lock() != child) continue;
      // A default x of 300 on a Far child becomes 400 after growth by 100; otherwise the next page
      // change would put the child back at its old distance.
      if (dv.values.xy) *dv.values.xy = *dv.values.xy + move;
      if (dv.values.size) *dv.values.size = *dv.values.size + stretch;
    }
    for (auto& rule : r.pages) {
      if (rule.child.lock() != child) continue;
      for (auto& p : rule.pages) {
        if (!p) continue;
        if (p->xy) *p->xy = *p->xy + move;
        if (p->size) *p->size = *p->size + stretch;
      }
    }
  }
}

void Component::OnDispose() {
  for (auto& t : transitions_) t->Stop(false, false);
  // A copy, so the loop stays valid and the children stay alive even if a Dispose changes the
  // list.
  auto kids = children_.items();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->Dispose();
  children_.clear();
  for (auto& c : controllers_) c->onChanged.Clear();
  for (auto& t : transitions_) t->ClearHooks();
}

}  // namespace ui
