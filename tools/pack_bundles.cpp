// Writes the asset-bundle folder of the built-in resources:
//   pack_bundles <out folder> <platform folder name> <resource root>...
// One bundle per asset, named after the asset's index path ("assets/resources/" and its path
// below the resource root, in lower case), in the file "<path below the root>.bundle" (lower
// case), plus the manifest bundle in the file named after the platform folder. Each file starts
// with its own path below the out folder, as many bytes as the loader skips. An earlier root
// wins for the same path; the asset index and the secrets settings are left out. A UI package
// description ("ui/<pkg>/<pkg>_fui.*") depends on the bundles of the resource files it lists.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/bundle_format.h"

namespace fs = std::filesystem;
namespace bf = engine::bundleformat;

namespace {

constexpr const char* kResources = "assets/resources/";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// The index paths of the resource files that a UI package description lists.
std::vector<std::string> PackageDependencies(const std::string& rel, const std::string& bytes) {
  // rel: "ui/<pkg>/<pkg>_fui.<ext>" in lower case.
  const fs::path p(rel);
  const std::string folder = p.parent_path().generic_string();
  if (!folder.starts_with("ui/") || p.stem().string() != p.parent_path().filename().string() + "_fui") return {};
  const auto package = nlohmann::json::parse(bytes, nullptr, false);
  std::vector<std::string> out;
  if (!package.is_object() || !package.contains("resources") || !package["resources"].is_array()) return out;
  for (const auto& resource : package["resources"])
    if (resource.is_object() && resource.contains("file") && resource["file"].is_string())
      out.push_back(Lower(kResources + folder + "/" + resource["file"].get<std::string>()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: pack_bundles <out folder> <platform folder name> <resource root>...\n");
    return 2;
  }
  const fs::path out = argv[1];
  const std::string platform = argv[2];

  std::map<std::string, fs::path> assets;  // lower-case path below the root -> file
  for (int i = 3; i < argc; ++i) {
    std::error_code ec;
    const fs::path root = argv[i];
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string rel = Lower(it->path().lexically_relative(root).generic_string());
      if (rel == "assetsconfig.json" || rel == "secrets.json") continue;
      assets.emplace(rel, it->path());
    }
  }

  std::error_code ec;
  fs::remove_all(out, ec);
  bf::Dependencies dependencies;
  for (const auto& [rel, file] : assets) {
    const std::string name = kResources + rel;
    std::string bytes = ReadAll(file);
    auto& on = dependencies[name];
    for (const std::string& d : PackageDependencies(rel, bytes))
      if (assets.count(d.substr(std::char_traits<char>::length(kResources)))) on.push_back(d);
    const std::string fileName = rel + ".bundle";
    if (!Write(out / fileName, bf::WriteFile(fileName, {name, {{name, std::move(bytes)}}}))) {
      std::fprintf(stderr, "pack_bundles: cannot write %s\n", (out / fileName).string().c_str());
      return 1;
    }
  }
  const bf::Bundle manifest{platform, {{std::string(bf::kManifestAsset), bf::WriteManifest(dependencies)}}};
  if (!Write(out / platform, bf::WriteFile(platform, manifest))) {
    std::fprintf(stderr, "pack_bundles: cannot write the manifest\n");
    return 1;
  }
  return 0;
}
