/*
 * Index drawing behind the list templates: one seeded and repeatable, one from a shared generator.
 */
#include "core/ListExtension.h"

#include <algorithm>
#include <chrono>

size_t ListExtension::SeededIndex(int seed, size_t count) {
  int64_t v = (static_cast<int64_t>(seed) * 9301 + 49297) % 233280;
  // The remainder takes the dividend's sign: seed -6 gives -6509, which becomes 226771.
  if (v < 0) v += 233280;
  // Seed 1 with count 10: 58598 / 233280 is about 0.251, so index 2.
  auto index = static_cast<size_t>(static_cast<float>(v) / 233280.0f * static_cast<float>(count));
  return std::min(index, count - 1);
}

size_t ListExtension::RandomIndex(size_t count) {
  // count must be at least 1, as 0 - 1 would wrap around; Random returns early on empty lists.
  std::uniform_int_distribution<size_t> d(0, count - 1);
  return d(random());
}

std::mt19937& ListExtension::random() {
  static std::mt19937 gen(static_cast<uint32_t>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  return gen;
}
