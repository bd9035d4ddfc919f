#pragma once
// Singleton managers. MonoSingleton<T> keeps each per-frame manager as a behaviour of the one
// persistent scene object "RootManager"; HTSingleton and TSingleton are lazy plain singletons.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace singletondetail {
// The shared "RootManager" object, found or created on demand.
engine::SceneObject* RootManager();
}  // namespace singletondetail

template <class T>
class MonoSingleton : public engine::Behaviour {
 public:
  static inline const std::string MonoSingletionName = "RootManager";

  static T* Instance() {
    engine::SceneObject* root = singletondetail::RootManager();
    if (HasInstance() && owner_.lock().get() == root) return instance_;
    instance_ = root->GetBehaviour<T>();
    if (!instance_) instance_ = root->AddBehaviour<T>();
    owner_ = root->weak();
    return instance_;
  }
  static bool HasInstance() { return instance_ && !owner_.expired() && !instance_->destroyed(); }

  // Teardown forgets the instance; managers have no teardown work of their own.
  void OnTeardown() final {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline T* instance_ = nullptr;
  static inline std::weak_ptr<engine::SceneObject> owner_;
};

namespace singletondetail {
// Created on first use under a lock with a second test inside it.
template <class T, class Tag>
class Lazy {
 public:
  static T* Instance() {
    T* p = instance.load(std::memory_order_acquire);
    if (!p) {
      std::lock_guard lock(syncObj);
      p = instance.load(std::memory_order_relaxed);
      if (!p) {
        p = new T();  // lives for the process
        instance.store(p, std::memory_order_release);
      }
    }
    return p;
  }

 private:
  static inline std::atomic<T*> instance{nullptr};
  static inline std::mutex syncObj;
};
struct HTTag {};
struct TTag {};
}  // namespace singletondetail

template <class T>
class HTSingleton : public singletondetail::Lazy<T, singletondetail::HTTag> {};

template <class T>
class TSingleton : public singletondetail::Lazy<T, singletondetail::TTag> {};
