#pragma once
// Asset look-ups through the index "AssetsConfig": a JSON array of the lower-case project paths
// of every shipped asset. Assets are found by bare file name or by path below the resources
// folder (both without extension, any letter case) and come from the built-in resources.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/async/scheduler.h"
#include "platform/async/task.h"
#include "platform/engine/resources.h"

class Loader {
 public:
  static constexpr std::string_view WatchCatalogs = "Assets/Resources";
  static constexpr std::string_view AssetsConfigFileName = "AssetsConfig.json";
  static constexpr std::string_view AssetsVersionFileName = "AssetsVersion.txt";
  static constexpr std::string_view AssetsVersionsFileName = "AssetsVersions";
  static constexpr std::string_view HotfixResources = "HotfixResources";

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
  // By index path; nothing for paths outside the resources folder or assets of another type.
  template <class T>
  static std::shared_ptr<T> LoadBySourcePath(std::string_view path, std::string_view changeExtension = {}) {
    auto resource = ResourcePath(path, changeExtension);
    return resource ? engine::Resources::Load<T>(*resource) : nullptr;
  }
  // Completes in a later frame, on the main thread.
  template <class T>
  static async::Task<std::shared_ptr<T>> LoadBySourcePathAsync(std::string path, std::string changeExtension = {}) {
    auto resource = ResourcePath(path, changeExtension);
    if (!resource) co_return nullptr;
    co_await async::NextFrame();
    co_return engine::Resources::Load<T>(*resource);
  }

  // Only the index is consulted, not whether the asset really loads.
  static bool HasResource(std::string_view name);
  static bool HasResourceByUrl(std::string_view url);
  // "dir/name.ext", "3" -> "name-3.ext".
  static std::string GetUpdateAssetsVersion(std::string_view path, std::string_view assetsVersion);

  // Forgets the index (tests).
  static void Reset();

 private:
  static bool LoadResource(const std::string& json);
  static void AddOrReplaceResource(const std::string& path);
  static std::optional<std::string> PathByName(std::string_view name);
  static std::optional<std::string> PathByUrl(std::string_view url);
  // The built-in resource path of an index path, or nothing when it lies outside the
  // resources folder or belongs to the asset-bundle source.
  static std::optional<std::string> ResourcePath(std::string_view path, std::string_view changeExtension);
};
