#pragma once
// UI callbacks and timers that reach a screen object only while it lives: list cells and
// pooled popups can go before the callbacks they handed out.
#include <memory>
#include <utility>

template <class T, class F>
auto WhileAlive(T* self, F action) {
  return [weak = self->weak_from_this(), action = std::move(action)](auto&&... args) mutable {
    if (auto keep = weak.lock()) action(std::forward<decltype(args)>(args)...);
  };
}
