// Assembles one UI package from its fragments: pack_ui <Package> <out.json> <fragment.json>...
// Each fragment is a JSON object with optional "resources" and "components" arrays; the
// package lists them in fragment order. A component or resource named twice is an error, so
// screens kept in separate fragments can never shadow each other.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

bool Fail(const std::string& why) {
  std::fprintf(stderr, "pack_ui: %s\n", why.c_str());
  return false;
}

bool Append(Json& into, const Json& from, const char* member, const char* key, std::set<std::string>& seen,
            const std::string& file) {
  auto it = from.find(member);
  if (it == from.end()) return true;
  if (!it->is_array()) return Fail(file + ": \"" + member + "\" is not an array");
  for (const Json& entry : *it) {
    if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string())
      return Fail(file + ": an entry of \"" + member + "\" has no \"" + key + "\"");
    std::string name = entry[key].get<std::string>();
    if (!seen.insert(name).second) return Fail(file + ": \"" + name + "\" is already in the package");
    into[member].push_back(entry);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pack_ui <Package> <out.json> <fragment.json>...\n");
    return 2;
  }
  Json package = {{"name", argv[1]}, {"resources", Json::array()}, {"components", Json::array()}};
  std::set<std::string> components, resources;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json fragment = Json::parse(text, nullptr, false);
    if (!in || fragment.is_discarded() || !fragment.is_object()) return Fail(std::string(argv[i]) + ": not a JSON object"), 1;
    if (!Append(package, fragment, "resources", "id", resources, argv[i]) ||
        !Append(package, fragment, "components", "name", components, argv[i]))
      return 1;
  }
  std::string out = package.dump(1) + "\n";
  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << out;
    if (!o) return Fail(std::string("cannot write ") + tmp), 1;
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) return Fail(std::string("cannot write ") + argv[2]), 1;
  return 0;
}
