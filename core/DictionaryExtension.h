#pragma once
// Small map helpers; each returns the map it was given where a map is returned.
#include <map>
#include <string>
#include <utility>

struct DictionaryExtension {
  template <class Map, class K, class V>
  static Map& AddOrReplace(Map& dict, K&& key, V&& value) {
    dict.insert_or_assign(std::forward<K>(key), std::forward<V>(value));
    return dict;
  }

  template <class Map, class K>
  static typename Map::mapped_type GetValue(const Map& dict, const K& key,
                                            typename Map::mapped_type defaultValue = {}) {
    auto it = dict.find(key);
    return it == dict.end() ? defaultValue : it->second;
  }

  template <class Map, class K, class V>
  static Map& TryAdd(Map& dict, K&& key, V&& value) {
    dict.try_emplace(std::forward<K>(key), std::forward<V>(value));
    return dict;
  }

  // Pairs of `values` in their order: set when the key is absent or replaceExisted is true.
  template <class Map, class Pairs>
  static Map& AddRange(Map& dict, const Pairs& values, bool replaceExisted) {
    for (const auto& [k, v] : values) {
      if (replaceExisted) {
        dict.insert_or_assign(k, v);
      } else {
        dict.try_emplace(k, v);
      }
    }
    return dict;
  }

  template <class Map, class K>
  static void RemoveValue(Map& dict, const K& key) {
    dict.erase(key);
  }

  // The same pairs, walked in ascending ordinal order of the keys.
  template <class Map>
  static std::map<std::string, std::string> AsciiDictionary(const Map& dict) {
    return std::map<std::string, std::string>(dict.begin(), dict.end());
  }
};
