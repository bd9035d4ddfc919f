#pragma once
// Pools of scene objects for reuse, by name. An empty pool loads the asset of that name through
// the load function that start-up supplies and clones it; returned objects are deactivated and
// parked under the persistent root "PoolerManager". Each pool keeps its idle objects (oldest
// first) and a registry of every object created for or returned to it.
#include <concepts>
#include <functional>
#include <string>

#include "platform/async/task.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"

class PoolerManager {
 public:
  using LoadFunc = std::function<engine::ObjectPtr(const std::string& assetName, const std::string& changeExtension)>;
  using LoadAsyncFunc = std::function<async::Task<engine::ObjectPtr>(std::string assetName, std::string changeExtension)>;

  static void OnLoad(LoadFunc load);
  static void OnLoadAsync(LoadAsyncFunc load);

  // Takes the oldest idle object or loads and clones a new one; activates it, detaches it from
  // any parent and names it poolName. loadPath (default: poolName) names the asset.
  static engine::SceneObject* Get(const std::string& poolName, const std::string& loadPath = {},
                                  const std::string& changeExtension = {});
  // As Get, but under `parent` (keeping the world placement).
  static engine::SceneObject* GetAndSetParent(engine::SceneObject* parent, const std::string& poolName,
                                              const std::string& loadPath = {}, const std::string& changeExtension = {});
  template <class T>
    requires std::derived_from<T, engine::SceneObject>
  static T* GetObject(const std::string& poolName, const std::string& loadPath, const std::string& changeExtension,
                      bool instantiate) {
    return dynamic_cast<T*>(Take(poolName, loadPath, changeExtension, instantiate, &IsA<T>).get());
  }

  // As Get, but the parent stays as it is.
  static async::Task<engine::SceneObject*> GetAsync(std::string poolName, std::string loadPath = {},
                                                    std::string changeExtension = {});
  static async::Task<engine::SceneObject*> GetAsync(engine::SceneObject* parent, std::string poolName,
                                                    std::string loadPath = {}, std::string changeExtension = {});
  template <class T>
    requires std::derived_from<T, engine::SceneObject>
  static async::Task<T*> GetObjectAsync(std::string poolName, std::string loadPath, std::string changeExtension,
                                        bool instantiate) {
    auto obj = co_await TakeAsync(std::move(poolName), std::move(loadPath), std::move(changeExtension), instantiate,
                                  &IsA<T>);
    co_return dynamic_cast<T*>(obj.get());
  }

  // Deactivates the object and makes it idle in the pool (once); cache parks it under the root.
  static void Set(const std::string& poolName, engine::SceneObject* go, bool cache = true);
  static void Set(engine::SceneObject* go, bool cache = true);
  template <class T>
    requires std::derived_from<T, engine::SceneObject>
  static void SetObject(const std::string& poolName, T* t) {
    Register(poolName, t);
  }

  // unloadAllLoadedObjects: destroys every registered object, in use or idle; otherwise only
  // the idle ones. Either way the pool's idle list is forgotten.
  static void Clear(const std::string& poolName, bool unloadAllLoadedObjects);
  // Clear of every pool that still has an idle list.
  static void ClearAll(bool unloadAllLoadedObjects);
  static void Dispose();

  // Back to the first state (tests).
  static void Reset();

 private:
  using IsType = bool (*)(const engine::Object&);
  template <class T>
  static bool IsA(const engine::Object& o) {
    return dynamic_cast<const T*>(&o) != nullptr;
  }

  static engine::SceneObject::Ptr Take(const std::string& poolName, const std::string& loadPath,
                                       const std::string& changeExtension, bool instantiate, IsType isType);
  static async::Task<engine::SceneObject::Ptr> TakeAsync(std::string poolName, std::string loadPath,
                                                         std::string changeExtension, bool instantiate, IsType isType);
  static void Register(const std::string& poolName, engine::SceneObject* go);
  static engine::SceneObject* Root();
};
