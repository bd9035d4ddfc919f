#pragma once
// The root (stage) of the UI: content scaling from the device screen to the design size,
// touch and resize events, popups, and simulated touches and clicks.
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/ui/component.h"

namespace ui {

enum class ScreenMatchMode { MatchWidthOrHeight, MatchWidth, MatchHeight };
enum class PopupDirection { Auto, Up, Down };

class Root : public Component {
 public:
  Root();
  ~Root() override;

  // The root, made on first use.
  static Root& inst();
  static std::shared_ptr<Root> instPtr();
  // Disposes the root and every UI object (tests).
  static void ResetInstance();

  // Lays the UI out for a design size: the root takes the design size scaled to the screen
  // (MatchWidthOrHeight: by width or height, whichever fits whole).
  void SetContentScaleFactor(int designWidth, int designHeight,
                             ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);
  // The device screen in pixels (1080 x 2160 until set); a change calls onSizeChanged, as
  // does a change of the root's size.
  void SetScreenSize(int width, int height);
  engine::Vector2 screenSize() const { return screen_; }
  float contentScaleFactor() const { return scale_; }
  engine::Vector2 ScreenToRoot(engine::Vector2 screen) const;
  engine::Vector2 RootToScreen(engine::Vector2 rootPoint) const;

  // onTouchBegin (of every touch), onTouchMove and onTouchEnd come from Object.
  Event<Root&> onSizeChanged;

  // Shows an object as a popup of the root beside the target (below, above, or below when
  // it fits and else above), kept inside the root; with no target at the last touch.
  void ShowPopup(const Ptr& popup, Object* target = nullptr, PopupDirection dir = PopupDirection::Down);
  // Hides one popup (the others stay), or every popup when none is given.
  void HidePopup(Object* popup = nullptr);
  bool HasAnyPopup() const;
  // Moves each shown popup the least that puts its box (at rest: unscaled, unturned) inside
  // the root, its top-left corner first when it is larger. Runs at the end of every frame,
  // after whatever placed the popups.
  void KeepPopupsInside();
  bool IsPopupShowing(const Object& popup) const;

  // The topmost touchable object at a root point, or nullptr.
  Ptr HitTest(engine::Vector2 rootPoint) const;
  // A tap at a point: the touch begins (onTouchBegin from the object it lands on up to the
  // root, then popups outside it close) and ends there.
  void Touch(engine::Vector2 rootPoint);
  // One finger's touch. A move or an end reaches the objects the touch began on; an unknown
  // finger is ignored, as is a second finger while multi-touch is off (engine settings).
  void TouchBegin(int touchId, engine::Vector2 rootPoint);
  void TouchMove(int touchId, engine::Vector2 rootPoint);
  void TouchEnd(int touchId, engine::Vector2 rootPoint);
  // A tap at a point: the touch, then a click on what it landed on. True when a click was
  // delivered.
  bool Click(engine::Vector2 rootPoint);
  // A tap on an object (at its centre): delivered only when the object is on stage and it
  // and every parent up to the root are touchable.
  bool Click(Object& target);
  // The click of a tap that went down on `landed` and came up there (the touch itself already
  // delivered): to the first clickable object or list item on the way up, as Click does. True
  // when a click was delivered.
  bool ClickLanded(Object& landed, engine::Vector2 rootPoint);
  // Whether a click on the object would be delivered now.
  bool CanReach(const Object& target) const;
  engine::Vector2 lastTouchPosition() const { return lastTouch_; }

 protected:
  void OnDispose() override;

 private:
  void Relayout(bool screenChanged = false);
  void ClosePopupsOutside(const Object* touched);
  void ClosePopupsFrom(size_t index);
  bool Deliver(Object& landed, engine::Vector2 point);
  struct Finger {
    int id;
    std::vector<std::weak_ptr<Object>> chain;  // from the object touched up to the root
  };
  // Begins a touch on the object (nullptr: the root alone); returns the chain it reached.
  std::vector<std::weak_ptr<Object>> Begin(int touchId, engine::Vector2 point, Object* landed);
  static void Send(Event<InputEvent&> Object::*event, const std::vector<std::weak_ptr<Object>>& chain,
                   InputEvent& ev);
  std::vector<Finger>::iterator FindFinger(int touchId);
  void Follow(Event<InputEvent&> Object::*event, int touchId, engine::Vector2 point, bool end);

  engine::Vector2 screen_{1080, 2160};
  engine::Vector2 design_{1080, 2160};
  ScreenMatchMode mode_ = ScreenMatchMode::MatchWidthOrHeight;
  float scale_ = 1;
  engine::Vector2 lastTouch_;
  std::vector<std::weak_ptr<Object>> popups_;  // oldest first
  std::vector<Finger> fingers_;                // touches down, oldest first
  bool keeperAttached_ = false;
};

}  // namespace ui
