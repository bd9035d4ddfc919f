// The formula evaluator on any text.
#include <cstddef>
#include <cstdint>

#include "core/FormulaExtension.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)FormulaExtension::Formula(fuzzsupport::Text(data, size));
  return 0;
}
