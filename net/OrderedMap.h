#pragma once
// A small map that keeps its keys in insertion order; assigning an existing key replaces its
// value in place. Lookups are linear: meant for the handful of headers and parameters of a call.
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

template <class K, class V>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> items) {
    for (const auto& [key, value] : items) (*this)[key] = value;
  }

  V& operator[](const K& key) {
    auto it = find(key);
    if (it != end()) return it->second;
    return items_.emplace_back(key, V{}).second;
  }
  iterator find(const K& key) {
    return std::find_if(items_.begin(), items_.end(), [&](const value_type& p) { return p.first == key; });
  }
  const_iterator find(const K& key) const {
    return std::find_if(items_.begin(), items_.end(), [&](const value_type& p) { return p.first == key; });
  }
  bool contains(const K& key) const { return find(key) != end(); }
  bool erase(const K& key) {
    auto it = find(key);
    if (it == end()) return false;
    items_.erase(it);
    return true;
  }
  void clear() { items_.clear(); }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

  bool operator==(const OrderedMap&) const = default;

 private:
  std::vector<value_type> items_;
};
