// Base64 decoding: whatever decodes encodes back to a text that decodes to the same bytes.
#include <cstddef>
#include <cstdint>

#include "core/StringExtension.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = StringExtension::FromBase64(fuzzsupport::Text(data, size));
  if (!bytes) return 0;
  const auto again = StringExtension::FromBase64(StringExtension::ToBase64(*bytes));
  if (!again || *again != *bytes) __builtin_trap();
  return 0;
}
