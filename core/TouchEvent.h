#pragma once
// One-finger panning (with inertia) and two-finger zooming of a UI list, driven by the touches
// on the list's first child (a button covering its content).
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/tween/tween.h"
#include "platform/ui/object.h"

namespace ui {
class List;
}

enum class TouchModel { None = 0, Slide = 1, Zoom = 2 };

class TouchEvent {
 public:
  TouchEvent() = default;
  ~TouchEvent();
  TouchEvent(const TouchEvent&) = delete;
  TouchEvent& operator=(const TouchEvent&) = delete;

  std::weak_ptr<ui::List> scroll;
  TouchModel model = TouchModel::None;
  // The fingers down on the list, in touch order, at their latest positions.
  std::vector<ui::InputEvent> events;
  engine::Vector2 curSlideXY;
  engine::Vector2 curInertiaXY;  // the last slide step
  engine::Vector2 curZoomXY1;
  engine::Vector2 curZoomXY2;
  float speed = 1;         // pan factor
  float aSpeed = 0.2f;     // inertia factor
  float sSpeed = 0.001f;   // zoom per pixel of finger distance
  float sourceScale = 1;
  float oldScale = 1;      // the scale last applied to the list
  float scale = 1;
  float minScale = 1;
  float maxScale = 1.5f;
  bool inertia = true;
  bool enabled = true;
  tween::Tween inertiaTweener;

  void SetTarget(ui::List* s);
  // Off: inertia stops, the fingers are forgotten and the gesture ends.
  void SetEnabled(bool open);
  // Zooms by the offset, within the scale bounds, keeping the view centred.
  void SwitchScale(float offScale);
  // Back to sourceScale at the root's size.
  void Reset();

 private:
  void SwitchModel();
  void OnBegin(const ui::InputEvent& evt);
  void OnMove(const ui::InputEvent& evt);
  void OnEnd(const ui::InputEvent& evt);
  void OnSlide();
  void OnZoom();
  void OnInertia();
  void StopInertia();
  void SetXY(float x, float y);
  void MouseScrollWheel();
  void Unlisten();

  std::weak_ptr<ui::Object> button_;
  int beginListener_ = 0;
  int moveListener_ = 0;
  int endListener_ = 0;
  tween::Tween wheelTweener_;
};
