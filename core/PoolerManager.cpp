/*
 * Hands out scene objects by pool name, reusing idle ones before loading. Take and TakeAsync pop
 * from the idle list through TakeIdle; when nothing is idle they pass the loaded asset to Adopt,
 * which registers it or its clone. The Set functions bring an object back through Register. The
 * registry holds strong references to objects in use as well as idle ones, so it shares ownership
 * of what callers receive as raw pointers. A load function must be supplied before an empty pool
 * can produce anything.
 */
#include "core/PoolerManager.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using engine::SceneObject;

// A pool's idle objects, oldest first, with a set for the at-most-once test.
struct Idle {
  std::deque<SceneObject::Ptr> list;
  // Holds the same pointers as list, so a push or pop must update both.
  std::unordered_set<const SceneObject*> members;
};

struct State {
  // Weak, so the pooler doesn't keep a destroyed root; Root makes a new one when needed.
  std::weak_ptr<SceneObject> root;
  PoolerManager::LoadFunc load;
  PoolerManager::LoadAsyncFunc loadAsync;
  std::map<std::string, Idle, std::less<>> itemDict;
  std::map<std::string, std::unordered_map<int, SceneObject::Ptr>, std::less<>> itemIDDict;  // by instance id
};

// Allocated once and not deleted, so the pools stay usable while other statics are destroyed at
// exit.
State& S() {
  static auto* s = new State();
  return *s;
}

// Leaves an existing pool's contents untouched, so it can be called before each insert.
void CreatePool(const std::string& poolName) {
  S().itemDict.try_emplace(poolName);
  S().itemIDDict.try_emplace(poolName);
}

void RemoveID(const std::string& poolName, const SceneObject& go) {
  if (auto reg = S().itemIDDict.find(poolName); reg != S().itemIDDict.end()) reg->second.erase(go.GetInstanceID());
}

// Forgets every destroyed object of the pool's registry, those destroyed while in use included.
void RemoveDestroyedIDs(const std::string& poolName) {
  if (auto reg = S().itemIDDict.find(poolName); reg != S().itemIDDict.end())
    std::erase_if(reg->second, [](const auto& entry) { return !entry.second->alive(); });
}

// The oldest idle object that is still alive. Destroyed ones met on the way leave the idle
// list, so nothing destroyed ever comes out and no call walks the whole list; when one was
// met, the registry lets go of every destroyed object.
SceneObject::Ptr TakeIdle(const std::string& poolName, bool (*isType)(const engine::Object&), bool& found) {
  found = false;
  auto idle = S().itemDict.find(poolName);
  if (idle == S().itemDict.end()) return nullptr;
  auto& list = idle->second.list;
  bool dropped = false;
  SceneObject::Ptr go;
  // With A destroyed and B and C alive, A is dropped, B is taken and C stays idle.
  while (!list.empty() && !found) {
    go = std::move(list.front());
    list.pop_front();
    idle->second.members.erase(go.get());
    if (go->alive())
      found = true;
    else
      dropped = true;
  }
  // Done once after the loop because it scans the pool's whole registry.
  if (dropped) RemoveDestroyedIDs(poolName);
  // An object of the wrong type gives null with found still true. The callers then return null
  // without loading, and the object is no longer idle but stays registered.
  return found && isType(*go) ? go : nullptr;
}

// A loaded asset of the right type, cloned when asked, and registered in the pool.
SceneObject::Ptr Adopt(const std::string& poolName, const engine::ObjectPtr& loaded, bool instantiate,
                       bool (*isType)(const engine::Object&)) {
  // The type is tested on the asset before cloning, so a mismatch leaves no stray clone in the
  // scene.
  if (!engine::IsAlive(loaded) || !isType(*loaded)) return nullptr;
  auto go = std::dynamic_pointer_cast<SceneObject>(loaded);
  if (!go) return nullptr;
  // Without instantiate the loaded object itself is registered, and a full Clear will destroy it.
  if (instantiate) go = SceneObject::Instantiate(*go)->shared();
  CreatePool(poolName);
  S().itemIDDict[poolName].insert_or_assign(go->GetInstanceID(), go);
  return go;
}

void Destroy(const SceneObject::Ptr& go) {
  if (go->alive()) go->Destroy();
}

}  // namespace

void PoolerManager::OnLoad(LoadFunc load) {
  S().load = std::move(load);
  // Makes the root exist from start-up on, before the first object is returned.
  Root();
}

void PoolerManager::OnLoadAsync(LoadAsyncFunc load) {
  S().loadAsync = std::move(load);
  Root();
}

SceneObject* PoolerManager::Root() {
  if (auto root = S().root.lock(); root && root->alive()) return root.get();
  SceneObject* root = SceneObject::Create("PoolerManager");
  root->DontDestroyOnLoad();
  root->SetUnorderedChildren(true);
  root->SetAsFirstSibling();
  S().root = root->weak();
  return root;
}

SceneObject::Ptr PoolerManager::Take(const std::string& poolName, const std::string& loadPath,
                                     const std::string& changeExtension, bool instantiate, IsType isType) {
  if (poolName.empty()) return nullptr;
  bool found = false;
  if (auto go = TakeIdle(poolName, isType, found); found) return go;
  if (!S().load) return nullptr;
  return Adopt(poolName, S().load(loadPath.empty() ? poolName : loadPath, changeExtension), instantiate, isType);
}

async::Task<SceneObject::Ptr> PoolerManager::TakeAsync(std::string poolName, std::string loadPath,
                                                       std::string changeExtension, bool instantiate, IsType isType) {
  if (loadPath.empty()) loadPath = poolName;
  if (poolName.empty()) co_return nullptr;
  bool found = false;
  if (auto go = TakeIdle(poolName, isType, found); found) co_return go;
  if (!S().loadAsync) co_return nullptr;
  // The idle list isn't looked at again after the wait: an object returned meanwhile stays idle
  // and the loaded one is used. If the pool was cleared during the wait, Adopt creates it again.
  auto loaded = co_await S().loadAsync(loadPath, changeExtension);
  co_return Adopt(poolName, loaded, instantiate, isType);
}

SceneObject* PoolerManager::Get(const std::string& poolName, const std::string& loadPath,
                                const std::string& changeExtension) {
  return GetAndSetParent(nullptr, poolName, loadPath, changeExtension);
}

SceneObject* PoolerManager::GetAndSetParent(SceneObject* parent, const std::string& poolName,
                                            const std::string& loadPath, const std::string& changeExtension) {
  SceneObject* go = GetObject<SceneObject>(poolName, loadPath, changeExtension, true);
  if (!go) return nullptr;
  go->SetActive(true);
  go->SetParent(parent);
  // The Set overload without a pool name reads the pool from the object's name, so this is what
  // leads the object back here.
  go->set_name(poolName);
  return go;
}

async::Task<SceneObject*> PoolerManager::GetAsync(std::string poolName, std::string loadPath,
                                                  std::string changeExtension) {
  SceneObject* go = co_await GetObjectAsync<SceneObject>(poolName, std::move(loadPath), std::move(changeExtension), true);
  if (!engine::IsAlive(go)) co_return nullptr;
  go->SetActive(true);
  go->set_name(poolName);
  co_return go;
}

async::Task<SceneObject*> PoolerManager::GetAsync(SceneObject* parent, std::string poolName, std::string loadPath,
                                                  std::string changeExtension) {
  // The parent may be destroyed during the load, so only a weak pointer is kept across the wait.
  // If it is gone, the object is still returned with its parent unchanged.
  std::weak_ptr<SceneObject> keep = parent ? parent->weak() : std::weak_ptr<SceneObject>();
  SceneObject* go = co_await GetAsync(std::move(poolName), std::move(loadPath), std::move(changeExtension));
  auto target = keep.lock();
  if (go && target && target->alive()) go->SetParent(target.get());
  co_return go;
}

void PoolerManager::Set(const std::string& poolName, SceneObject* go, bool cache) {
  if (!engine::IsAlive(go)) return;
  go->SetActive(false);
  SetObject(poolName, go);
  if (cache) go->SetParent(Root());
}

void PoolerManager::Set(SceneObject* go, bool cache) {
  if (!engine::IsAlive(go)) return;
  Set(go->name(), go, cache);
}

void PoolerManager::Register(const std::string& poolName, SceneObject* go) {
  if (poolName.empty() || !engine::IsAlive(go)) return;
  CreatePool(poolName);
  Idle& idle = S().itemDict[poolName];
  SceneObject::Ptr shared = go->shared();
  // Returning an object twice queues it once, so it can't be handed to two callers; it keeps its
  // first place in the queue.
  if (idle.members.insert(go).second) idle.list.push_back(shared);
  S().itemIDDict[poolName].insert_or_assign(go->GetInstanceID(), shared);
}

void PoolerManager::Clear(const std::string& poolName, bool unloadAllLoadedObjects) {
  // Lists are taken out before destroying: teardown callbacks may come back to the pool.
  if (unloadAllLoadedObjects) {
    if (auto reg = S().itemIDDict.find(poolName); reg != S().itemIDDict.end()) {
      std::vector<std::pair<int, SceneObject::Ptr>> registered(reg->second.begin(), reg->second.end());
      S().itemIDDict.erase(reg);
      // The registry is unordered; sorting by instance id makes the order of destruction
      // repeatable.
      std::sort(registered.begin(), registered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [id, go] : registered) Destroy(go);
    }
    // Idle objects are registered too, so the loop has dealt with them. The pool is looked up by
    // name again because teardown callbacks may have changed the map.
    S().itemDict.erase(poolName);
    return;
  }
  auto idle = S().itemDict.find(poolName);
  if (idle == S().itemDict.end()) return;
  auto list = std::move(idle->second.list);
  S().itemDict.erase(idle);
  for (const auto& go : list) {
    // Only idle objects leave the registry; those in use stay in it, where a later full Clear by
    // name can reach them.
    RemoveID(poolName, *go);
    Destroy(go);
  }
}

void PoolerManager::ClearAll(bool unloadAllLoadedObjects) {
  // The names are copied first because Clear erases from the map being walked.
  std::vector<std::string> names;
  for (const auto& [name, idle] : S().itemDict) names.push_back(name);
  for (const auto& name : names) Clear(name, unloadAllLoadedObjects);
}

void PoolerManager::Dispose() { ClearAll(true); }

// Drops the references and load functions without calling Destroy on the objects.
void PoolerManager::Reset() { S() = State{}; }
