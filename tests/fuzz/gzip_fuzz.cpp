// GZip decoding of bytes and of Base64 text; what decodes compresses back to the same bytes.
#include <cstddef>
#include <cstdint>

#include "core/ZipHelper.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto plain = ZipHelper::Decompress(ZipHelper::Bytes(data, data + size));
  if (plain) {
    const auto again = ZipHelper::Decompress(ZipHelper::Compress(*plain));
    if (!again || *again != *plain) __builtin_trap();
  }
  (void)ZipHelper::GZipDecompressString(fuzzsupport::Text(data, size));
  return 0;
}
