/*
 * Runs a timeline as a small state machine driven by the ticker. Play resets the progress state
 * and registers the object; Tick then turns frame time into elapsed_, ApplyAt writes the item
 * values for that time, FireLabels calls the hooks passed, and the end leads to another run or to
 * Finish. Hooks and callbacks may call Play or Stop on the same object, so run_ changes with both
 * and is compared after hooks have run.
 */
#include "platform/ui/transition.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/ui/component.h"
#include "platform/ui/controller.h"

namespace ui {

Transition::Transition(std::string name, std::vector<TransitionItem> items,
                       std::vector<std::pair<std::string, float>> labels)
    : name_(std::move(name)), items_(std::move(items)), labels_(std::move(labels)) {
  // FireLabels walks this list with one cursor and stops at the first later label, so it must be
  // in time order; the stable sort keeps labels of equal time in the order given.
  std::stable_sort(labels_.begin(), labels_.end(), [](auto& a, auto& b) { return a.second < b.second; });
  for (auto& item : items_) {
    item.time = std::max(0.0f, item.time);
    item.duration = std::max(0.0f, item.duration);
    total_ = std::max(total_, item.time + item.duration);
  }
  for (auto& l : labels_) {
    l.second = std::max(0.0f, l.second);
    total_ = std::max(total_, l.second);
  }
  done_.assign(items_.size(), false);
}

Transition::~Transition() = default;

std::optional<float> Transition::GetLabelTime(std::string_view label) const {
  for (auto& l : labels_)
    if (l.first == label) return l.second;
  return std::nullopt;
}

void Transition::SetTimeScale(float scale) { timeScale_ = std::max(0.0f, scale); }

void Transition::SetAutoPlay(bool on, int times, float delay) {
  autoPlay_ = on;
  autoPlayTimes_ = times;
  autoPlayDelay_ = std::max(0.0f, delay);
  if (on && owner_) owner_->AttachAutoPlay();
}

void Transition::Play(std::function<void()> onComplete, int times, float delay) {
  auto self = weak_from_this().lock();
  if (!owner_ || !self) {
    engine::Log::Warning("ui: transition \"" + name_ + "\" belongs to no component");
    return;
  }
  if (playing_) Stop(true, false);
  ++run_;
  onComplete_ = std::move(onComplete);
  // Zero counts as one run; a negative count is not decremented in Tick, so it never reaches zero
  // and loops without end.
  loopsLeft_ = times == 0 ? 1 : times;
  delayLeft_ = std::max(0.0f, delay);
  elapsed_ = 0;
  nextLabel_ = 0;
  done_.assign(items_.size(), false);
  playing_ = true;
  if (delayLeft_ <= 0) ApplyAt(0);
  StartTicking(self);
}

void Transition::Stop(bool setToComplete, bool processCallback) {
  if (!playing_) return;
  // State is cleared and the callback moved out before anything is called, so a callback that
  // calls Play starts afresh and its new onComplete_ isn't overwritten.
  playing_ = false;
  ++run_;
  auto callback = std::move(onComplete_);
  onComplete_ = nullptr;
  if (setToComplete) ApplyEnd();
  if (processCallback && callback) engine::Guarded("transition completion", callback);
}

bool Transition::SetHook(std::string_view label, std::function<void()> callback) {
  if (!GetLabelTime(label)) {
    engine::Log::Warning("ui: transition \"" + name_ + "\" has no label \"" + std::string(label) + "\"");
    return false;
  }
  for (auto& h : hooks_) {
    if (h.first == label) {
      h.second = std::move(callback);
      return true;
    }
  }
  hooks_.emplace_back(std::string(label), std::move(callback));
  return true;
}

void Transition::ClearHooks() { hooks_.clear(); }

Object* Transition::Target(const TransitionItem& item) const {
  if (!owner_) return nullptr;
  if (item.target.empty()) return owner_;
  return owner_->GetChild(item.target).get();
}

namespace {

void ApplyValue(Object& target, const TransitionItem& item, const float* v) {
  switch (item.action) {
    case TransitionAction::XY: target.SetXY(v[0], v[1]); break;
    case TransitionAction::Size: target.SetSize(v[0], v[1]); break;
    case TransitionAction::Scale: target.SetScale(v[0], v[1]); break;
    case TransitionAction::Alpha: target.SetAlpha(v[0]); break;
    case TransitionAction::Rotation: target.SetRotation(v[0]); break;
    case TransitionAction::Visible: target.SetVisible(item.visible); break;
    case TransitionAction::Controller:
      if (auto* c = dynamic_cast<Component*>(&target))
        if (auto ctrl = c->GetController(item.controller)) ctrl->SetSelectedIndex(item.page);
      break;
  }
}

void ApplyProgress(Object& target, const TransitionItem& item, float p) {
  float e = tween::Evaluate(item.ease, p);
  float v[2] = {item.start[0] + (item.end[0] - item.start[0]) * e, item.start[1] + (item.end[1] - item.start[1]) * e};
  ApplyValue(target, item, v);
}

}  // namespace

void Transition::ApplyAt(float time) {
  for (size_t i = 0; i < items_.size() && i < done_.size(); ++i) {
    const TransitionItem& item = items_[i];
    if (done_[i] || item.time > time) continue;
    Object* target = Target(item);
    // An item at 0.5 lasting 2 has p = 0.5 at time 1.5; zero duration gives 1 as soon as its time
    // is reached. At 1 the item is marked done and not written again in this run, even if its
    // target is missing.
    float p = item.duration > 0 ? std::min(1.0f, (time - item.time) / item.duration) : 1.0f;
    if (p >= 1.0f) done_[i] = true;
    if (target) ApplyProgress(*target, item, p);
  }
}

void Transition::ApplyEnd() {
  // Ignores done_ and goes in list order, so where two items set one property the later in the
  // list wins.
  for (auto& item : items_)
    if (Object* target = Target(item)) ApplyProgress(*target, item, 1.0f);
}

void Transition::FireLabels(float upTo) {
  const uint64_t run = run_;
  while (nextLabel_ < labels_.size() && labels_[nextLabel_].second <= upTo) {
    const std::string label = labels_[nextLabel_].first;
    ++nextLabel_;
    for (auto& h : hooks_) {
      if (h.first != label || !h.second) continue;
      auto hook = h.second;  // the hook may replace or clear the hooks
      engine::Guarded("transition hook", hook);
      break;
    }
    if (run != run_) return;  // stopped or restarted by the hook
  }
}

void Transition::Finish() {
  playing_ = false;
  ++run_;
  auto callback = std::move(onComplete_);
  onComplete_ = nullptr;
  if (callback) engine::Guarded("transition completion", callback);
}

bool Transition::Tick(float unscaledDt, float scaledDt) {
  if (!playing_ || !owner_) return false;
  float dt = (ignoreEngineTimeScale_ ? unscaledDt : scaledDt) * timeScale_;
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return true;
    // Time left over from the delay goes to the timeline: with 0.1 left and dt 0.25, delayLeft_
    // becomes -0.15 and the run starts with 0.15 elapsed.
    dt = -delayLeft_;
    delayLeft_ = 0;
    ApplyAt(0);
  }
  elapsed_ += dt;
  // A long frame can finish several runs: with total_ 1 and elapsed_ 2.3 in an endless loop, two
  // runs are taken to their end with their labels fired, and the third stands at 0.3.
  while (true) {
    const uint64_t run = run_;
    float t = std::min(elapsed_, total_);
    ApplyAt(t);
    FireLabels(t);
    // A hook stopped or replayed it. The answer tells the ticker whether to keep the object, since
    // StartTicking doesn't add one that is still registered.
    if (run != run_) return playing_;
    if (elapsed_ < total_) return true;
    if (loopsLeft_ > 0) --loopsLeft_;
    if (loopsLeft_ == 0) {
      Finish();
      return playing_;  // the callback may have played it again
    }
    // Next run of a repeated transition.
    elapsed_ = total_ > 0 ? elapsed_ - total_ : 0;
    nextLabel_ = 0;
    done_.assign(items_.size(), false);
    ApplyAt(0);
    if (total_ <= 0) return true;  // an empty timeline runs once per frame
  }
}

}  // namespace ui
