#pragma once
// Small map helpers; each returns the map it was given where a map is returned.
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "core/StringExtension.h"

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

  // Keys in ascending ordinal order, compared UTF-16 code unit by code unit: a character beyond
  // U+FFFF (a surrogate pair) sorts before U+E000..U+FFFF. Keys with the same UTF-16 form
  // (malformed bytes read as U+FFFD) keep their byte order, so no pair is lost.
  struct OrdinalLess {
    bool operator()(std::string_view a, std::string_view b) const {
      const std::u16string ua = StringExtension::ToUtf16(a), ub = StringExtension::ToUtf16(b);
      return ua != ub ? ua < ub : a < b;
    }
  };

  // The same pairs, walked in ascending ordinal order of the keys.
  template <class Map>
  static std::map<std::string, std::string, OrdinalLess> AsciiDictionary(const Map& dict) {
    return std::map<std::string, std::string, OrdinalLess>(dict.begin(), dict.end());
  }
};
