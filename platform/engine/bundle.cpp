/*
 * Turns bytes into bundle objects, serves assets out of them and works out which bundles depend on
 * which. LoadFromMemory parses the bytes and claims the bundle's name in a process-wide list;
 * Unload, also run by the destructor, gives the name back. Until then a second load of that name
 * is refused.
 */
#include "platform/engine/bundle.h"

#include <algorithm>
#include <deque>
#include <set>

#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace engine {
namespace {

std::vector<std::string>& Loaded() {
  static auto* names = new std::vector<std::string>();
  return *names;
}

}  // namespace

AssetBundleManifest::AssetBundleManifest(bundleformat::Dependencies dependencies)
    : Object("AssetBundleManifest"), dependencies_(std::move(dependencies)) {}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (const auto& [bundle, on] : dependencies_) out.push_back(bundle);
  return out;
}

// Searches breadth first. If a needs b and c, and b needs c and d, the result for a is b, c, d.
// Seeding `seen` with the bundle itself keeps a cycle from listing it or looping forever.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  std::set<std::string, std::less<>> seen{std::string(bundle)};
  std::deque<std::string> next{std::string(bundle)};
  while (!next.empty()) {
    auto it = dependencies_.find(next.front());
    next.pop_front();
    // A bundle absent from the manifest simply adds no further dependencies.
    if (it == dependencies_.end()) continue;
    for (const std::string& d : it->second)
      if (seen.insert(d).second) {
        out.push_back(d);
        next.push_back(d);
      }
  }
  return out;
}

AssetBundle::AssetBundle(bundleformat::Bundle contents) : Object(contents.name), contents_(std::move(contents)) {}

AssetBundle::~AssetBundle() { Unload(); }

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string_view bytes) {
  std::string error;
  auto contents = bundleformat::Read(bytes, &error);
  if (!contents) {
    Log::Error("AssetBundle: " + error);
    return nullptr;
  }
  auto& loaded = Loaded();
  if (std::find(loaded.begin(), loaded.end(), contents->name) != loaded.end()) {
    Log::Error("AssetBundle: \"" + contents->name + "\" is already loaded");
    return nullptr;
  }
  // The name is claimed only after both checks, so a failed load leaves the list unchanged.
  loaded.push_back(contents->name);
  return std::make_shared<AssetBundle>(std::move(*contents));
}

// The bytes are taken by value because the coroutine frame must own them across the suspension.
async::Task<std::shared_ptr<AssetBundle>> AssetBundle::LoadFromMemoryAsync(std::string bytes) {
  co_await async::NextFrame();
  co_return LoadFromMemory(bytes);
}

std::vector<std::string> AssetBundle::LoadedBundleNames() { return Loaded(); }

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (const auto& a : contents_.assets) out.push_back(a.name);
  return out;
}

void AssetBundle::Unload() {
  // Without this guard a second call, such as the destructor's, could erase the name after a newer
  // bundle had claimed it.
  if (!loaded_) return;
  loaded_ = false;
  std::erase(Loaded(), contents_.name);
  contents_.assets.clear();
}

ObjectPtr AssetBundle::LoadAsset(std::string_view name, const std::type_info& kind) const {
  if (!loaded_) return nullptr;
  for (const auto& a : contents_.assets) {
    if (a.name != name) continue;
    // Only an exact request for AssetBundleManifest is parsed here; other kinds, including Object,
    // go to Resources.
    if (kind == typeid(AssetBundleManifest)) {
      std::string error;
      auto dependencies = bundleformat::ReadManifest(a.bytes, &error);
      if (!dependencies) {
        Log::Error("AssetBundle " + contents_.name + ": " + error);
        return nullptr;
      }
      return std::make_shared<AssetBundleManifest>(std::move(*dependencies));
    }
    return Resources::FromBytes(a.bytes, a.name, &kind);
  }
  return nullptr;
}

}  // namespace engine
