#pragma once
// A container of UI objects with named controllers and transitions. Children are kept in
// drawing order: by sorting order (stable), later children above earlier ones.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/slot_list.h"
#include "platform/ui/object.h"

namespace ui {

class Controller;
class Transition;
enum class TransitionAction;

// What a child shows on one page of a controller of the component that holds it. Unset
// values are not covered; a covered value takes, on a page that does not set it, the value
// the child had when it was first covered.
struct PageValues {
  std::optional<bool> visible;
  std::optional<engine::Vector2> xy, size;
  std::optional<engine::Color> color;  // of a text, a picture, or a label's title
  std::optional<std::string> text;     // a text's text, a label's or button's title
  std::optional<std::string> url;      // a picture's or loader's url, a label's icon
};

// How a child follows its parent's size, per axis: keep the distance to the near edge (the
// default), to the far edge, keep its centre's offset from the parent's centre, or stretch
// with the parent (both distances kept).
enum class Tie : uint8_t { Near, Far, Center, Stretch };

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

  // Sets what a child shows on a page of one of this component's controllers; shown now when
  // the page is selected, and on every change of the page. While a playing transition of this
  // component moves the child's position, size or visibility, that value is left to it.
  void SetPageValues(Object& child, const std::shared_ptr<Controller>& controller, int page, PageValues values);
  // Shows the values of the selected pages of every controller (or of one) on the children.
  void ApplyPageValues(const Controller* only = nullptr);
  // Ties a child to this component's size; a later change of the size moves or stretches it.
  void TieChild(Object& child, Tie x, Tie y);
  bool HasChildRules() const { return rules_ != nullptr; }

 protected:
  explicit Component(Kind kind);
  void OnDispose() override;
  void OnSizeChanged() override;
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
  bool TransitionMoves(const Object& child, TransitionAction action) const;
  struct Rules;
  Rules& MakeRules();

  // Taking a child out is O(1) wherever it stands (see SlotList).
  engine::SlotList<Object, ChildSlot> children_;
  std::vector<std::shared_ptr<Controller>> controllers_;
  std::vector<std::shared_ptr<Transition>> transitions_;
  bool opaque_ = false;
  bool batching_ = false;
  bool autoPlayAttached_ = false;
  // Page values and ties of children: few components have them.
  std::unique_ptr<Rules> rules_;
};

}  // namespace ui
