#pragma once
// Objects assigned to a scene object by name; the look-up table is built on first use.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/scene.h"

struct StructObject {
  std::string Key;  // empty: the object's own name
  engine::ObjectPtr Value;
};

class SerializeDictionary : public engine::Behaviour {
 public:
  std::vector<StructObject> Values;

  // The object of the key, or nothing.
  engine::ObjectPtr GetValue(std::string_view key);
  // The object of the key as a T, or nothing when missing or not a T.
  template <class T>
  std::shared_ptr<T> Get(std::string_view key) {
    return std::dynamic_pointer_cast<T>(GetValue(key));
  }

 private:
  std::map<std::string, engine::ObjectPtr, std::less<>> dict;
  bool built = false;
};
