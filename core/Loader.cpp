#include "core/Loader.h"

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/text.h"

namespace {

struct State {
  std::map<std::string, std::string, std::less<>> resourceNameMap;
  std::map<std::string, std::string, std::less<>> resourceUrlMap;
  // The asset-bundle source: index path to bundle file. Nothing fills it, and a bundle is never
  // read from the writable data folder, so every load ends in the built-in resources.
  std::map<std::string, std::string, std::less<>> assetBundleMap;
};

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
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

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
  auto index = std::dynamic_pointer_cast<engine::TextAsset>(asset);
  if (!index) {
    engine::Log::Error("Loader: the asset index " + IndexName() + " is missing");
    co_return false;
  }
  co_return LoadResource(index->text());
}

bool Loader::LoadResource(const std::string& json) {
  auto entries = nlohmann::json::parse(json, nullptr, false);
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
      engine::Log::Warning("Loader: skipped an index entry that is not a text: " + entry.dump());
    }
  }
  return true;
}

void Loader::AddOrReplaceResource(const std::string& path) {
  S().resourceNameMap.insert_or_assign(std::string(WithoutExtension(FileNameOf(path))), path);
  if (path.starts_with(ResourcesPrefix()))
    S().resourceUrlMap.insert_or_assign(std::string(WithoutExtension(path.substr(ResourcesPrefix().size()))), path);
}

std::optional<std::string> Loader::PathByName(std::string_view name) { return Find(S().resourceNameMap, name); }

std::optional<std::string> Loader::PathByUrl(std::string_view url) { return Find(S().resourceUrlMap, url); }

std::optional<std::string> Loader::ResourcePath(std::string_view path, std::string_view /*changeExtension*/) {
  std::string lower = engine::AsciiLower(path);
  if (S().assetBundleMap.count(lower)) return std::nullopt;
  if (!lower.starts_with(ResourcesPrefix())) return std::nullopt;
  return std::string(WithoutExtension(std::string_view(lower).substr(ResourcesPrefix().size())));
}

bool Loader::HasResource(std::string_view name) { return PathByName(name).has_value(); }

bool Loader::HasResourceByUrl(std::string_view url) { return PathByUrl(url).has_value(); }

std::string Loader::GetUpdateAssetsVersion(std::string_view path, std::string_view assetsVersion) {
  std::string_view file = FileNameOf(path);
  std::string_view stem = WithoutExtension(file);
  return std::string(stem) + "-" + std::string(assetsVersion) + std::string(file.substr(stem.size()));
}

void Loader::Reset() { S() = State{}; }
