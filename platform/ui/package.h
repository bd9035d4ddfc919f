#pragma once
// UI packages: JSON descriptions of components (see platform/ui/FORMAT.md) registered with a
// resource callback that supplies their pictures and sounds. Components are made from a
// package by name or by url "ui://Package/Component".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"
#include "platform/ui/object.h"

namespace ui {

enum class AssetType { Texture, Sound, Text };
enum class DestroyMethod { Unload, Destroy, None };

// Loads one asset of a package: path (the package's prefix followed by the resource's file),
// extension, asset type; sets how the asset is to be freed.
using ResourceLoader = std::function<engine::ObjectPtr(const std::string& path, const std::string& extension,
                                                       AssetType type, DestroyMethod& destroy)>;

struct PackageData;

class Package {
 public:
  ~Package();

  // Registers a package from its description. A package of the same name that is already
  // registered is returned as it is. A description that cannot be read is logged and gives
  // nullptr.
  static std::shared_ptr<Package> AddPackage(std::string_view description, std::string assetNamePrefix,
                                             ResourceLoader loader);
  static std::shared_ptr<Package> GetByName(std::string_view name);
  static std::vector<std::shared_ptr<Package>> packages();
  // Objects already made from the package stay usable.
  static bool RemovePackage(std::string_view name);
  static void RemoveAllPackages();

  // A new object of the component, or nullptr (logged) when the package or component is missing.
  static Object::Ptr CreateObject(std::string_view package, std::string_view component);
  static Object::Ptr CreateObjectFromURL(std::string_view url);
  static std::string GetItemURL(std::string_view package, std::string_view item);

  const std::string& name() const;
  const std::string& assetNamePrefix() const;
  Object::Ptr CreateObject(std::string_view component) const;
  bool HasComponent(std::string_view component) const;
  std::vector<std::string> componentNames() const;

  // Assets are loaded on first use while the package's assets are loaded (the state after
  // AddPackage and ReloadAssets). UnloadAssets frees them; until ReloadAssets nothing loads.
  bool assetsLoaded() const;
  void LoadAllAssets();
  void UnloadAssets();
  void ReloadAssets();
  size_t loadedAssetCount() const;
  // A resource by id, or nullptr (unknown, failed, or assets unloaded).
  engine::ObjectPtr GetAsset(std::string_view id);

  explicit Package(std::unique_ptr<PackageData> data);  // use AddPackage

 private:
  friend struct Builder;
  std::unique_ptr<PackageData> d_;
};

// Splits "ui://Package/Item" into its two names; false for other texts.
bool ParseUrl(std::string_view url, std::string* package, std::string* item);

}  // namespace ui
