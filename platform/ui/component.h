#pragma once
// A container of UI objects with named controllers and transitions. Children are kept in
// drawing order: by sorting order (stable), later children above earlier ones.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/slot_list.h"
#include "platform/ui/object.h"

namespace ui {

class Controller;
class Transition;

class Component : public Object {
 public:
  Component() : Component(Kind::Component) {}
  ~Component() override;

  size_t numChildren() const { return children_.size(); }
  const std::vector<Ptr>& children() const { return children_.items(); }
  Ptr GetChildAt(size_t index) const;
  // The first direct child of that name, or nullptr.
  Ptr GetChild(std::string_view name) const;
  template <class T>
  std::shared_ptr<T> GetChild(std::string_view name) const {
    return std::dynamic_pointer_cast<T>(GetChild(name));
  }
  // A descendant by a dot-separated path of child names ("a.b.c").
  Ptr GetChildByPath(std::string_view path) const;
  int GetChildIndex(const Object& child) const;
  // Moves a child; the index stays within the children of the same sorting order.
  void SetChildIndex(const Object& child, int index);

  // Adds (or moves) a child above the others of its sorting order. Returns the child.
  Ptr AddChild(Ptr child);
  Ptr AddChildAt(Ptr child, int index);
  Ptr RemoveChild(const Object& child, bool dispose = false);
  Ptr RemoveChildAt(size_t index, bool dispose = false);
  void RemoveChildren(bool dispose = false);

  const std::vector<std::shared_ptr<Controller>>& controllers() const { return controllers_; }
  std::shared_ptr<Controller> GetController(std::string_view name) const;
  std::shared_ptr<Controller> GetControllerAt(size_t index) const;
  void AddController(std::shared_ptr<Controller> controller);

  const std::vector<std::shared_ptr<Transition>>& transitions() const { return transitions_; }
  std::shared_ptr<Transition> GetTransition(std::string_view name) const;
  std::shared_ptr<Transition> GetTransitionAt(size_t index) const;
  void AddTransition(std::shared_ptr<Transition> transition);

  // Whether the component's own area takes touches (children always can).
  bool opaque() const { return opaque_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }
  // Draw-call batching of the subtree (a renderer hint).
  bool batching() const { return batching_; }
  void SetBatching(bool on) { batching_ = on; }
  bool opaqueToTouch() const override { return opaque_; }

 protected:
  explicit Component(Kind kind);
  void OnDispose() override;
  // A child was added or removed (lists lay out their items here).
  virtual void OnChildrenChanged() {}

 private:
  friend class Object;
  friend class Root;
  friend class Transition;
  struct ChildSlot {
    static size_t& Of(const Object& o) { return o.childSlot_; }
  };
  void ChildSortingChanged(Object& child);
  Ptr RemoveAtPlace(size_t place, bool dispose);
  size_t InsertPosition(int order, int wanted) const;
  void AttachAutoPlay();

  // Taking a child out is O(1) wherever it stands (see SlotList).
  engine::SlotList<Object, ChildSlot> children_;
  std::vector<std::shared_ptr<Controller>> controllers_;
  std::vector<std::shared_ptr<Transition>> transitions_;
  bool opaque_ = false;
  bool batching_ = false;
  bool autoPlayAttached_ = false;
};

}  // namespace ui
