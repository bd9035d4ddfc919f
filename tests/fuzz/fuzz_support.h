#pragma once
// Shared set-up of the fuzz targets: one quiet engine with the shipped resources, in-memory
// preferences and a fixed clock, made once per process.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzsupport {

// Resets every manager to its first state and silences the engine log.
void Start();

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzsupport
