/*
 * Loads a configuration table on first use and answers lookups on it. A query goes through Parse,
 * which returns the parsed list or else takes text set by SetJson or fetched by the loader,
 * decrypts it, binds the records and stores them. List, loader, pending text and a version number
 * sit in one static State per table. Lookup dictionaries hold pointers into the list, so code that
 * changes the list must raise the version; a dictionary of another version is rebuilt on its next
 * use.
 */
#pragma once
// The definitions of ConfigController, for the .cpp of each table, which instantiates it:
//     template class ConfigController<SysAchi>;
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "core/ReflectBulk.h"
#include "data/ConfigController.h"

namespace configtable {

using Json = reflect::Json;

// Logs one line: the table and why it did not load.
void Fail(std::string_view table, std::string_view why);
// The plain JSON of a table's encrypted text; nullopt (logged) on any fault.
std::optional<std::string> Decrypt(std::string_view table, std::string_view source);

// Records bound from plain JSON by field name: one object for Single, an array of objects for
// List; nullopt (logged) on any fault.
template <class C>
std::optional<C> BindRecords(std::string_view table, std::string_view plain, ConfigShape shape) {
  // A fault while binding drops the partly filled records, so the caller gets either a complete
  // set or nullopt.
  try {
    C records;
    // The binder handles records through void pointers and the class description; the callback
    // appends a default record to the typed container and returns its address to be filled.
    reflect::BindRecords(
        plain, shape == ConfigShape::Single, C::value_type::ReflectClass(),
        [](void* list) -> void* { return &static_cast<C*>(list)->emplace_back(); }, &records);
    return records;
  } catch (const std::exception& e) {
    Fail(table, e.what());
    return std::nullopt;
  }
}

// Together with equal_to<> in Dict, this lets a string-keyed dictionary be searched by string_view
// without building a std::string.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The bare type of the member: without remove_cvref_t, going through const T& would give a const
// reference, which cannot be a map key.
template <class T, auto Key>
using KeyType = std::remove_cvref_t<decltype(std::declval<const T&>().*Key)>;

template <class K, class V>
using Dict = std::conditional_t<std::is_same_v<K, std::string>,
                                std::unordered_map<std::string, V, TextHash, std::equal_to<>>,
                                std::unordered_map<K, V>>;

// A dictionary over one member of T's records, valid for one version of the table's list.
template <class T, auto Key, class V>
struct Index {
  // 0 matches no State version, since those start at 1, so the first lookup builds the dictionary.
  uint64_t builtFor = 0;
  Dict<KeyType<T, Key>, V> dict;
  static Index& Get() {
    static Index index;
    return index;
  }
};

}  // namespace configtable

template <class T, ConfigShape Shape>
struct ConfigController<T, Shape>::State {
  std::string source;  // encrypted text not yet parsed
  ConfigLoadFunc loadFunc;
  std::optional<List> root;
  uint64_t version = 1;  // changes whenever the list does; dictionaries of another version are stale
};

template <class T, ConfigShape Shape>
typename ConfigController<T, Shape>::State& ConfigController<T, Shape>::S() {
  static State state;
  return state;
}

// Returns null when the table cannot be loaded; the failure is not remembered, so the next call
// tries again.
template <class T, ConfigShape Shape>
const typename ConfigController<T, Shape>::List* ConfigController<T, Shape>::Parse() {
  State& s = S();
  if (s.root) return &*s.root;
  const std::string_view name = T::ReflectClass().name;
  if (s.source.empty()) {
    if (!s.loadFunc) {
      configtable::Fail(name, "no table loader is installed");
      return nullptr;
    }
    s.source = s.loadFunc(name);
    if (s.source.empty()) {
      configtable::Fail(name, "the asset is missing or empty");
      return nullptr;
    }
  }
  // The text is consumed by this attempt: a failed one falls back to the loader next time.
  const std::string source = std::exchange(s.source, {});
  const auto plain = configtable::Decrypt(name, source);
  if (!plain) return nullptr;
  auto records = configtable::BindRecords<List>(name, *plain, Shape);
  if (!records) return nullptr;
  Store(std::move(*records));
  return &*s.root;
}

template <class T, ConfigShape Shape>
void ConfigController<T, Shape>::Store(List records) {
  S().root = std::move(records);
  ++S().version;
}

template <class T, ConfigShape Shape>
const typename ConfigController<T, Shape>::List& ConfigController<T, Shape>::GetList() {
  // A table that fails to load looks like an empty one here; the static keeps the returned
  // reference valid.
  static const List empty;
  const List* list = Parse();
  return list ? *list : empty;
}

template <class T, ConfigShape Shape>
const T* ConfigController<T, Shape>::GetData(int index) {
  const List* list = Parse();
  if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return nullptr;
  return &(*list)[static_cast<size_t>(index)];
}

template <class T, ConfigShape Shape>
void ConfigController<T, Shape>::SetLoadFunc(ConfigLoadFunc func) {
  S().loadFunc = std::move(func);
}

// Replaces the table with encrypted text. If that text is faulty, it is already used up, and the
// next query goes to the loader.
template <class T, ConfigShape Shape>
void ConfigController<T, Shape>::SetJson(std::string json) {
  State& s = S();
  s.root.reset();
  ++s.version;
  s.source = std::move(json);
  Parse();
}

// Takes plain JSON, unlike SetJson: the text goes straight to binding. One object becomes a vector
// of one, whatever the table's shape.
template <class T, ConfigShape Shape>
void ConfigController<T, Shape>::Append(std::string_view json) {
  const std::string_view name = T::ReflectClass().name;
  if (auto records = configtable::BindRecords<std::vector<T>>(name, json, ConfigShape::Single))
    AppendArray(std::move(*records));
}

template <class T, ConfigShape Shape>
void ConfigController<T, Shape>::Append(T data) {
  std::vector<T> one;
  one.push_back(std::move(data));
  AppendArray(std::move(one));
}

template <class T, ConfigShape Shape>
void ConfigController<T, Shape>::AppendArray(std::string_view json) {
  const std::string_view name = T::ReflectClass().name;
  if (auto records = configtable::BindRecords<std::vector<T>>(name, json, ConfigShape::List))
    AppendArray(std::move(*records));
}

template <class T, ConfigShape Shape>
void ConfigController<T, Shape>::AppendArray(std::vector<T> data) {
  // Loading first makes sure root holds a list to append to, and puts the table's own records
  // before the added ones.
  if (!Parse()) {
    configtable::Fail(T::ReflectClass().name, "records not appended");
    return;
  }
  State& s = S();
  for (T& record : data) s.root->push_back(std::move(record));
  ++s.version;
}

template <class T, ConfigShape Shape>
void ConfigController<T, Shape>::Reset() {
  State& s = S();
  // The count goes on across a reset. Starting again at 1 would let a reload reach 2 and match a
  // dictionary built for the old version 2, whose pointers are dead.
  const uint64_t next = s.version + 1;
  s = State{};
  s.version = next;
}

template <class T, ConfigShape Shape>
template <auto Key, class K>
const T* ConfigController<T, Shape>::FindBy(const K& key) {
  const List* list = Parse();
  if (!list) return nullptr;
  auto& index = configtable::Index<T, Key, const T*>::Get();
  if (index.builtFor != S().version) {
    index.dict.clear();
    // With duplicate keys the last record in the list wins.
    for (const T& record : *list) index.dict.insert_or_assign(record.*Key, &record);
    index.builtFor = S().version;
  }
  auto it = index.dict.find(key);
  return it == index.dict.end() ? nullptr : it->second;
}

template <class T, ConfigShape Shape>
template <auto Key>
const std::vector<const T*>* ConfigController<T, Shape>::GroupBy(int32_t value) {
  const List* list = Parse();
  if (!list) return nullptr;
  auto& index = configtable::Index<T, Key, std::vector<const T*>>::Get();
  if (index.builtFor != S().version) {
    index.dict.clear();
    // Groups keep list order, and since a group is created by its first record, none is empty: an
    // unused value gives null.
    for (const T& record : *list) index.dict[record.*Key].push_back(&record);
    index.builtFor = S().version;
  }
  auto it = index.dict.find(value);
  return it == index.dict.end() ? nullptr : &it->second;
}

template <class T, ConfigShape Shape>
template <class Pred>
const T* ConfigController<T, Shape>::FirstWhere(Pred pred) {
  for (const T& record : GetList())
    if (pred(record)) return &record;
  return nullptr;
}

template <class T, ConfigShape Shape>
template <class Pred>
std::vector<const T*> ConfigController<T, Shape>::AllWhere(Pred pred) {
  // The pointers refer to the table's own records, so they must not be kept across a change of the
  // list.
  std::vector<const T*> out;
  for (const T& record : GetList())
    if (pred(record)) out.push_back(&record);
  return out;
}
