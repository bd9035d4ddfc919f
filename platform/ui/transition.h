#pragma once
// A timeline of property changes on a component and its direct children, with named labels.
// Play applies the state at time 0 at once; everything else (steps, label hooks, the
// completion callback) happens in later frames on the toolkit's clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tween/tween.h"
#include "platform/ui/ticker.h"

namespace ui {

class Component;
class Object;

enum class TransitionAction { XY, Size, Scale, Alpha, Rotation, Visible, Controller };

struct TransitionItem {
  float time = 0;          // seconds from the start
  std::string target;      // name of a direct child; empty: the component itself
  TransitionAction action = TransitionAction::XY;
  float duration = 0;      // 0: an instant change at `time`
  tween::Ease ease = tween::Ease::Linear;
  float start[2] = {0, 0};  // tweened values: x/y, width/height, scale x/y, alpha, degrees
  float end[2] = {0, 0};
  bool visible = true;      // Visible
  std::string controller;   // Controller: its name and page index
  int page = 0;
};

class Transition : public Ticking, public std::enable_shared_from_this<Transition> {
 public:
  Transition(std::string name, std::vector<TransitionItem> items,
             std::vector<std::pair<std::string, float>> labels = {});
  ~Transition() override;

  const std::string& name() const { return name_; }
  Component* owner() const { return owner_; }
  const std::vector<TransitionItem>& items() const { return items_; }
  // The end of the last item or label.
  float totalDuration() const { return total_; }
  std::optional<float> GetLabelTime(std::string_view label) const;
  const std::vector<std::pair<std::string, float>>& labels() const { return labels_; }

  bool playing() const { return playing_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale);
  // By default the timeline runs on real time, unaffected by the engine's time scale.
  bool ignoreEngineTimeScale() const { return ignoreEngineTimeScale_; }
  void SetIgnoreEngineTimeScale(bool on) { ignoreEngineTimeScale_ = on; }

  // Auto-play: started each time the owner comes on stage, stopped when it leaves.
  bool autoPlay() const { return autoPlay_; }
  int autoPlayTimes() const { return autoPlayTimes_; }
  float autoPlayDelay() const { return autoPlayDelay_; }
  void SetAutoPlay(bool on, int times = 1, float delay = 0);

  // Plays `times` runs (-1: endless) after `delay` seconds; a transition already playing is
  // first stopped at its end state without its callback. onComplete runs in a later frame.
  void Play(std::function<void()> onComplete = {}, int times = 1, float delay = 0);
  // setToComplete applies the end state; processCallback runs the completion callback.
  void Stop(bool setToComplete = true, bool processCallback = false);

  // Calls the callback each time the playhead reaches the label; false for a missing label.
  bool SetHook(std::string_view label, std::function<void()> callback);
  void ClearHooks();

  bool Tick(float unscaledDt, float scaledDt) override;

 private:
  friend class Component;
  Object* Target(const TransitionItem& item) const;
  void ApplyAt(float time);
  void ApplyEnd();
  void FireLabels(float upTo);
  void Finish();

  std::string name_;
  std::vector<TransitionItem> items_;
  std::vector<std::pair<std::string, float>> labels_;  // sorted by time
  std::vector<std::pair<std::string, std::function<void()>>> hooks_;
  std::vector<bool> done_;
  Component* owner_ = nullptr;
  float total_ = 0;
  float timeScale_ = 1;
  bool ignoreEngineTimeScale_ = true;
  bool autoPlay_ = false;
  int autoPlayTimes_ = 1;
  float autoPlayDelay_ = 0;

  bool playing_ = false;
  int loopsLeft_ = 0;
  float delayLeft_ = 0;
  float elapsed_ = 0;
  size_t nextLabel_ = 0;
  uint64_t run_ = 0;  // changes on every play and stop
  std::function<void()> onComplete_;
};

}  // namespace ui
