#include "platform/engine/resources.h"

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
  std::map<std::string, ObjectPtr, std::less<>> cache;       // lower path + '|' + file
};

State& S() {
  static auto* s = new State();
  return *s;
}

Kind KindOf(const std::string& ext) {
  static const std::map<std::string, Kind> kinds = {
      {".txt", Kind::Text},   {".json", Kind::Text},  {".bytes", Kind::Text},  {".xml", Kind::Text},
      {".csv", Kind::Text},   {".wav", Kind::Audio},  {".ogg", Kind::Audio},   {".mp3", Kind::Audio},
      {".png", Kind::Image},  {".jpg", Kind::Image},  {".jpeg", Kind::Image},  {".prefab", Kind::Template}};
  auto it = kinds.find(AsciiLower(ext));
  return it == kinds.end() ? Kind::Other : it->second;
}

void BuildIndex() {
  State& s = S();
  if (s.indexed) return;
  s.indexed = true;
  s.index.clear();
  for (const auto& root : s.roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      // The iterator's paths begin with the root: cut it off as text (no file system calls).
      const std::string& full = it->path().native();
      if (full.size() <= root.size() || full.compare(0, root.size(), root) != 0) continue;
      size_t from = root.size();
      while (from < full.size() && full[from] == '/') ++from;
      const fs::path rel = full.substr(from);
      fs::path noExt = rel;
      noExt.replace_extension();
      s.index[AsciiLower(noExt.generic_string())].push_back({it->path(), KindOf(rel.extension().string())});
    }
  }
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
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) out.clear();
      break;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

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
    if (b.compare(at, 4, "fmt ") == 0 && at + 20 <= b.size()) byteRate = Le32(b, at + 16);
    if (b.compare(at, 4, "data") == 0) {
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
    auto obj = std::make_shared<SceneObject>(j.value("name", fallbackName));
    obj->activeSelf_ = j.value("active", true);
    obj->tag = j.value("tag", std::string("Untagged"));
    if (auto p = j.find("position"); p != j.end() && p->is_array() && p->size() >= 2) {
      obj->localPosition = {p->at(0).get<float>(), p->at(1).get<float>(), p->size() > 2 ? p->at(2).get<float>() : 0.f};
    }
    if (auto c = j.find("children"); c != j.end() && c->is_array()) {
      for (auto& cj : *c) {
        if (!cj.is_object()) continue;
        auto child = Make(cj, "child");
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
    if (c != S().cache.end()) return c->second;
    std::string name = f.path.stem().string();
    ObjectPtr obj = Decode(ReadAll(f.path), f.kind, name, f.path.string());
    if (obj) S().cache.emplace(cacheKey, obj);
    return obj;
  }
  return nullptr;
}

async::Task<ObjectPtr> Resources::LoadAsync(std::string path) {
  // The rest of the calling callback and of its frame goes on first.
  co_await async::LaterThisFrame();
  co_return Load(path);
}

bool Resources::Exists(std::string_view path) {
  BuildIndex();
  return S().index.count(AsciiLower(path)) > 0;
}

std::vector<std::string> Resources::List() {
  BuildIndex();
  std::vector<std::string> out;
  for (auto& [k, v] : S().index) out.push_back(k);
  return out;
}

void Resources::UnloadUnused() { S().cache.clear(); }

ObjectPtr Resources::FromBytes(std::string bytes, std::string_view fileName, const std::type_info* kind) {
  const fs::path file(fileName);
  const Kind k = KindOf(file.extension().string());
  if (!KindMatches(k, kind)) return nullptr;
  return Decode(std::move(bytes), k, file.stem().string(), std::string(fileName));
}

}  // namespace engine
