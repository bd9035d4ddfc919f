#pragma once
// Built-in resources: files below one or more resource folders, found by their path relative
// to the folder without extension, in any letter case. The asset kind follows the extension:
// text (.txt .json .bytes .xml .csv), audio (.wav .ogg .mp3), textures (.png .jpg .jpeg) and
// object templates (.prefab, a JSON tree of named objects).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/task.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"

namespace engine {

class Resources {
 public:
  // Folders searched in order; an earlier folder wins for the same path. Forgets the files
  // set with UseFile.
  static void SetRoots(std::vector<std::string> roots);
  // The asset at `path` is read from `file`, ahead of the folders, as the kind its extension
  // names (text when it names none).
  static void UseFile(std::string_view path, std::string file);
  static const std::vector<std::string>& roots();

  // The first asset at the path (of any kind), or nullptr.
  static ObjectPtr Load(std::string_view path);
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(LoadOfKind(path, &typeid(T)));
  }
  // Completes in the next frame.
  static async::Task<ObjectPtr> LoadAsync(std::string path);
  static bool Exists(std::string_view path);
  // Every resource path (lower case, without extension).
  static std::vector<std::string> List();
  // Forgets the cache (assets already handed out stay valid).
  static void UnloadUnused();

  // An asset made from bytes, of the kind that the extension of fileName names, named after
  // the file's stem; nullptr when that kind is not `kind` (any kind when null) or the bytes do
  // not decode.
  static ObjectPtr FromBytes(std::string bytes, std::string_view fileName, const std::type_info* kind = nullptr);

 private:
  static ObjectPtr LoadOfKind(std::string_view path, const std::type_info* kind);
};

}  // namespace engine
