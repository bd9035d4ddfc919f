/*
 * Writes and reads bundles and their dependency manifests. A bundle is the magic text, a version,
 * the header length, a JSON header, then the asset bytes back to back in header order. The header
 * stores sizes but no offsets, so Read finds each asset by adding up the sizes before it. Reading
 * stops at the first problem, which Fail reports as an empty optional plus a reason.
 */
#include "platform/engine/bundle_format.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/json.h"

namespace engine::bundleformat {
namespace {

using Json = nlohmann::ordered_json;

// Least significant byte first, whatever the host's byte order: 258 becomes the bytes 2, 1, 0, 0.
void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetLe32(std::string_view b, size_t at) {
  uint32_t v = 0;
  // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended into the
  // higher bits. The caller must ensure that four bytes exist from `at`.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

template <class T>
std::optional<T> Fail(std::string* error, std::string why) {
  // Callers that do not want the reason may pass null.
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::string Write(const Bundle& bundle) {
  Json assets = Json::array();
  for (const Asset& a : bundle.assets) assets.push_back({{"name", a.name}, {"size", a.bytes.size()}});
  const std::string header = Json{{"name", bundle.name}, {"assets", std::move(assets)}}.dump();
  std::string out(kMagic);
  PutLe32(out, kVersion);
  PutLe32(out, static_cast<uint32_t>(header.size()));
  out += header;
  for (const Asset& a : bundle.assets) out += a.bytes;
  return out;
}

// The path goes in front with no length or separator. Read expects the magic at offset 0, so a
// reader must strip the path first.
std::string WriteFile(std::string_view pathInFolder, const Bundle& bundle) {
  return std::string(pathInFolder) + Write(bundle);
}

std::optional<Bundle> Read(std::string_view bytes, std::string* error) {
  // The magic, four bytes of version and four of header length.
  const size_t fixed = kMagic.size() + 8;
  if (bytes.size() < fixed || bytes.substr(0, kMagic.size()) != kMagic)
    return Fail<Bundle>(error, "not an asset bundle");
  if (const uint32_t version = GetLe32(bytes, kMagic.size()); version != kVersion)
    return Fail<Bundle>(error, "unknown bundle version " + std::to_string(version));
  const uint32_t headerSize = GetLe32(bytes, kMagic.size() + 4);
  // The size check above ensures the subtraction cannot wrap below zero.
  if (headerSize > bytes.size() - fixed) return Fail<Bundle>(error, "the header runs past the end");
  const Json header = ParseJson<Json>(bytes.substr(fixed, headerSize));
  if (header.is_discarded() || !header.is_object()) return Fail<Bundle>(error, "the header is not a JSON object");
  const auto name = header.find("name");
  const auto assets = header.find("assets");
  if (name == header.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
    return Fail<Bundle>(error, "the header has no name");
  if (assets == header.end() || !assets->is_array()) return Fail<Bundle>(error, "the header has no asset list");

  Bundle bundle{name->get<std::string>(), {}};
  std::set<std::string> seen;
  size_t at = fixed + headerSize;
  for (const Json& entry : *assets) {
    // An entry that is no object yields end() for both lookups, so it fails the same test as a
    // missing field.
    const auto n = entry.is_object() ? entry.find("name") : entry.end();
    const auto s = entry.is_object() ? entry.find("size") : entry.end();
    // Negative and fractional sizes are refused here, before the conversion to uint64_t.
    if (n == entry.end() || !n->is_string() || s == entry.end() || !s->is_number_unsigned())
      return Fail<Bundle>(error, "an asset entry needs a name and a size");
    std::string assetName = n->get<std::string>();
    if (assetName.empty() || !seen.insert(assetName).second)
      return Fail<Bundle>(error, "asset name empty or repeated: \"" + assetName + "\"");
    const uint64_t size = s->get<uint64_t>();
    // `at` never passes the end, so this subtraction cannot wrap, whereas at + size could overflow
    // for a huge size. With assets of 3 and 5 bytes starting at 40, `at` goes to 43 and then 48,
    // which must equal the total length.
    if (size > bytes.size() - at) return Fail<Bundle>(error, "asset \"" + assetName + "\" runs past the end");
    bundle.assets.push_back({std::move(assetName), std::string(bytes.substr(at, size))});
    at += size;
  }
  if (at != bytes.size()) return Fail<Bundle>(error, "bytes follow the last asset");
  return bundle;
}

std::string WriteManifest(const Dependencies& dependencies) {
  Json bundles = Json::object();
  for (const auto& [bundle, on] : dependencies) bundles[bundle] = on;
  return Json{{"bundles", std::move(bundles)}}.dump(1) + "\n";
}

std::optional<Dependencies> ReadManifest(std::string_view text, std::string* error) {
  const Json j = ParseJson<Json>(text);
  const auto bundles = j.is_object() ? j.find("bundles") : j.end();
  if (bundles == j.end() || !bundles->is_object())
    return Fail<Dependencies>(error, "the manifest has no \"bundles\" object");
  Dependencies out;
  for (const auto& [bundle, on] : bundles->items()) {
    if (!on.is_array()) return Fail<Dependencies>(error, "the dependencies of \"" + bundle + "\" are not a list");
    // Creates the entry even when the list is empty, so a bundle without dependencies still
    // appears in the manifest.
    auto& list = out[bundle];
    for (const Json& d : on) {
      if (!d.is_string()) return Fail<Dependencies>(error, "a dependency of \"" + bundle + "\" is not a text");
      list.push_back(d.get<std::string>());
    }
  }
  return out;
}

}  // namespace engine::bundleformat
