/*
 * Drives pooled UI elements from Get to their return. Get records the element in usingAnimations,
 * the setters store content, positions and control points, and TweenMove or PlayAni starts a
 * tween, a transition or both. The run that carries the completion callback leads to Finish, which
 * runs onComplete and then Remove. Positions must be set before the start, because Move reads the
 * view's position and endXY when it creates the tween; delay and ease act on that tween. Callbacks
 * hold weak references, so an element may die while something is still running.
 */
#include "view/UIAnimation.h"

#include <algorithm>
#include <initializer_list>
#include <random>

#include "core/AnimatorComponent.h"
#include "core/PoolerManager.h"
#include "core/ReflectFields.h"
#include "platform/async/scheduler.h"
#include "platform/engine/clock.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "view/ETManager.h"
#include "view/UIHolder.h"

TORVESSA_FIELDS(UIAnimation, numText, nameText, title, icon, model, Animator)

namespace {

using engine::Vector2;

constexpr engine::Color kWhite{1, 1, 1, 1};
const std::string kIdleState = "IdleNormal";

std::function<float()>& RandomSource() {
  static std::function<float()> source;
  return source;
}

float Uniform() {
  if (RandomSource()) return RandomSource()();
  static std::mt19937 generator(static_cast<uint32_t>(engine::Clock::UtcNowMs()));
  return std::uniform_real_distribution<float>(0, 1)(generator);
}

// The element behind a callback, while it lives.
std::shared_ptr<UIAnimation> Lock(const std::weak_ptr<BaseComponent>& self) {
  return std::static_pointer_cast<UIAnimation>(self.lock());
}

void ShowText(ui::TextField* field, const std::string& text, engine::Color color) {
  if (field == nullptr) return;
  field->SetVisible(true);
  field->SetText(text);
  field->SetColor(color);
}

}  // namespace

// ---- taking and giving back ----

UIAnimation* UIAnimation::Get(const std::string& componentName) { return Get(defualtPkgName, componentName); }

UIAnimation* UIAnimation::Get(const std::string& packageName, const std::string& componentName) {
  return Get(packageName, componentName, &ui::Root::inst());
}

UIAnimation* UIAnimation::Get(const std::string& packageName, const std::string& componentName,
                              ui::Component* parent) {
  auto* element =
      UIManager::GetGComponentAndBindComponent<ui::Component, UIAnimation>(parent, packageName, componentName, "", true);
  if (element == nullptr) return nullptr;
  usingAnimations.push_back(std::static_pointer_cast<UIAnimation>(element->shared_from_this()));
  return element;
}

void UIAnimation::SetView(ui::Component* component) {
  view = component;
  if (view == nullptr) return;
  view->SetSortingOrder(kSortingOrder);
  UIManager::AutoBindGObject(this, view);
  view->SetTouchable(false);
}

void UIAnimation::Reset() {
  // Changes the number that a pending LoadModel compares, so a model asked for before this reset
  // is not shown after it.
  ++uses_;
  for (ui::Object* child : std::initializer_list<ui::Object*>{numText, nameText, title, icon, model})
    if (child != nullptr) child->SetVisible(false);
  timeScale = 1;
  // Only the flags are cleared; the control points keep their old values, which Step ignores until
  // a flag is set again.
  useP2 = useP3 = false;
  tween.Kill(false);
  tween = {};
  onComplete = nullptr;
  if (view == nullptr) return;
  for (const auto& transition : view->transitions()) {
    transition->Stop(false, false);
    transition->ClearHooks();
  }
}

void UIAnimation::Dispose() {
  UIComponent::Dispose();
  // Animator was bound from the hosted model, which is taken out of the graph next, so the pointer
  // must not outlast it.
  Animator = nullptr;
  if (model != nullptr) UIHolder::SetGGraph(model, nullptr, false, true);
}

bool UIAnimation::InUse() const {
  return std::any_of(usingAnimations.begin(), usingAnimations.end(),
                     [this](const auto& weak) { return weak.lock().get() == this; });
}

void UIAnimation::Remove() {
  std::erase_if(usingAnimations, [this](const auto& weak) {
    auto element = weak.lock();
    return !element || element.get() == this;
  });
  UIManager::PutGComponet(this);
}

void UIAnimation::Finish() {
  // The callback runs before the element is given back, so it can still read the view. The copy
  // keeps the function alive if it resets or replaces onComplete.
  if (auto callback = onComplete) callback();
  Remove();
}

void UIAnimation::KillAll() {
  // Works on a copy because Remove erases from usingAnimations. Remove is called directly instead
  // of Finish, so this path does not itself run onComplete.
  auto elements = usingAnimations;
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (auto element = it->lock()) {
      element->Reset();
      element->Remove();
    }
  }
  usingAnimations.clear();
}

void UIAnimation::ResetForTests() {
  usingAnimations.clear();
  timeScaleGlobal = 1;
  RandomSource() = nullptr;
}

// ---- speed ----

void UIAnimation::ApplySpeed() {
  tween.SetSpeed(Speed());
  if (view == nullptr) return;
  for (const auto& transition : view->transitions()) transition->SetTimeScale(Speed());
}

void UIAnimation::SetTimeScaleGlobal(float t) {
  if (t == timeScaleGlobal) return;
  timeScaleGlobal = t;
  // Tweens and transitions hold the speed they were given, so a new global factor must be pushed
  // to each live element. With timeScale 2 and a global factor of 0.5 the speed is 1.
  for (const auto& weak : std::vector(usingAnimations))
    if (auto element = weak.lock()) element->ApplySpeed();
}

UIAnimation* UIAnimation::SetTimeScale(float t) {
  timeScale = t;
  ApplySpeed();
  return this;
}

void UIAnimation::SetRandomSource(std::function<float()> source) { RandomSource() = std::move(source); }

// ---- content ----

UIAnimation* UIAnimation::SetSortingOrder(int order) {
  if (view != nullptr) view->SetSortingOrder(order);
  return this;
}

UIAnimation* UIAnimation::SetNum(const std::string& text) { return SetNum(text, kWhite); }

UIAnimation* UIAnimation::SetNum(const std::string& text, engine::Color color) {
  ShowText(numText, text, color);
  return this;
}

UIAnimation* UIAnimation::SetName(const std::string& text) { return SetName(text, kWhite); }

UIAnimation* UIAnimation::SetName(const std::string& text, engine::Color color) {
  ShowText(nameText, text, color);
  return this;
}

UIAnimation* UIAnimation::SetTitle(const std::string& text) {
  if (title != nullptr) {
    title->SetVisible(true);
    title->SetText(text);
  }
  return this;
}

UIAnimation* UIAnimation::SetIcon(const std::string& url) {
  if (icon != nullptr) {
    icon->SetVisible(true);
    icon->SetUrl(url);
  }
  return this;
}

UIAnimation* UIAnimation::SetController(const std::string& name, int page) {
  if (view == nullptr) return this;
  if (auto controller = view->GetController(name)) controller->SetSelectedIndex(page);
  return this;
}

UIAnimation* UIAnimation::SetModel(const std::string& name) {
  if (model == nullptr) return this;
  model->SetVisible(true);
  // The load can finish after this use has ended, so it gets a weak reference and the current use
  // number instead of a plain pointer.
  async::Spawn(LoadModel(weak_from_this(), uses_, name), "UIAnimation.SetModel");
  return this;
}

async::Task<void> UIAnimation::LoadModel(std::weak_ptr<BaseComponent> self, uint32_t use, std::string name) {
  engine::SceneObject* go = co_await PoolerManager::GetAsync(name + "_UI");
  if (go == nullptr) {
    engine::Log::Warning("UIAnimation: no model " + name + "_UI in the pool's assets");
    co_return;
  }
  auto element = Lock(self);
  // The element may have changed during the wait. The use number catches one that was reset since,
  // InUse one that was given back but not yet reset; either way the loaded model returns to its
  // pool.
  if (!element || element->uses_ != use || !element->InUse() || element->model == nullptr) {
    PoolerManager::Set(go);  // the element was given back meanwhile
    co_return;
  }
  go->localScale = {scale, scale, scale};
  go->localEulerAngles = {0, 180, 0};
  go->localPosition = defaultPosition;
  UIHolder::SetGGraph(element->model, go, false, true);
  ETManager::AutoBindSceneObject(element.get(), go);
  if (element->Animator != nullptr) element->Animator->Play(kIdleState);
}

// ---- positions ----

Vector2 UIAnimation::Spread(float x, float y, float randomX, float randomY) {
  // The draw is shifted by half the range: x 100, range 40 and draw 0.25 give 100 + 10 - 20 = 90,
  // within 80 to 120. A zero range takes no draw, so it does not advance the random source.
  if (randomX != 0) x = x + Uniform() * randomX - randomX / 2;
  if (randomY != 0) y = y + Uniform() * randomY - randomY / 2;
  return {x, y};
}

Vector2 UIAnimation::CenteredOn(const ui::Object& target) const {
  Vector2 own = view != nullptr ? view->size() : Vector2{};
  // Works in root coordinates: a 100 x 40 target at 200, 100 and a 20 x 20 element give 240, 110.
  // Without a view the result is the target's centre.
  return target.LocalToRoot({0, 0}) + target.size() / 2 - own / 2;
}

UIAnimation* UIAnimation::SetXY(Vector2 xy) { return SetXY(xy.x, xy.y, 0, 0); }

UIAnimation* UIAnimation::SetXY(Vector2 xy, float randomX, float randomY) {
  return SetXY(xy.x, xy.y, randomX, randomY);
}

UIAnimation* UIAnimation::SetXY(const ui::Object* target, float randomX, float randomY) {
  if (target == nullptr) return this;
  return SetXY(CenteredOn(*target), randomX, randomY);
}

UIAnimation* UIAnimation::SetXY(float x, float y, float randomX, float randomY) {
  if (view == nullptr) return this;
  view->SetXY(Spread(x, y, randomX, randomY));
  // Stored after the random offset, since the curves in Step start from startXY and must begin
  // where the view stands.
  startXY = view->xy();
  return this;
}

UIAnimation* UIAnimation::SetEndXY(Vector2 xy) {
  endXY = xy;
  return this;
}

UIAnimation* UIAnimation::SetEndXY(const ui::Object* target, float randomX, float randomY) {
  if (target == nullptr) return this;
  Vector2 p = CenteredOn(*target);
  return SetEndXY(p.x, p.y, randomX, randomY);
}

UIAnimation* UIAnimation::SetEndXY(float x, float y, float randomX, float randomY) {
  endXY = Spread(x, y, randomX, randomY);
  return this;
}

UIAnimation* UIAnimation::SetP2BesselXY(Vector2 xy, float randomX, float randomY) {
  return SetP2BesselXY(xy.x, xy.y, randomX, randomY);
}

UIAnimation* UIAnimation::SetP2BesselXY(float randomX, float randomY) {
  // Reads the view's position and endXY now, so both must be set first. From 100, 0 to 300, 200
  // the point is 200, 100.
  Vector2 current = view != nullptr ? view->xy() : startXY;
  Vector2 mid = (current + endXY) / 2;
  return SetP2BesselXY(mid.x, mid.y, randomX, randomY);
}

UIAnimation* UIAnimation::SetP2BesselXY(const ui::Object* target, float randomX, float randomY) {
  if (target == nullptr) return this;
  return SetP2BesselXY(CenteredOn(*target), randomX, randomY);
}

UIAnimation* UIAnimation::SetP2BesselXY(float x, float y, float randomX, float randomY) {
  p2BesselXY = Spread(x, y, randomX, randomY);
  useP2 = true;
  return this;
}

UIAnimation* UIAnimation::SetP3BesselXY(Vector2 xy, float randomX, float randomY) {
  return SetP3BesselXY(xy.x, xy.y, randomX, randomY);
}

UIAnimation* UIAnimation::SetP3BesselXY(float randomX, float randomY) {
  Vector2 current = view != nullptr ? view->xy() : startXY;
  Vector2 third = (current + endXY) / 3;
  // The cubic curve needs both control points, so this overload sets the second one too, with its
  // own random offset.
  SetP2BesselXY(third.x, third.y, randomX, randomY);
  return SetP3BesselXY(third.x * 2, third.y * 2, randomX, randomY);
}

UIAnimation* UIAnimation::SetP3BesselXY(const ui::Object* target, float randomX, float randomY) {
  if (target == nullptr) return this;
  return SetP3BesselXY(CenteredOn(*target), randomX, randomY);
}

UIAnimation* UIAnimation::SetP3BesselXY(float x, float y, float randomX, float randomY) {
  // Sets just the third point; the cubic curve also reads p2BesselXY, which may hold a value from
  // an earlier use unless it is set as well.
  p3BesselXY = Spread(x, y, randomX, randomY);
  useP3 = true;
  return this;
}

Vector2 UIAnimation::SecondBesselCurve(float t, Vector2 p0, Vector2 p1, Vector2 p2) {
  float u = 1 - t;
  // At t 0 the result is p0 and at t 1 it is p2; at 0.5 the weights are 0.25, 0.5 and 0.25.
  return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
}

Vector2 UIAnimation::ThirdBesselCurve(float t, Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3) {
  float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t);
}

// ---- motion ----

void UIAnimation::Move(float duration) {
  if (view == nullptr) return;
  tween.Kill(false);
  std::weak_ptr<BaseComponent> self = weak_from_this();
  tween = TweenTo(view->xy(), endXY, duration, [self, duration](Vector2 straight) {
    if (auto element = Lock(self)) element->Step(straight, duration);
  });
  tween.SetSpeed(Speed());
}

void UIAnimation::Step(Vector2 straight, float duration) {
  if (view == nullptr) return;
  if (!useP2 && !useP3) {
    view->SetXY(straight);
    return;
  }
  // Curves follow the tween's own time; the ease shapes only the straight move.
  float t = duration > 0 ? std::clamp(tween.Elapsed() / duration, 0.0f, 1.0f) : 1.0f;
  // With both flags set the cubic curve wins. A 2 s move at 0.5 s elapsed gives t 0.25; a zero
  // duration gives t 1, which is the end point.
  view->SetXY(useP3 ? ThirdBesselCurve(t, startXY, p2BesselXY, p3BesselXY, endXY)
                    : SecondBesselCurve(t, startXY, p2BesselXY, endXY));
}

UIAnimation* UIAnimation::TweenMove(float duration) {
  Move(duration);
  std::weak_ptr<BaseComponent> self = weak_from_this();
  tween.OnComplete([self] {
    if (auto element = Lock(self)) element->Finish();
  });
  return this;
}

ui::Transition* UIAnimation::TransitionOrRemove(const std::string& transitionName) {
  auto transition = view != nullptr ? view->GetTransition(transitionName) : nullptr;
  if (!transition) {
    engine::Log::Error("UIAnimation: " + (view != nullptr ? view->name() : std::string("?")) +
                       " has no transition " + transitionName);
    // Without a transition nothing would end this use, so the element goes back at once and
    // onComplete is not run.
    Remove();
    return nullptr;
  }
  transition->SetTimeScale(Speed());
  return transition.get();
}

void UIAnimation::PlayThenFinish(ui::Transition& transition) {
  std::weak_ptr<BaseComponent> self = weak_from_this();
  // The transition holds this callback, so a strong pointer to itself could form an ownership
  // cycle.
  std::weak_ptr<ui::Transition> played = transition.shared_from_this();
  transition.Play([self, played] {
    // Hooks set for this run must not fire when the pooled element plays the transition again.
    if (auto t = played.lock()) t->ClearHooks();
    if (auto element = Lock(self)) element->Finish();
  });
}

UIAnimation* UIAnimation::TweenMove(const std::string& transitionName) {
  ui::Transition* transition = TransitionOrRemove(transitionName);
  if (transition == nullptr) return this;
  // With labels at 0.2 and 0.7 the move waits 0.2 and lasts 0.5. Missing labels fall back to the
  // transition's beginning and its total duration.
  float start = transition->GetLabelTime("start").value_or(0);
  float end = transition->GetLabelTime("end").value_or(transition->totalDuration());
  // The transition alone ends the use; the tween gets no completion callback here, so the two do
  // not both call Finish.
  PlayThenFinish(*transition);
  Move(end - start);
  tween.SetDelay(start);
  return this;
}

UIAnimation* UIAnimation::PlayAni(const std::string& transitionName) {
  if (ui::Transition* transition = TransitionOrRemove(transitionName)) PlayThenFinish(*transition);
  return this;
}

UIAnimation* UIAnimation::SetHook(const std::string& label, std::function<void()> callback,
                                  const std::string& transitionName) {
  if (view == nullptr) return this;
  if (auto transition = view->GetTransition(transitionName)) transition->SetHook(label, std::move(callback));
  return this;
}

UIAnimation* UIAnimation::SetDelay(float delay) {
  tween.SetDelay(delay);
  return this;
}

UIAnimation* UIAnimation::SetEase(tween::Ease ease) {
  tween.SetEase(ease);
  return this;
}

UIAnimation* UIAnimation::OnComplete(std::function<void()> callback) {
  // Holds one callback, so a later call replaces the earlier one. Finish is what runs it.
  onComplete = std::move(callback);
  return this;
}
