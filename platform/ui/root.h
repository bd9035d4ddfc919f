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

  Event<InputEvent&> onTouchBegin;
  Event<Root&> onSizeChanged;

  // Shows an object as a popup of the root beside the target (below, above, or below when
  // it fits and else above), kept inside the root; with no target at the last touch.
  void ShowPopup(const Ptr& popup, Object* target = nullptr, PopupDirection dir = PopupDirection::Down);
  // Hides one popup (and the popups opened after it), or every popup when none is given.
  void HidePopup(Object* popup = nullptr);
  bool HasAnyPopup() const;
  bool IsPopupShowing(const Object& popup) const;

  // The topmost touchable object at a root point, or nullptr.
  Ptr HitTest(engine::Vector2 rootPoint) const;
  // A touch that begins at a point: onTouchBegin, then popups outside it close.
  void Touch(engine::Vector2 rootPoint);
  // A tap at a point: the touch, then a click on what it landed on. True when a click was
  // delivered.
  bool Click(engine::Vector2 rootPoint);
  // A tap on an object (at its centre): delivered only when the object is on stage and it
  // and every parent up to the root are touchable.
  bool Click(Object& target);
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

  engine::Vector2 screen_{1080, 2160};
  engine::Vector2 design_{1080, 2160};
  ScreenMatchMode mode_ = ScreenMatchMode::MatchWidthOrHeight;
  float scale_ = 1;
  engine::Vector2 lastTouch_;
  std::vector<std::weak_ptr<Object>> popups_;  // oldest first
};

}  // namespace ui
