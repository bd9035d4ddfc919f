/*
 * Turns the counts given by the installed freshCallBack into visible or hidden badges. Add and
 * AddReverse register badges by key. AutoFresh is the step that asks for a count and applies it;
 * FreshAll, the redPointChange listener and the polling timers end in it. Activation refreshes,
 * subscribes and starts the stored pollings, and deactivation unsubscribes. Badges are held
 * weakly, so one whose object is gone is skipped.
 */
#include "view/RedPointView.h"

#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(RedPointView)

namespace {

void ShowBadge(ui::Object& badge, bool shown, int32_t count) {
  badge.SetVisible(shown);
  // A hidden badge keeps its old label text; the text is set again when it is next shown.
  if (!shown) return;
  if (auto* label = dynamic_cast<ui::Label*>(&badge)) label->SetTitle(RedPointView::CountText(count));
}

}  // namespace

// The listener is bound to a plain this, so it must not outlast the object.
RedPointView::~RedPointView() { RemoveChangeEvent(); }

RedPointView* RedPointView::Add(const std::string& key, ui::Object* redPoint) {
  redPointMap.insert_or_assign(key, redPoint != nullptr ? redPoint->self() : nullptr);
  return this;
}

RedPointView* RedPointView::AddReverse(const std::string& key, ui::Object* redPoint) {
  reversePointMap.insert_or_assign(key, redPoint != nullptr ? redPoint->self() : nullptr);
  return this;
}

RedPointView* RedPointView::FreshAll() {
  // A refresh may change the map (a badge callback): walk the keys of a snapshot.
  std::vector<std::string> keys;
  for (const auto& [key, badge] : redPointMap) keys.push_back(key);
  for (const auto& key : keys) AutoFresh(key);
  return this;
}

RedPointView* RedPointView::AutoFresh(const std::string& key) {
  if (!freshCallBack) return this;
  const int32_t count = freshCallBack(key);
  // With a count of 3 a normal badge shows "3" and a reverse badge hides; with 0 it is the other
  // way round.
  if (auto it = redPointMap.find(key); it != redPointMap.end()) {
    if (auto badge = it->second.lock()) ShowBadge(*badge, count > 0, count);
  } else if (auto reverse = reversePointMap.find(key); reverse != reversePointMap.end()) {
    if (auto badge = reverse->second.lock()) ShowBadge(*badge, count <= 0, count);
  }
  return this;
}

RedPointView* RedPointView::AddChangeEvent() {
  // The flag keeps a single subscription however often this is called, as OnActivate calls it
  // besides any outside caller.
  if (subscribed_) return this;
  subscribed_ = true;
  EventCenter::AddListener(GameEvent::redPointChange, EventCenter::Method(this, &RedPointView::AutoFresh));
  return this;
}

RedPointView* RedPointView::RemoveChangeEvent() {
  if (!subscribed_) return this;
  subscribed_ = false;
  EventCenter::RemoveListener(GameEvent::redPointChange, EventCenter::Method(this, &RedPointView::AutoFresh));
  return this;
}

RedPointView* RedPointView::AddPolling(const std::string& key, int interval) {
  return AddPollings({key}, interval);
}

RedPointView* RedPointView::AddPollings(std::vector<std::string> keys, int interval) {
  pollings_.push_back({std::move(keys), interval});
  // While inactive the polling is just stored, because OnActivate starts the stored ones; starting
  // it here too would give two timers.
  if (active_) StartPolling(pollings_.back());
  return this;
}

// A tracked timer: the deactivation kills it, the next activation starts it again.
void RedPointView::StartPolling(const Polling& polling) {
  // The timer gets a weak handle, so it does not keep the view alive, and its own copy of the
  // keys, because pollings_ may reallocate as it grows.
  std::weak_ptr<BaseComponent> self = weak_from_this();
  GetTimerClock()
      ->SetIntervalUpdate(static_cast<float>(polling.interval))
      .OnUpdate([self, keys = polling.keys] {
        auto view = std::static_pointer_cast<RedPointView>(self.lock());
        if (!view) return;
        for (const auto& key : keys) view->AutoFresh(key);
      });
}

void RedPointView::SetRedPointFresh(FreshCallBack callback) { freshCallBack = std::move(callback); }

std::string RedPointView::CountText(int32_t count) { return count >= 100 ? "99+" : std::to_string(count); }

void RedPointView::OnActivate() {
  UIComponent::OnActivate();
  active_ = true;
  FreshAll();
  AddChangeEvent();
  for (const Polling& polling : pollings_) StartPolling(polling);
}

void RedPointView::OnDeactivate() {
  UIComponent::OnDeactivate();
  active_ = false;
  RemoveChangeEvent();
}
