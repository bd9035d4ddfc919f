#pragma once
// Small list helpers. Empty lists (and null list pointers) give the element type's default.
#include <cstdint>
#include <random>
#include <vector>

struct ListExtension {
  template <class T>
  static T Bottom(std::vector<T>& list, bool remove = false) {
    if (list.empty()) return T{};
    T v = list.front();
    if (remove) list.erase(list.begin());
    return v;
  }

  template <class T>
  static T Top(std::vector<T>& list, bool remove = false) {
    if (list.empty()) return T{};
    T v = list.back();
    if (remove) list.pop_back();
    return v;
  }

  // A uniformly drawn element (the class's own generator).
  template <class T>
  static T Random(std::vector<T>& list, bool remove = false) {
    if (list.empty()) return T{};
    return RemoveOrGet(list, RandomIndex(list.size()), remove);
  }

  // The element at the index of one step of the seeded generator from `seed`.
  template <class T>
  static T SeededRandom(const std::vector<T>& list, int seed) {
    if (list.empty()) return T{};
    return list[SeededIndex(seed, list.size())];
  }

  template <class T>
  static T RemoveAtAndReturnAt(std::vector<T>& list, size_t index) {
    if (list.empty() || index >= list.size()) return T{};
    return RemoveOrGet(list, index, true);
  }

  template <class T>
  static T Bottom(std::vector<T>* list, bool remove = false) { return list ? Bottom(*list, remove) : T{}; }
  template <class T>
  static T Top(std::vector<T>* list, bool remove = false) { return list ? Top(*list, remove) : T{}; }
  template <class T>
  static T Random(std::vector<T>* list, bool remove = false) { return list ? Random(*list, remove) : T{}; }

  // (seed x 9301 + 49297) mod 233280 scaled to [0, count). Seeds outside 0..230882 are computed
  // in 64 bits with a non-negative remainder, so every seed gives an index in range.
  static size_t SeededIndex(int seed, size_t count);
  static size_t RandomIndex(size_t count);
  // The class's generator; seeded from the clock at start, reseedable for reproducible runs.
  static std::mt19937& random();
  static void Seed(uint32_t seed) { random().seed(seed); }

 private:
  template <class T>
  static T RemoveOrGet(std::vector<T>& list, size_t index, bool remove) {
    T v = list[index];
    if (remove) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return v;
  }
};
