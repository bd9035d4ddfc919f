// The settings file: any text parses to settings or to a clear error, never both or neither.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/AppSettings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto settings = AppSettings::Parse(std::string(fuzzsupport::Text(data, size)), &error);
  if ((settings == nullptr) == error.empty()) __builtin_trap();
  return 0;
}
