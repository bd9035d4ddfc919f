#pragma once
// The process-wide, synchronous publish-and-subscribe hub keyed by GameEvent.
//
// Listeners of one event share one signature (zero to four argument types). A callback is
// identified by its object and operation (EventCenter::Method), by its function
// (EventCenter::Function), or by the handle it was created with (a Callback built from a
// lambda keeps its identity through copies), so a subscriber can unsubscribe with a callback
// built again the same way. Broadcasts call the listeners subscribed when they began, in
// subscription order, except those of an object destroyed meanwhile (Method); one listener's
// failure is logged and the others are still called.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/GameEvent.h"

namespace eventdetail {

// Text arguments are carried as std::string whatever form the caller passes.
template <class T>
struct Normal {
  using type = std::decay_t<T>;
};
template <>
struct Normal<const char*> {
  using type = std::string;
};
template <>
struct Normal<char*> {
  using type = std::string;
};
template <>
struct Normal<std::string_view> {
  using type = std::string;
};
template <class T>
using Normal_t = typename Normal<std::decay_t<T>>::type;

struct Key {
  const void* object = nullptr;
  std::array<unsigned char, 16> op{};
  uint64_t serial = 0;
  bool operator==(const Key&) const = default;
};

struct ListenerBase {
  virtual ~ListenerBase() = default;
  Key key;
};

template <class... Args>
struct Listener : ListenerBase {
  std::function<void(const Args&...)> fn;
};

uint64_t NextSerial();

}  // namespace eventdetail

class EventCenter {
 public:
  template <class... Args>
  class Callback {
   public:
    static_assert(sizeof...(Args) <= 4, "listeners take at most four arguments");
    Callback() = default;
    // A callback from any callable; its identity is this object (and its copies).
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, const Args&...> &&
                                                !std::is_same_v<std::decay_t<F>, Callback>>>
    Callback(F&& f) : fn_(std::forward<F>(f)) {  // NOLINT: implicit by design
      key_.serial = eventdetail::NextSerial();
    }
    Callback(std::function<void(const Args&...)> fn, eventdetail::Key key) : fn_(std::move(fn)), key_(key) {}

    explicit operator bool() const { return static_cast<bool>(fn_); }
    const eventdetail::Key& key() const { return key_; }
    const std::function<void(const Args&...)>& fn() const { return fn_; }
    bool operator==(const Callback& o) const { return key_ == o.key_; }

   private:
    std::function<void(const Args&...)> fn_;
    eventdetail::Key key_;
  };

  // The operation `method` of `object`; equal for the same object and operation. When a
  // shared_ptr owns the object (enable_shared_from_this), the callback does nothing once the
  // object is gone, so a broadcast under way skips a subscriber destroyed meanwhile.
  template <class T, class R, class... P>
  static Callback<eventdetail::Normal_t<P>...> Method(T* object, R (T::*method)(P...)) {
    eventdetail::Key key;
    key.object = object;
    static_assert(sizeof(method) <= sizeof(key.op));
    std::memcpy(key.op.data(), &method, sizeof(method));
    if constexpr (requires { object->weak_from_this(); }) {
      if (auto alive = object->weak_from_this(); !alive.expired())
        return {[alive = std::move(alive), object, method](const eventdetail::Normal_t<P>&... a) {
                  if (!alive.expired()) (object->*method)(a...);
                },
                key};
    }
    return {[object, method](const eventdetail::Normal_t<P>&... a) { (object->*method)(a...); }, key};
  }
  // A free function; equal for the same function.
  template <class R, class... P>
  static Callback<eventdetail::Normal_t<P>...> Function(R (*fn)(P...)) {
    eventdetail::Key key;
    static_assert(sizeof(fn) <= sizeof(key.op));
    std::memcpy(key.op.data(), &fn, sizeof(fn));
    return {[fn](const eventdetail::Normal_t<P>&... a) { fn(a...); }, key};
  }
  // A callable identified by an owner and a number chosen by the subscriber.
  template <class... Args, class F>
  static Callback<Args...> Keyed(const void* owner, uint32_t id, F&& f) {
    eventdetail::Key key;
    key.object = owner;
    std::memcpy(key.op.data(), &id, sizeof(id));
    key.serial = ~uint64_t{0};
    return {std::function<void(const Args&...)>(std::forward<F>(f)), key};
  }

  template <class... Args>
  static void AddListener(GameEvent e, const Callback<Args...>& cb) {
    auto* list = BeforeAddListener(e, typeid(void(Args...)));
    if (!list) return;
    auto l = std::make_shared<eventdetail::Listener<Args...>>();
    l->key = cb.key();
    l->fn = cb.fn();
    list->items.push_back(std::move(l));
  }
  template <class... Args>
  static bool AddListener(std::string_view name, const Callback<Args...>& cb) {
    auto e = ByName(name);
    if (!e) return false;
    AddListener(*e, cb);
    return true;
  }

  template <class... Args>
  static void RemoveListener(GameEvent e, const Callback<Args...>& cb) {
    auto* list = BeforeRemoveListener(e, typeid(void(Args...)));
    if (!list) return;
    auto& items = list->items;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if ((*it)->key == cb.key()) {
        items.erase(std::next(it).base());
        break;
      }
    }
    AfterRemoveListener(e);
  }
  template <class... Args>
  static bool RemoveListener(std::string_view name, const Callback<Args...>& cb) {
    auto e = ByName(name);
    if (!e) return false;
    RemoveListener(*e, cb);
    return true;
  }

  template <class... A>
  static void Broadcast(GameEvent e, A&&... args) {
    BroadcastAs<eventdetail::Normal_t<A>...>(e, eventdetail::Normal_t<A>(std::forward<A>(args))...);
  }
  template <class... A>
  static bool Broadcast(std::string_view name, A&&... args) {
    auto e = ByName(name);
    if (!e) return false;
    Broadcast(*e, std::forward<A>(args)...);
    return true;
  }

  // Broadcast with the argument types given explicitly.
  template <class... Args>
  static void BroadcastAs(GameEvent e, const Args&... args) {
    static_assert(sizeof...(Args) <= 4, "broadcasts carry at most four arguments");
    auto* list = BeforeBroadcast(e, typeid(void(Args...)));
    if (!list) return;
    auto snapshot = list->items;
    for (auto& l : snapshot) {
      try {
        static_cast<eventdetail::Listener<Args...>&>(*l).fn(args...);
      } catch (...) {
        ListenerFailed(e);
      }
    }
  }

  static bool HasListeners(GameEvent e);
  static size_t ListenerCount(GameEvent e);
  static void Reset();

 private:
  struct List {
    std::type_index signature;
    std::vector<std::shared_ptr<eventdetail::ListenerBase>> items;
  };
  static List* BeforeAddListener(GameEvent e, std::type_index signature);
  static List* BeforeRemoveListener(GameEvent e, std::type_index signature);
  static void AfterRemoveListener(GameEvent e);
  static List* BeforeBroadcast(GameEvent e, std::type_index signature);
  static std::optional<GameEvent> ByName(std::string_view name);
  // Logs the exception being handled.
  static void ListenerFailed(GameEvent e);
  static std::unordered_map<GameEvent, List>& eventDic();
};
