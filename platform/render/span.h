#pragma once
// Filling a run of 32-bit pixels with one value, 16 bytes to a store.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace render {

inline void FillSpan(uint32_t* p, size_t n, uint32_t value) {
  using Quad = uint32_t __attribute__((vector_size(16)));
  const Quad q = {value, value, value, value};
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    std::memcpy(p + i, &q, 16);
    std::memcpy(p + i + 4, &q, 16);
    std::memcpy(p + i + 8, &q, 16);
    std::memcpy(p + i + 12, &q, 16);
  }
  for (; i + 4 <= n; i += 4) std::memcpy(p + i, &q, 16);
  for (; i < n; ++i) p[i] = value;
}

}  // namespace render
