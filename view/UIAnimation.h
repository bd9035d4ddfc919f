#pragma once
// Pooled animated elements of the UI (a number, a name, a title, an icon, a 3D model) moved
// along a straight line or a Bezier curve, or played through one of their transitions. An
// element is taken with Get, configured with the setters (each returns the element), started
// with TweenMove or PlayAni, and goes back to its pool when the move or the transition ends,
// or with KillAll.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/engine/math.h"
#include "platform/tween/tween.h"
#include "view/UIComponent.h"

class AnimatorComponent;
namespace ui {
class Component;
class Graph;
class Loader;
class Object;
class TextField;
class Transition;
}  // namespace ui

class UIAnimation : public UIComponent {
 public:
  TORVESSA_REFLECT(UIAnimation, UIComponent)

  static inline const std::string defualtPkgName = "Common";
  static constexpr int kSortingOrder = 99;
  // Hosted models: their local position and scale.
  static constexpr engine::Vector3 defaultPosition{40, -80, 1000};
  static constexpr float scale = 60;

  // Multiplies every element's speed.
  static inline float timeScaleGlobal = 1;
  // The elements in use, in the order they were taken.
  static inline std::vector<std::weak_ptr<UIAnimation>> usingAnimations;

  engine::Vector2 startXY;
  engine::Vector2 endXY;
  engine::Vector2 p2BesselXY;
  engine::Vector2 p3BesselXY;
  bool useP2 = false;
  bool useP3 = false;
  float timeScale = 1;
  tween::Tween tween;
  std::function<void()> onComplete;

  ui::TextField* numText = nullptr;
  ui::TextField* nameText = nullptr;
  ui::TextField* title = nullptr;
  ui::Loader* icon = nullptr;
  ui::Graph* model = nullptr;
  AnimatorComponent* Animator = nullptr;  // bound from the hosted model

  // An element of "Common" (or of the package) taken from its pool under parent (the UI root).
  static UIAnimation* Get(const std::string& componentName);
  static UIAnimation* Get(const std::string& packageName, const std::string& componentName);
  static UIAnimation* Get(const std::string& packageName, const std::string& componentName, ui::Component* parent);

  static void SetTimeScaleGlobal(float t);
  // Every element in use, newest first: reset and given back.
  static void KillAll();
  static engine::Vector2 SecondBesselCurve(float t, engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2);
  static engine::Vector2 ThirdBesselCurve(float t, engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2,
                                          engine::Vector2 p3);
  // Uniform draws in [0, 1] for the random offsets; empty: the element generator (seeded from
  // the clock).
  static void SetRandomSource(std::function<float()> source);

  void SetView(ui::Component* component) override;
  void Reset() override;
  void Dispose() override;

  ui::Component* GetTarget() const { return view; }
  UIAnimation* SetSortingOrder(int order);
  UIAnimation* SetNum(const std::string& text);
  UIAnimation* SetNum(const std::string& text, engine::Color color);
  UIAnimation* SetName(const std::string& text);
  UIAnimation* SetName(const std::string& text, engine::Color color);
  UIAnimation* SetTitle(const std::string& text);
  UIAnimation* SetIcon(const std::string& url);
  // Shows the pooled model "<name>_UI" in the model graph (loaded asynchronously).
  UIAnimation* SetModel(const std::string& name);
  UIAnimation* SetController(const std::string& name, int page);

  // Positions; random offsets spread a coordinate by up to half the range either way.
  UIAnimation* SetXY(engine::Vector2 xy);
  UIAnimation* SetXY(engine::Vector2 xy, float randomX, float randomY);
  // Centred on the target.
  UIAnimation* SetXY(const ui::Object* target, float randomX, float randomY);
  UIAnimation* SetXY(float x, float y, float randomX, float randomY);
  UIAnimation* SetEndXY(engine::Vector2 xy);
  UIAnimation* SetEndXY(const ui::Object* target, float randomX, float randomY);
  UIAnimation* SetEndXY(float x, float y, float randomX, float randomY);
  UIAnimation* SetP2BesselXY(engine::Vector2 xy, float randomX, float randomY);
  // Midway between the element and the end.
  UIAnimation* SetP2BesselXY(float randomX, float randomY);
  UIAnimation* SetP2BesselXY(const ui::Object* target, float randomX, float randomY);
  UIAnimation* SetP2BesselXY(float x, float y, float randomX, float randomY);
  UIAnimation* SetP3BesselXY(engine::Vector2 xy, float randomX, float randomY);
  // Both control points from the sums of the element's and the end's coordinates.
  UIAnimation* SetP3BesselXY(float randomX, float randomY);
  UIAnimation* SetP3BesselXY(const ui::Object* target, float randomX, float randomY);
  UIAnimation* SetP3BesselXY(float x, float y, float randomX, float randomY);

  // Apply to the running move, so they come after TweenMove.
  UIAnimation* SetDelay(float delay);
  UIAnimation* SetEase(tween::Ease ease);
  UIAnimation* SetTimeScale(float t);
  UIAnimation* OnComplete(std::function<void()> callback);
  UIAnimation* SetHook(const std::string& label, std::function<void()> callback, const std::string& transitionName);
  // Moves to the end over the duration, then gives the element back.
  UIAnimation* TweenMove(float duration);
  // Plays the transition and moves from its label "start" to its label "end".
  UIAnimation* TweenMove(const std::string& transitionName);
  UIAnimation* PlayAni(const std::string& transitionName);

  static void ResetForTests();

 private:
  float Speed() const { return timeScale * timeScaleGlobal; }
  void ApplySpeed();
  void Move(float duration);
  void Step(engine::Vector2 straight, float duration);
  void Finish();
  void Remove();
  // The transition of that name, or nullptr (logged, and the element given back).
  ui::Transition* TransitionOrRemove(const std::string& transitionName);
  void PlayThenFinish(ui::Transition& transition);
  engine::Vector2 CenteredOn(const ui::Object& target) const;
  static engine::Vector2 Spread(float x, float y, float randomX, float randomY);
  static async::Task<void> LoadModel(std::weak_ptr<BaseComponent> self, uint32_t use, std::string name);
  bool InUse() const;

  // Counts the takes, so that a late model load can tell it belongs to an earlier use.
  uint32_t uses_ = 0;
};
