/*
 * Turns touches on a list's first child into scroll positions and scale changes of that list.
 * SetTarget attaches the three listeners; after that the number of entries in events decides the
 * gesture, and SwitchModel must follow a change to events so that the gesture and its starting
 * positions match. Moves are measured against those positions, which advance with each step.
 * Lifting a finger during a slide can leave a short tween gliding on, and in the editor the mouse
 * wheel feeds the same scaling path as two fingers.
 */
#include "core/TouchEvent.h"

#include <algorithm>
#include <cmath>

#include "core/EditorExtension.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"

namespace {

// Halves to the even neighbour.
float RoundEven(double v) { return static_cast<float>(std::nearbyint(v)); }

constexpr float kWheelFactor = 0.2f;
constexpr float kWheelTweenSeconds = 5184000;  // the wheel is read for as long as the app runs
constexpr float kInertiaSeconds = 1;

}  // namespace

TouchEvent::~TouchEvent() {
  // The listeners and both tweens capture this, so they must be gone before the object is.
  Unlisten();
  inertiaTweener.Kill(false);
  wheelTweener_.Kill(false);
}

void TouchEvent::Unlisten() {
  if (auto button = button_.lock()) {
    button->onTouchBegin.Remove(beginListener_);
    button->onTouchMove.Remove(moveListener_);
    button->onTouchEnd.Remove(endListener_);
  }
  button_.reset();
}

void TouchEvent::SetTarget(ui::List* s) {
  Unlisten();
  scroll.reset();
  events.clear();
  if (s == nullptr) {
    SwitchModel();
    return;
  }
  // Only a weak reference is kept, so the list may die first; the methods that move or resize it
  // lock the reference and return when it is gone.
  scroll = std::static_pointer_cast<ui::List>(s->self());
  // The list's own touch handling gives way.
  s->onTouchBegin.Clear();
  s->onTouchMove.Clear();
  s->onTouchEnd.Clear();
  if (auto button = s->GetChildAt(0)) {
    button_ = button;
    beginListener_ = button->onTouchBegin.Add([this](ui::InputEvent& evt) { OnBegin(evt); });
    moveListener_ = button->onTouchMove.Add([this](ui::InputEvent& evt) { OnMove(evt); });
    endListener_ = button->onTouchEnd.Add([this](ui::InputEvent& evt) { OnEnd(evt); });
  } else {
    engine::Log::Warning("TouchEvent: the list " + s->name() + " has no child to take touches");
  }
  SwitchModel();
  MouseScrollWheel();
}

void TouchEvent::SetEnabled(bool open) {
  enabled = open;
  if (open) return;
  StopInertia();
  events.clear();
  SwitchModel();
}

void TouchEvent::SwitchModel() {
  // The baseline restarts at the current positions, so going from two fingers to one does not make
  // the list jump.
  if (events.size() == 1) {
    model = TouchModel::Slide;
    curSlideXY = events[0].position;
  } else if (events.size() == 2) {
    model = TouchModel::Zoom;
    curZoomXY1 = events[0].position;
    curZoomXY2 = events[1].position;
  } else {
    model = TouchModel::None;
  }
}

void TouchEvent::OnBegin(const ui::InputEvent& evt) {
  if (!enabled) return;
  // This also zeroes the last step, so a tap without movement starts no glide when it ends.
  StopInertia();
  events.push_back(evt);
  SwitchModel();
}

void TouchEvent::OnMove(const ui::InputEvent& evt) {
  if (!enabled) return;
  for (ui::InputEvent& finger : events)
    if (finger.touchId == evt.touchId) finger.position = evt.position;
  // Both are called because each returns unless the model is its own.
  OnSlide();
  OnZoom();
}

void TouchEvent::OnEnd(const ui::InputEvent& evt) {
  if (!enabled) return;
  // Inertia comes before the erase: once the last finger is removed, the model is None and
  // OnInertia would refuse.
  OnInertia();
  std::erase_if(events, [&](const ui::InputEvent& finger) { return finger.touchId == evt.touchId; });
  SwitchModel();
}

void TouchEvent::OnSlide() {
  auto list = scroll.lock();
  if (model != TouchModel::Slide || !list || events.empty()) return;
  engine::Vector2 p = events[0].position;
  // The sign flips because the content follows the finger: a finger moving 10 to the right lowers
  // the scroll position by 10 at speed 1.
  engine::Vector2 step = (p - curSlideXY) * -1;
  const ui::ScrollPane& pane = list->scrollPane();
  SetXY(speed * step.x + pane.posX(), speed * step.y + pane.posY());
  curSlideXY = p;
  curInertiaXY = step;
}

void TouchEvent::OnZoom() {
  if (model != TouchModel::Zoom || events.size() < 2) return;
  float before = engine::Vector2::Distance(curZoomXY1, curZoomXY2);
  curZoomXY1 = events[0].position;
  curZoomXY2 = events[1].position;
  float after = engine::Vector2::Distance(curZoomXY1, curZoomXY2);
  SwitchScale((after - before) * sSpeed);
}

void TouchEvent::OnInertia() {
  if (!inertia || model != TouchModel::Slide || curInertiaXY.sqrMagnitude() < 1e-10f) return;
  inertiaTweener.Kill(false);
  // The factor eases from 1 to 0 and each update adds a share of the last step: with a step of 10
  // and aSpeed 0.2, the first updates move about 2 and later ones less.
  inertiaTweener = tween::FromTo<float>(1, 0, kInertiaSeconds, [this](float x) {
                     auto list = scroll.lock();
                     if (!list) return;
                     ui::ScrollPane& pane = list->scrollPane();
                     pane.SetPosX(curInertiaXY.x * x * aSpeed + pane.posX());
                     pane.SetPosY(curInertiaXY.y * x * aSpeed + pane.posY());
                   }).SetEase(tween::Ease::OutQuad);
}

void TouchEvent::StopInertia() {
  curInertiaXY = {};
  inertiaTweener.Kill(false);
}

void TouchEvent::SwitchScale(float offScale) {
  scale = std::clamp(scale + offScale, minScale, maxScale);
  if (scale == oldScale) return;
  scale = static_cast<float>(std::nearbyint(static_cast<double>(scale) * 100) / 100);
  oldScale = scale;
  auto list = scroll.lock();
  if (!list) return;
  const ui::Root& root = ui::Root::inst();
  engine::Vector2 before = list->size();
  // Dividing by the scale keeps the drawn size equal to the root: a width of 1000 at scale 1.25
  // becomes 800, drawn as 1000.
  list->SetSize(RoundEven(root.width() / scale), RoundEven(root.height() / scale));
  list->SetScale(scale, scale);
  engine::Vector2 after = list->size();
  const ui::ScrollPane& pane = list->scrollPane();
  // Half the lost size goes to the scroll position: shrinking from 1000 to 800 adds 100, which
  // holds the centre.
  SetXY((before.x - after.x) * 0.5f + pane.posX(), (before.y - after.y) * 0.5f + pane.posY());
}

void TouchEvent::Reset() {
  if (scale == sourceScale) return;
  scale = oldScale = sourceScale;
  auto list = scroll.lock();
  if (!list) return;
  const ui::Root& root = ui::Root::inst();
  list->SetSize(root.width(), root.height());
  list->SetScale(sourceScale, sourceScale);
}

void TouchEvent::SetXY(float x, float y) {
  auto list = scroll.lock();
  if (!list) return;
  list->scrollPane().SetPosX(RoundEven(x));
  list->scrollPane().SetPosY(RoundEven(y));
}

void TouchEvent::MouseScrollWheel() {
  if (!EditorExtension::isEditor) return;
  wheelTweener_.Kill(false);
  // The tween has no setter and serves only as a repeating callback; killing the former one first
  // keeps a second SetTarget from doubling the wheel's effect.
  wheelTweener_ = tween::FromTo<int>(0, 1, kWheelTweenSeconds, {}).OnUpdate([this] {
    float axis = engine::Input::GetAxis("Mouse ScrollWheel");
    if (axis != 0) SwitchScale(axis * kWheelFactor);
  });
}
