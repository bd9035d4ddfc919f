/*
 * Caches the shared root through a weak pointer, and searches the scene or creates the object only
 * when the cached one is gone.
 */
#include "core/MonoSingleton.h"

namespace singletondetail {

engine::SceneObject* RootManager() {
  static std::weak_ptr<engine::SceneObject> root;
  if (auto r = root.lock(); r && r->alive()) return r.get();
  engine::SceneObject* found = engine::SceneObject::Find("RootManager");
  if (!found) {
    found = engine::SceneObject::Create("RootManager");
    found->DontDestroyOnLoad();
  }
  root = found->weak();
  return found;
}

}  // namespace singletondetail
