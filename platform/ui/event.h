#pragma once
// A list of listeners called in the order they were added. Listeners may add or remove
// listeners while the event is being called; one that throws is logged and the rest still run.
// A listener may also destroy the event (with whatever holds it): the rest are then skipped.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace ui {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  // A copy takes the listeners, never the calls under way.
  Event(const Event& other) : handlers_(other.handlers_), nextId_(other.nextId_) {}
  Event& operator=(const Event& other) {
    handlers_ = other.handlers_;
    nextId_ = other.nextId_;
    return *this;
  }
  ~Event() {
    if (gone_) *gone_ = true;
  }

  // Returns an id for Remove.
  int Add(Handler handler) {
    if (!handler) return 0;
    int id = ++nextId_;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }
  bool Remove(int id) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(), [id](auto& h) { return h.first == id; });
    if (it == handlers_.end()) return false;
    handlers_.erase(it);
    return true;
  }
  // Replaces every listener by this one.
  int Set(Handler handler) {
    Clear();
    return Add(std::move(handler));
  }
  void Clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  size_t count() const { return handlers_.size(); }

  void Call(Args... args) const {
    if (handlers_.empty()) return;
    auto snapshot = handlers_;
    // Set by the destructor of this event while a listener runs; calls under way (this one
    // and any it is nested in) learn of it through the chain of flags.
    bool gone = false;
    bool* outer = std::exchange(gone_, &gone);
    for (auto& [id, handler] : snapshot) {
      if (!Contains(id)) continue;  // removed by an earlier listener
      engine::Guarded("ui event listener", [&] { handler(args...); });
      if (gone) {
        if (outer) *outer = true;
        return;
      }
    }
    gone_ = outer;
  }

 private:
  bool Contains(int id) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [id](auto& h) { return h.first == id; });
  }
  std::vector<std::pair<int, Handler>> handlers_;
  int nextId_ = 0;
  mutable bool* gone_ = nullptr;  // the flag of the innermost call under way
};

}  // namespace ui
