#pragma once
// Asset look-ups through the index "AssetsConfig": a JSON array of the lower-case project paths
// of every shipped asset. Assets are found by bare file name or by path below the resources
// folder (both without extension, any letter case), and come from the built-in resources.
//
// A second source, asset bundles in the folder "HotfixResources" of the writable data folder,
// is laid out in full but inert: nothing in the client lists a bundle for an asset, and the
// manifest is never read, so files in that folder replace nothing. Layout, as the build writes
// it: the manifest bundle is the file named after the platform folder ("Android"); the bundle
// of the asset at index path "assets/resources/<p>" is the file "<p>.bundle". A bundle file
// starts with as many bytes as its path below the folder has, followed by the bundle.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/async/scheduler.h"
#include "platform/async/task.h"
#include "platform/engine/bundle.h"
#include "platform/engine/resources.h"

class Loader {
 public:
  static constexpr std::string_view WatchCatalogs = "Assets/Resources";
  static constexpr std::string_view AssetsConfigFileName = "AssetsConfig.json";
  static constexpr std::string_view AssetsVersionFileName = "AssetsVersion.txt";
  static constexpr std::string_view AssetsVersionsFileName = "AssetsVersions";
  static constexpr std::string_view HotfixResources = "HotfixResources";
  static constexpr std::string_view BundleExtension = ".bundle";

  // Reads the index; false (logged) when it is missing or not a JSON array.
  static async::Task<bool> InitAsync();
  static bool Init();
  static bool LoadResource();
  static async::Task<bool> LoadResourceAsync();

  // By file name without extension; the later of two entries with one name wins.
  template <class T>
  static std::shared_ptr<T> LoadAsset(std::string_view name, std::string_view changeExtension = {}) {
    auto path = PathByName(name);
    return path ? LoadBySourcePath<T>(*path, changeExtension) : nullptr;
  }
  template <class T>
  static async::Task<std::shared_ptr<T>> LoadAssetAsync(std::string name, std::string changeExtension = {}) {
    auto path = PathByName(name);
    if (!path) co_return nullptr;
    co_return co_await LoadBySourcePathAsync<T>(*path, changeExtension);
  }
  // By path below the resources folder without extension, e.g. "UI/Common_fui".
  template <class T>
  static std::shared_ptr<T> LoadAssetByUrl(std::string_view url, std::string_view changeExtension = {}) {
    auto path = PathByUrl(url);
    return path ? LoadBySourcePath<T>(*path, changeExtension) : nullptr;
  }
  template <class T>
  static async::Task<std::shared_ptr<T>> LoadAssetByUrlAsync(std::string url, std::string changeExtension = {}) {
    auto path = PathByUrl(url);
    if (!path) co_return nullptr;
    co_return co_await LoadBySourcePathAsync<T>(*path, changeExtension);
  }
  // By index path, exactly as the index writes it (lower case); nothing for paths outside the
  // resources folder or assets of another type. A listed bundle (never, in the client) is tried
  // first; when it is missing or damaged (logged) the built-in resource is used.
  template <class T>
  static std::shared_ptr<T> LoadBySourcePath(std::string_view path, std::string_view changeExtension = {}) {
    if (auto file = BundleFileOf(path))
      if (auto asset = std::dynamic_pointer_cast<T>(LoadByAssetsBundle(*file, changeExtension, typeid(T))))
        return asset;
    auto resource = ResourcePath(path);
    return resource ? engine::Resources::Load<T>(*resource) : nullptr;
  }
  // Completes in a later frame, on the main thread.
  template <class T>
  static async::Task<std::shared_ptr<T>> LoadBySourcePathAsync(std::string path, std::string changeExtension = {}) {
    if (auto file = BundleFileOf(path)) {
      auto asset = std::dynamic_pointer_cast<T>(co_await LoadByAssetsBundleAsync(*file, changeExtension, typeid(T)));
      if (asset) co_return asset;
    }
    auto resource = ResourcePath(path);
    if (!resource) co_return nullptr;
    co_await async::NextFrame();
    co_return engine::Resources::Load<T>(*resource);
  }

  // Only the index is consulted, not whether the asset really loads.
  static bool HasResource(std::string_view name);
  static bool HasResourceByUrl(std::string_view url);
  // "dir/name.ext", "3" -> "name-3.ext".
  static std::string GetUpdateAssetsVersion(std::string_view path, std::string_view assetsVersion);

  // The bundle source as it stands: bundle files being read asynchronously, the manifest
  // (null when none was read), and the index path of every asset with a bundle.
  static const std::vector<std::string>& loadingAssetBundle();
  static std::shared_ptr<engine::AssetBundleManifest> assetBundleManifest();
  static std::vector<std::string> BundledPaths();

  // Forgets the index and the bundle source (tests).
  static void Reset();
  // Tests of the inert bundle source: list the bundle file of an index path, and read the
  // manifest, which no client code does.
  static void AddAssetBundleForTests(std::string path, std::string file);
  static bool LoadAssetBundleManifestForTests();

 private:
  static bool LoadResource(const std::string& json);
  static void AddOrReplaceResource(const std::string& path);
  static std::optional<std::string> PathByName(std::string_view name);
  static std::optional<std::string> PathByUrl(std::string_view url);
  // The built-in resource path of an index path, or nothing when it lies outside the
  // resources folder.
  static std::optional<std::string> ResourcePath(std::string_view path);

  // The bundle source. rootPath: the writable data folder's "HotfixResources/", created when
  // missing.
  static std::string rootPath();
  static std::optional<std::string> BundleFileOf(std::string_view path);
  static engine::ObjectPtr LoadByAssetsBundle(const std::string& file, std::string_view changeExtension,
                                             const std::type_info& kind);
  static async::Task<engine::ObjectPtr> LoadByAssetsBundleAsync(std::string file, std::string changeExtension,
                                                               const std::type_info& kind);
  static std::vector<std::shared_ptr<engine::AssetBundle>> LoadAllDependencies(const std::string& bundleName);
  static async::Task<std::vector<std::shared_ptr<engine::AssetBundle>>> LoadAllDependenciesAsync(
      std::string bundleName);
  static std::shared_ptr<engine::AssetBundle> LoadFromMemory(const std::string& file);
  static async::Task<std::shared_ptr<engine::AssetBundle>> LoadFromMemoryAsync(std::string file);
  static void UnloadAllAssets(const std::vector<std::shared_ptr<engine::AssetBundle>>& bundles);
  // Reads the manifest from the bundle listed for the index path of the platform folder's name;
  // false when there is none. No caller in the client.
  static bool LoadAssetBundleManifest();
};
