/*
 * Turns resource paths into decoded assets. One process-wide State holds the configured folders,
 * the single-file overrides, an index from path to candidate files, and a cache of decoded
 * objects. Lookups build the index on demand, pick the first candidate whose kind fits the
 * requested type, then read, decode and cache it. Changing the folders or an override drops the
 * cache and marks the index stale, so the next lookup scans again. Templates become trees of scene
 * objects kept out of the scene's top-level list.
 */
#include "platform/engine/resources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/async/scheduler.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

enum class Kind { Text, Audio, Image, Template, Other };

struct File {
  fs::path path;
  Kind kind;
};

struct State {
  std::vector<std::string> roots;
  std::map<std::string, std::string> files;  // lower-case path without extension -> file
  bool indexed = false;
  std::map<std::string, std::vector<File>, std::less<>> index;  // lower-case path without extension
  // The file is part of the key because one path can have several files: a.png and a.txt both
  // index as "a" but decode to different assets.
  std::map<std::string, ObjectPtr, std::less<>> cache;       // lower path + '|' + file
};

State& S() {
  // Allocated on first use and never deleted, so the state stays usable while other statics are
  // destroyed at exit.
  static auto* s = new State();
  return *s;
}

Kind KindOf(std::string_view ext) {
  static const std::map<std::string, Kind> kinds = {
      {".txt", Kind::Text},   {".json", Kind::Text},  {".bytes", Kind::Text},  {".xml", Kind::Text},
      {".csv", Kind::Text},   {".wav", Kind::Audio},  {".ogg", Kind::Audio},   {".mp3", Kind::Audio},
      {".png", Kind::Image},  {".jpg", Kind::Image},  {".jpeg", Kind::Image},  {".prefab", Kind::Template}};
  auto it = kinds.find(AsciiLower(ext));
  // An unlisted or missing extension gives Other, which Decode and KindMatches treat like text.
  return it == kinds.end() ? Kind::Other : it->second;
}

// The text after the last dot of the file name ("" for none, and for a name that only begins
// with one), dot included.
std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

// Adds every regular file below the open folder `fd` (found at `full`, `rel` below its root: ""
// or ending in '/') to the index, folders first as they come; symbolic links to files count,
// links to folders are not followed. A folder that cannot be read is left out.
void IndexFolder(int fd, const std::string& full, const std::string& rel,
                 std::map<std::string, std::vector<File>, std::less<>>& index) {
  // On success the directory stream owns fd and closedir releases it; on failure fd is still ours
  // and is closed by hand.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool folder = entry->d_type == DT_DIR, file = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // An entry of unknown type is looked at itself first; only a link is followed.
      struct stat st {};
      if (entry->d_type == DT_UNKNOWN && ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          !S_ISLNK(st.st_mode)) {
        folder = S_ISDIR(st.st_mode);
        file = S_ISREG(st.st_mode);
      } else {
        file = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
      }
    }
    const std::string path = full + (full.ends_with('/') ? "" : "/") + entry->d_name;
    if (folder) {
      // Opened relative to the parent's descriptor, and O_NOFOLLOW refuses a link put there since
      // the type check. The nested call takes over `sub`.
      const int sub = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) IndexFolder(sub, path, rel + entry->d_name + '/', index);
    } else if (file) {
      const std::string_view ext = ExtensionOf(name);
      // With rel "UI/" and name "Icon.PNG" the key is "ui/icon"; "a.b.txt" in the root gives
      // "a.b", since just the last extension goes.
      std::string key = AsciiLower(rel);
      key += AsciiLower(name.substr(0, name.size() - ext.size()));
      // Appending keeps root order, which is what lets an earlier folder win in LoadOfKind.
      index[std::move(key)].push_back({fs::path(path), KindOf(ext)});
    }
  }
  ::closedir(dir);
}

void BuildIndex() {
  State& s = S();
  if (s.indexed) return;
  // Set before the scan, so a root that cannot be opened is skipped and not tried again until
  // SetRoots or UseFile clears the flag.
  s.indexed = true;
  s.index.clear();
  for (const auto& root : s.roots) {
    std::string full = root;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    const int fd = ::open(full.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) IndexFolder(fd, full, "", s.index);
  }
  // Runs after the folders so each override lands in front of what they supplied. The folder files
  // stay behind it: with "a" overridden by a text file, a request for a Texture at "a" can still
  // reach a.png.
  for (const auto& [path, file] : s.files) {
    auto& found = s.index[path];
    found.insert(found.begin(), {file, KindOf(fs::path(file).extension().string())});
  }
}

// The whole file ("" when it cannot be read), read straight into the text it becomes.
std::string ReadAll(const fs::path& p) {
  std::string out;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  struct stat st {};
  // The size is just a hint to avoid regrowth; the loop reads to end of file, so a file that
  // changes length meanwhile is still read correctly.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read error midway discards the part already read, so a truncated file is never decoded
      // as if it were whole.
      if (n < 0) out.clear();
      break;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// The caller must make sure that at + 4 <= b.size(). Going through unsigned char stops a byte such
// as 0x80 from being sign-extended over the higher bytes.
uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint32_t Be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// Length of a PCM WAV file in seconds; 1 s for other formats.
float AudioLength(const std::string& b) {
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return 1.0f;
  uint32_t byteRate = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size = Le32(b, at + 4);
    // The byte rate lies 8 bytes into the chunk body, hence at + 16, and its four bytes need at +
    // 20 to be within the file.
    if (b.compare(at, 4, "fmt ") == 0 && at + 20 <= b.size()) byteRate = Le32(b, at + 16);
    if (b.compare(at, 4, "data") == 0) {
      // A declared size beyond the end of the file is cut to the bytes present; the loop condition
      // keeps this subtraction from going below zero. For example, 176400 data bytes at 88200
      // bytes per second give 2 s.
      size = std::min<uint32_t>(size, static_cast<uint32_t>(b.size() - at - 8));
      return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 1.0f;
    }
    at += 8 + size + (size & 1);
  }
  return 1.0f;
}

std::shared_ptr<SceneObject> BuildTemplate(const nlohmann::json& j, const std::string& fallbackName);

ObjectPtr Decode(std::string bytes, Kind kind, const std::string& name, const std::string& where) {
  switch (kind) {
    case Kind::Text:
    case Kind::Other: return std::make_shared<TextAsset>(name, std::move(bytes));
    case Kind::Audio: return std::make_shared<AudioClip>(name, AudioLength(bytes));
    case Kind::Image: {
      int w = 0, h = 0;
      // A PNG stores width and height big-endian at offsets 16 and 20, so 24 bytes are enough.
      // Other image formats keep 0 x 0. The size must be read before the bytes are moved into the
      // texture.
      if (bytes.size() >= 24 && bytes.compare(1, 3, "PNG") == 0) {
        w = static_cast<int>(Be32(bytes, 16));
        h = static_cast<int>(Be32(bytes, 20));
      }
      return std::make_shared<Texture>(name, w, h, std::move(bytes));
    }
    case Kind::Template: {
      auto j = ParseJson<nlohmann::json>(bytes);
      if (j.is_discarded() || !j.is_object()) {
        Log::Error("资源解析失败: " + where);
        return nullptr;
      }
      return BuildTemplate(j, name);
    }
  }
  return nullptr;
}

bool KindMatches(Kind k, const std::type_info* t) {
  // No type, or the base Object, accepts every kind. A type not listed below is accepted too,
  // leaving the dynamic cast in Load<T> to decide.
  if (!t || *t == typeid(Object)) return true;
  if (*t == typeid(TextAsset)) return k == Kind::Text || k == Kind::Other;
  if (*t == typeid(AudioClip)) return k == Kind::Audio;
  if (*t == typeid(Texture)) return k == Kind::Image;
  if (*t == typeid(SceneObject)) return k == Kind::Template;
  return true;
}

}  // namespace

// Templates are scene objects that live outside the scene; Instantiate brings copies in.
struct TemplateBuilder {
  static std::shared_ptr<SceneObject> Make(const nlohmann::json& j, const std::string& fallbackName) {
    // value() uses the fallback just when the key is absent; a value of the wrong type throws, and
    // BuildTemplate catches it for the whole tree.
    auto obj = std::make_shared<SceneObject>(j.value("name", fallbackName));
    // Only the object's own flag is set. activeInHierarchy_ stays false, so no behaviour callbacks
    // run on a template.
    obj->activeSelf_ = j.value("active", true);
    obj->tag = j.value("tag", std::string("Untagged"));
    // [3, 4] gives (3, 4, 0); an array with fewer than two numbers leaves the default position.
    if (auto p = j.find("position"); p != j.end() && p->is_array() && p->size() >= 2) {
      obj->localPosition = {p->at(0).get<float>(), p->at(1).get<float>(), p->size() > 2 ? p->at(2).get<float>() : 0.f};
    }
    if (auto c = j.find("children"); c != j.end() && c->is_array()) {
      for (auto& cj : *c) {
        if (!cj.is_object()) continue;
        auto child = Make(cj, "child");
        // Linked by hand because SetParent would work on the scene's top-level list, which a
        // template never joins. The parent owns the child through children_, and the back pointer
        // is a plain one.
        child->parent_ = obj.get();
        obj->children_.PushBack(child);
      }
    }
    return obj;
  }
};

namespace {
std::shared_ptr<SceneObject> BuildTemplate(const nlohmann::json& j, const std::string& fallbackName) {
  try {
    return TemplateBuilder::Make(j, fallbackName);
  } catch (const std::exception& e) {
    // A throw anywhere in the tree abandons all of it, so callers get a complete template or
    // nullptr.
    Log::Error(std::string("资源解析失败: ") + e.what());
    return nullptr;
  }
}
}  // namespace

void Resources::SetRoots(std::vector<std::string> roots) {
  S().roots = std::move(roots);
  S().files.clear();
  S().indexed = false;
  S().cache.clear();
}

void Resources::UseFile(std::string_view path, std::string file) {
  S().files[AsciiLower(path)] = std::move(file);
  S().indexed = false;
  S().cache.clear();
}

const std::vector<std::string>& Resources::roots() { return S().roots; }

ObjectPtr Resources::Load(std::string_view path) { return LoadOfKind(path, nullptr); }

ObjectPtr Resources::LoadOfKind(std::string_view path, const std::type_info* kind) {
  BuildIndex();
  std::string key = AsciiLower(path);
  auto it = S().index.find(key);
  if (it == S().index.end()) return nullptr;
  for (const File& f : it->second) {
    if (!KindMatches(f.kind, kind)) continue;
    std::string cacheKey = key + '|' + f.path.string();
    auto c = S().cache.find(cacheKey);
    // Repeated loads share one object, so a change made to it is seen by every holder.
    if (c != S().cache.end()) return c->second;
    std::string name = f.path.stem().string();
    ObjectPtr obj = Decode(ReadAll(f.path), f.kind, name, f.path.string());
    if (obj) S().cache.emplace(cacheKey, obj);
    // The first file of a fitting kind settles the result: if it fails to decode, later candidates
    // are not tried. The failure is not cached, so the next call reads the file again.
    return obj;
  }
  return nullptr;
}

// The path is taken by value so that the coroutine owns it across the suspension; the reading and
// decoding then run synchronously on resumption.
async::Task<ObjectPtr> Resources::LoadAsync(std::string path) {
  // The rest of the calling callback and of its frame goes on first.
  co_await async::LaterThisFrame();
  co_return Load(path);
}

bool Resources::Exists(std::string_view path) {
  BuildIndex();
  // Tells that a file is indexed, not that it can be read or decoded.
  return S().index.count(AsciiLower(path)) > 0;
}

std::vector<std::string> Resources::List() {
  BuildIndex();
  std::vector<std::string> out;
  // Paths come out sorted, once each, even when several files share one.
  for (auto& [k, v] : S().index) out.push_back(k);
  return out;
}

// Drops entries still in use as well, so a later Load may return a different object from the one a
// caller holds.
void Resources::UnloadUnused() { S().cache.clear(); }

// Bypasses index and cache, so each successful call makes a new object. The kind is checked first,
// sparing a mismatch the decoding.
ObjectPtr Resources::FromBytes(std::string bytes, std::string_view fileName, const std::type_info* kind) {
  const fs::path file(fileName);
  const Kind k = KindOf(file.extension().string());
  if (!KindMatches(k, kind)) return nullptr;
  return Decode(std::move(bytes), k, file.stem().string(), std::string(fileName));
}

}  // namespace engine
