#pragma once
// Asset bundles built from bytes (the format is in bundle_format.h): a bundle stays loaded
// until it is unloaded, and one name is loaded at most once at a time. Assets loaded from a
// bundle stay valid after it is unloaded.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/async/task.h"
#include "platform/engine/bundle_format.h"
#include "platform/engine/object.h"

namespace engine {

// The dependencies between the bundles of one bundle folder.
class AssetBundleManifest : public Object {
 public:
  explicit AssetBundleManifest(bundleformat::Dependencies dependencies);
  // Every bundle the manifest lists, in name order.
  std::vector<std::string> GetAllAssetBundles() const;
  // The bundles that `bundle` needs, directly or through others, each once, nearest first.
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

 private:
  bundleformat::Dependencies dependencies_;
};

class AssetBundle : public Object {
 public:
  // nullptr (logged) for bytes that are no bundle, or while a bundle of the same name is loaded.
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::string_view bytes);
  // The same, completing in a later frame.
  static async::Task<std::shared_ptr<AssetBundle>> LoadFromMemoryAsync(std::string bytes);
  // Names of the bundles loaded now.
  static std::vector<std::string> LoadedBundleNames();

  ~AssetBundle() override;

  // The asset of that name as a T (AssetBundleManifest for the manifest asset), else nullptr.
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name) const {
    return std::dynamic_pointer_cast<T>(LoadAsset(name, typeid(T)));
  }
  // The same for the kind of asset that `kind` names.
  ObjectPtr LoadAsset(std::string_view name, const std::type_info& kind) const;
  std::vector<std::string> GetAllAssetNames() const;
  bool loaded() const { return loaded_; }
  // Releases the bundle's bytes; assets already loaded from it stay valid.
  void Unload();

  explicit AssetBundle(bundleformat::Bundle contents);

 private:
  bundleformat::Bundle contents_;
  bool loaded_ = true;
};

}  // namespace engine
