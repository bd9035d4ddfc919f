#pragma once
// The asset-bundle format: named assets packed into one byte string, and the manifest that
// lists the bundles of a bundle folder with their dependencies. Shared by the engine, which
// reads bundles, and the build tool that writes them; it needs nothing but the standard
// library and the JSON library.
//
// A bundle, all numbers little-endian:
//   8 bytes   magic "TVSABNDL"
//   u32       format version (1)
//   u32       header length H
//   H bytes   header, UTF-8 JSON: {"name": text, "assets": [{"name": text, "size": number}, ...]}
//   the assets' bytes back to back, in header order; nothing may follow the last one
// Asset names are unique within a bundle; an asset's kind follows the extension of its name
// as for built-in resources.
//
// The manifest is the asset kManifestAsset of its own bundle, UTF-8 JSON:
//   {"bundles": {bundle name: [names of the bundles it depends on], ...}}
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::bundleformat {

inline constexpr std::string_view kMagic = "TVSABNDL";
inline constexpr uint32_t kVersion = 1;
inline constexpr std::string_view kManifestAsset = "AssetBundleManifest";

struct Asset {
  std::string name;
  std::string bytes;
};

struct Bundle {
  std::string name;
  std::vector<Asset> assets;
};

// Bundle name to the names of the bundles it depends on.
using Dependencies = std::map<std::string, std::vector<std::string>>;

std::string Write(const Bundle& bundle);
// A bundle file of a bundle folder: the file's path below the folder, then the bundle. The
// reader skips as many bytes as that path has.
std::string WriteFile(std::string_view pathInFolder, const Bundle& bundle);
// The bundle, or nothing with the reason in *error.
std::optional<Bundle> Read(std::string_view bytes, std::string* error);

std::string WriteManifest(const Dependencies& dependencies);
std::optional<Dependencies> ReadManifest(std::string_view text, std::string* error);

}  // namespace engine::bundleformat
