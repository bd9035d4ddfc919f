/*
 * Resolves asset names to index paths and reads assets out of bundle files. LoadResource parses
 * the index into two maps, one keyed by bare file name and one by path below the resources folder;
 * until Init or InitAsync has succeeded once, look-ups find nothing. The load templates take a
 * path from these maps and try a listed bundle through LoadByAssetsBundle, which opens the bundle
 * and its dependencies, takes out the asset and unloads them all. A null result sends the template
 * on to the built-in resource. The asynchronous variants take the same steps but await the file
 * reads, and all of them share the one State object.
 */
#include "core/Loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "core/FileHelper.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"

namespace {

struct State {
  // Lower-case file name without folder and extension, mapped to the full index path.
  std::map<std::string, std::string, std::less<>> resourceNameMap;
  // Path below the resources folder without extension, mapped to the full index path. Entries
  // outside that folder appear only in resourceNameMap.
  std::map<std::string, std::string, std::less<>> resourceUrlMap;
  // The bundle source: index path to the file of the bundle that holds it. Nothing in the
  // client adds to it, so every load ends in the built-in resources.
  std::map<std::string, std::string, std::less<>> assetBundleMap;
  // Files that LoadFromMemoryAsync is reading right now; an entry makes other readers of the same
  // file wait.
  std::vector<std::string> loadingAssetBundle;
  std::shared_ptr<engine::AssetBundleManifest> assetBundleManifest;
};

// The object is created on first use and never freed, so it stays usable while other static
// objects are being destroyed.
State& S() {
  static auto* s = new State();
  return *s;
}

// "assets/resources/"
const std::string& ResourcesPrefix() {
  static const std::string prefix = engine::AsciiLower(Loader::WatchCatalogs) + "/";
  return prefix;
}

std::string_view FileNameOf(std::string_view path) {
  auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The path without the extension of its file name.
std::string_view WithoutExtension(std::string_view path) {
  auto dot = path.find_last_of('.');
  auto slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder name, so "a.b/c" is returned whole, while
  // "a.b/c.png" gives "a.b/c".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// Only the key being searched is lower-cased. The map's keys are stored as the index wrote them,
// so an index entry with capitals in its name would not be found.
std::optional<std::string> Find(const std::map<std::string, std::string, std::less<>>& map, std::string_view key) {
  auto it = map.find(engine::AsciiLower(key));
  if (it == map.end()) return std::nullopt;
  return it->second;
}

std::string IndexName() { return std::string(WithoutExtension(Loader::AssetsConfigFileName)); }

}  // namespace

async::Task<bool> Loader::InitAsync() { return LoadResourceAsync(); }

bool Loader::Init() { return LoadResource(); }

bool Loader::LoadResource() {
  auto index = engine::Resources::Load<engine::TextAsset>(IndexName());
  if (!index) {
    engine::Log::Error("Loader: the asset index " + IndexName() + " is missing");
    return false;
  }
  return LoadResource(index->text());
}

async::Task<bool> Loader::LoadResourceAsync() {
  auto asset = co_await engine::Resources::LoadAsync(IndexName());
  // An asset of another type under this name casts to null and is reported as missing too.
  auto index = std::dynamic_pointer_cast<engine::TextAsset>(asset);
  if (!index) {
    engine::Log::Error("Loader: the asset index " + IndexName() + " is missing");
    co_return false;
  }
  co_return LoadResource(index->text());
}

// The text is checked before the maps are cleared, so a malformed index leaves the previous one in
// use. A single entry that is not a string is skipped and does not make the load fail.
bool Loader::LoadResource(const std::string& json) {
  auto entries = engine::ParseJson<nlohmann::json>(json);
  if (entries.is_discarded() || !entries.is_array()) {
    engine::Log::Error("Loader: the asset index is not a JSON array");
    return false;
  }
  S().resourceNameMap.clear();
  S().resourceUrlMap.clear();
  for (const auto& entry : entries) {
    if (entry.is_string()) {
      AddOrReplaceResource(entry.get<std::string>());
    } else {
      engine::Log::Warning("Loader: skipped an index entry that is not a text (" + engine::JsonShape(entry) + ")");
    }
  }
  return true;
}

// "assets/resources/ui/main.png" is filed as "main" by name and as "ui/main" by path. Files called
// "main" in two folders share one name key, so the later one hides the earlier, but both stay
// reachable by path.
void Loader::AddOrReplaceResource(const std::string& path) {
  S().resourceNameMap.insert_or_assign(std::string(WithoutExtension(FileNameOf(path))), path);
  if (path.starts_with(ResourcesPrefix()))
    S().resourceUrlMap.insert_or_assign(std::string(WithoutExtension(path.substr(ResourcesPrefix().size()))), path);
}

std::optional<std::string> Loader::PathByName(std::string_view name) { return Find(S().resourceNameMap, name); }

std::optional<std::string> Loader::PathByUrl(std::string_view url) { return Find(S().resourceUrlMap, url); }

// Computed from the path alone, without consulting the index. The prefix test is case-sensitive,
// so the path must be in lower case.
std::optional<std::string> Loader::ResourcePath(std::string_view path) {
  if (!path.starts_with(ResourcesPrefix())) return std::nullopt;
  return std::string(WithoutExtension(path.substr(ResourcesPrefix().size())));
}

bool Loader::HasResource(std::string_view name) { return PathByName(name).has_value(); }

bool Loader::HasResourceByUrl(std::string_view url) { return PathByUrl(url).has_value(); }

// The folder is dropped, and a name without extension simply gets the version appended: "dir/name"
// with "3" gives "name-3".
std::string Loader::GetUpdateAssetsVersion(std::string_view path, std::string_view assetsVersion) {
  std::string_view file = FileNameOf(path);
  std::string_view stem = WithoutExtension(file);
  return std::string(stem) + "-" + std::string(assetsVersion) + std::string(file.substr(stem.size()));
}

// ---- the asset-bundle source ----

namespace {

// The error_code overload does not throw; a path that cannot be queried counts as missing.
bool FileExists(const std::string& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

}  // namespace

std::string Loader::rootPath() {
  std::string root = FileHelper::DataPath(HotfixResources);
  FileHelper::CreateDir(root);
  return root;
}

// Unlike the index look-ups this one does not lower-case the path, so callers pass it exactly as
// it was listed.
std::optional<std::string> Loader::BundleFileOf(std::string_view path) {
  auto it = S().assetBundleMap.find(path);
  if (it == S().assetBundleMap.end()) return std::nullopt;
  return it->second;
}

// Needs both an index entry named after the platform folder and a bundle listed for that entry's
// path. On failure a manifest read earlier stays in place.
bool Loader::LoadAssetBundleManifest() {
  const auto path = PathByName(FileHelper::GetPlatformFolder());
  const auto file = path ? BundleFileOf(*path) : std::nullopt;
  if (!file || !FileExists(*file)) return false;
  auto bundle = LoadFromMemory(*file);
  if (!bundle) return false;
  auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>(engine::bundleformat::kManifestAsset);
  bundle->Unload();
  if (!manifest) {
    engine::Log::Error("Loader: the bundle manifest " + *file + " holds no manifest");
    return false;
  }
  S().assetBundleManifest = manifest;
  return true;
}

std::shared_ptr<engine::AssetBundle> Loader::LoadFromMemory(const std::string& file) {
  // The file starts with as many bytes as its path below the bundle folder has.
  const std::string root = rootPath();
  // Only lengths are compared, so file is expected to start with root. With a root of 20
  // characters and a file path of 35, 15 bytes are skipped; min keeps the unsigned subtraction
  // from wrapping when the path is shorter than root.
  const size_t skip = file.size() - std::min(file.size(), root.size());
  auto bytes = FileHelper::ReadBytes(file, static_cast<int>(skip));
  if (!bytes) return nullptr;
  auto bundle = engine::AssetBundle::LoadFromMemory(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!bundle) engine::Log::Error("Loader: the bundle file " + file + " could not be loaded");
  return bundle;
}

async::Task<std::shared_ptr<engine::AssetBundle>> Loader::LoadFromMemoryAsync(std::string file) {
  // One file is never read twice at once: wait for a read under way to end.
  auto& loading = S().loadingAssetBundle;
  while (std::find(loading.begin(), loading.end(), file) != loading.end()) co_await async::Delay(0.016, true);
  // There is no suspension point between the check above and this line, so no other coroutine on
  // the same thread can claim the file in between.
  loading.push_back(file);
  const std::string root = rootPath();
  const size_t skip = file.size() - std::min(file.size(), root.size());
  auto bytes = co_await FileHelper::ReadBytesAsync(file, static_cast<int>(skip));
  // Removed before the result is examined, so a failed read also releases the file to those
  // waiting.
  std::erase(S().loadingAssetBundle, file);
  if (!bytes) co_return nullptr;
  auto bundle = engine::AssetBundle::LoadFromMemory(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!bundle) engine::Log::Error("Loader: the bundle file " + file + " could not be loaded");
  co_return bundle;
}

// Without a manifest the list is empty and the asset is loaded with no dependencies. A dependency
// that is unlisted, missing on disk or unreadable is left out and does not stop the others.
std::vector<std::shared_ptr<engine::AssetBundle>> Loader::LoadAllDependencies(const std::string& bundleName) {
  std::vector<std::shared_ptr<engine::AssetBundle>> loaded;
  if (!S().assetBundleManifest) return loaded;
  for (const std::string& dependency : S().assetBundleManifest->GetAllDependencies(bundleName)) {
    auto file = BundleFileOf(engine::AsciiLower(dependency));
    if (!file || !FileExists(*file)) continue;
    if (auto bundle = LoadFromMemory(*file)) loaded.push_back(std::move(bundle));
  }
  return loaded;
}

async::Task<std::vector<std::shared_ptr<engine::AssetBundle>>> Loader::LoadAllDependenciesAsync(
    std::string bundleName) {
  std::vector<std::shared_ptr<engine::AssetBundle>> loaded;
  if (!S().assetBundleManifest) co_return loaded;
  // The files are read one after another; each read is awaited before the next begins.
  for (const std::string& dependency : S().assetBundleManifest->GetAllDependencies(bundleName)) {
    auto file = BundleFileOf(engine::AsciiLower(dependency));
    if (!file || !FileExists(*file)) continue;
    if (auto bundle = co_await LoadFromMemoryAsync(*file)) loaded.push_back(std::move(bundle));
  }
  co_return loaded;
}

void Loader::UnloadAllAssets(const std::vector<std::shared_ptr<engine::AssetBundle>>& bundles) {
  for (const auto& bundle : bundles) bundle->Unload();
}

namespace {

// The bundle file with another extension when one is asked for; nothing when that file is missing.
std::optional<std::string> Variant(const std::string& file, std::string_view changeExtension) {
  // With no extension asked for, the file is returned unchecked, and a missing one shows up later
  // as a failed read. Otherwise "x.bundle" with ".hd" becomes "x.hd", which must exist.
  if (changeExtension.empty()) return file;
  std::string other = std::filesystem::path(file).replace_extension(changeExtension).generic_string();
  if (!FileExists(other)) return std::nullopt;
  return other;
}

}  // namespace

engine::ObjectPtr Loader::LoadByAssetsBundle(const std::string& file, std::string_view changeExtension,
                                             const std::type_info& kind) {
  auto path = Variant(file, changeExtension);
  if (!path) return nullptr;
  auto bundle = LoadFromMemory(*path);
  if (!bundle) return nullptr;
  // Dependencies are opened before the asset is taken out, so that objects it refers to can be
  // found. The asset is requested under the bundle's own name.
  auto loaded = LoadAllDependencies(bundle->name());
  engine::ObjectPtr asset = bundle->LoadAsset(bundle->name(), kind);
  // The bundle joins its dependencies so that one call unloads them all, even when the asset came
  // back null.
  loaded.push_back(bundle);
  UnloadAllAssets(loaded);
  return asset;
}

// The strings are taken by value because the coroutine can outlive the caller's arguments; kind
// can stay a reference, since type_info objects last until the program ends.
async::Task<engine::ObjectPtr> Loader::LoadByAssetsBundleAsync(std::string file, std::string changeExtension,
                                                              const std::type_info& kind) {
  auto path = Variant(file, changeExtension);
  if (!path) co_return nullptr;
  auto bundle = co_await LoadFromMemoryAsync(*path);
  if (!bundle) co_return nullptr;
  auto loaded = co_await LoadAllDependenciesAsync(bundle->name());
  engine::ObjectPtr asset = bundle->LoadAsset(bundle->name(), kind);
  loaded.push_back(bundle);
  UnloadAllAssets(loaded);
  co_return asset;
}

const std::vector<std::string>& Loader::loadingAssetBundle() { return S().loadingAssetBundle; }

std::shared_ptr<engine::AssetBundleManifest> Loader::assetBundleManifest() { return S().assetBundleManifest; }

// Listing the same path again replaces its file.
void Loader::AddAssetBundleForTests(std::string path, std::string file) {
  S().assetBundleMap.insert_or_assign(std::move(path), std::move(file));
}

bool Loader::LoadAssetBundleManifestForTests() { return LoadAssetBundleManifest(); }

std::vector<std::string> Loader::BundledPaths() {
  std::vector<std::string> out;
  for (const auto& [path, file] : S().assetBundleMap) out.push_back(path);
  return out;
}

// Assigns into the existing object, so references such as the one from loadingAssetBundle stay
// valid and then see an empty list.
void Loader::Reset() { S() = State{}; }
