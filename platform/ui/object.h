#pragma once
// The base of every UI object: placement in the parent's coordinates (pixels of the design
// size, y downwards), appearance flags, a free user-data slot and the engine scene object
// behind it. The scene object is active exactly while the object is visible (its group
// included) and hangs on a chain of parents up to the root; activation and deactivation
// are delivered synchronously and reach every descendant.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/math.h"
#include "platform/ui/event.h"

namespace engine {
class SceneObject;
}

namespace ui {

class Component;
class Group;

// Every change of what the UI shows (an object's placement or look, a text, a picture, the tree,
// the screen) marks the UI dirty. A display that has drawn the UI since the last mark shows it
// as it is and need not draw it again.
namespace detail {
inline uint64_t dirtyMarks = 0;
}
inline void MarkDirty() { ++detail::dirtyMarks; }
// Marks so far: the same count means nothing drawn has changed.
inline uint64_t DirtyMarks() { return detail::dirtyMarks; }
// Sets a drawn value, marking the UI dirty when it changes.
template <class T, class V>
void Change(T& field, V&& value) {
  if (field == value) return;
  field = std::forward<V>(value);
  MarkDirty();
}

enum class Kind {
  Image, Text, RichText, Input, Loader, Graph, Group,
  Component, Label, Button, ProgressBar, ComboBox, List, Root,
};
const char* KindName(Kind kind);

struct InputEvent {
  engine::Vector2 position;        // root coordinates
  engine::Vector2 screenPosition;  // device pixels
  class Object* target = nullptr;  // the object the touch landed on
  int touchId = 0;                 // the finger
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  using Ptr = std::shared_ptr<Object>;

  explicit Object(Kind kind);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Kind kind() const { return kind_; }
  uint32_t id() const { return id_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name);

  float x() const { return xy_->x; }
  float y() const { return xy_->y; }
  engine::Vector2 xy() const { return *xy_; }
  void SetX(float x) { SetXY(x, xy_->y); }
  void SetY(float y) { SetXY(xy_->x, y); }
  // topLeft: the point is the top-left corner even when the pivot is the anchor.
  void SetXY(float x, float y, bool topLeft = false) {
    if (topLeft && pivotAsAnchor_) {
      x += pivotX_ * width_;
      y += pivotY_ * height_;
    }
    if (xy_->x == x && xy_->y == y) return;
    xy_->x = x;
    xy_->y = y;
    MarkDirty();
  }
  void SetXY(engine::Vector2 p) { SetXY(p.x, p.y); }
  // Where the position is kept, for the object's whole life: a loop that places many objects
  // writes through it (as SetXY(p) does) without touching the objects themselves, and marks
  // the UI dirty once for all of them.
  engine::Vector2* positionSlot() const { return xy_; }

  float width() const { return width_; }
  float height() const { return height_; }
  engine::Vector2 size() const { return {width_, height_}; }
  void SetSize(float width, float height);

  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void SetScale(float sx, float sy);
  float rotation() const { return rotation_; }  // degrees, clockwise
  void SetRotation(float degrees) { Change(rotation_, degrees); }
  engine::Vector2 pivot() const { return {pivotX_, pivotY_}; }
  bool pivotAsAnchor() const { return pivotAsAnchor_; }
  void SetPivot(float px, float py, bool asAnchor = false);

  float alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible and, when the object belongs to a group, the group visible as well.
  bool internalVisible() const;
  bool touchable() const { return touchable_; }
  void SetTouchable(bool touchable) { touchable_ = touchable; }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);

  Component* parent() const { return parent_; }
  std::shared_ptr<Group> group() const { return group_.lock(); }
  void SetGroup(const std::shared_ptr<Group>& group);
  // The scene object is active: visible up a chain of parents that reaches the root.
  bool onStage() const;
  bool disposed() const { return disposed_; }

  // Free slot for the owner's data (for example a controller object).
  std::any data;

  engine::SceneObject* sceneObject() const { return so_.get(); }

  // The text an object shows: a text field's text, a label's or button's title.
  virtual std::string text() const { return {}; }
  virtual void SetText(std::string) {}
  virtual std::string icon() const { return {}; }
  virtual void SetIcon(std::string) {}

  Event<InputEvent&> onClick;
  // A touch that lands on the object or a child begins here and goes on up to the root; its
  // moves and its end reach the same objects (those it began on).
  Event<InputEvent&> onTouchBegin;
  Event<InputEvent&> onTouchMove;
  Event<InputEvent&> onTouchEnd;
  // Whether a click that lands here or on a child stops here.
  virtual bool clickable() const { return !onClick.empty(); }
  // Whether the object's own area takes touches (containers pass them through by default).
  virtual bool opaqueToTouch() const { return true; }

  void RemoveFromParent();
  // Centres the object in its parent (the root when it has none).
  void Center();
  // Gives the object the root's size.
  void MakeFullScreen();

  engine::Vector2 LocalToRoot(engine::Vector2 local = {}) const;
  engine::Vector2 RootToLocal(engine::Vector2 rootPoint) const;
  engine::Vector2 LocalToParent(engine::Vector2 local) const;
  engine::Vector2 ParentToLocal(engine::Vector2 p) const;

  // Detaches the object, disposes its content, destroys its scene object and clears its
  // listeners and data. A disposed object ignores further changes.
  void Dispose();

  template <class T>
  std::shared_ptr<T> As() const {
    return std::dynamic_pointer_cast<T>(std::const_pointer_cast<Object>(weak_from_this().lock()));
  }
  Ptr self() const { return std::const_pointer_cast<Object>(weak_from_this().lock()); }

  // Disposes every live object (tests and teardown).
  static void DisposeAll();
  static size_t liveCount();

 protected:
  virtual void OnSizeChanged() {}
  virtual void OnDispose() {}
  // A click landed on this object (touchable, on stage); the default calls the listeners.
  virtual void HandleClick(InputEvent& event) { onClick.Call(event); }
  void DestroySceneObject();
  void UpdateActive();

 private:
  friend class Component;
  friend class Group;
  friend class Root;
  friend struct Registry;

  Kind kind_;
  uint32_t id_;
  std::string name_;
  // The position lives in the toolkit's own array of positions, next to those of the objects
  // made about the same time, so a loop that places many objects touches few memory pages.
  engine::Vector2* xy_;
  float width_ = 0, height_ = 0;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  float pivotX_ = 0, pivotY_ = 0;
  bool pivotAsAnchor_ = false;
  float alpha_ = 1;
  bool visible_ = true;
  bool touchable_ = true;
  bool disposed_ = false;
  int sortingOrder_ = 0;
  Component* parent_ = nullptr;
  mutable size_t childSlot_ = 0;  // the place among the parent's children, checked before use
  std::weak_ptr<Group> group_;
  std::shared_ptr<engine::SceneObject> so_;
  Object* prevLive_ = nullptr;
  Object* nextLive_ = nullptr;
};

// The scene object under which detached UI objects wait (nullptr: the toolkit's own).
void SetParking(engine::SceneObject* parking);
engine::SceneObject* Parking();

}  // namespace ui
