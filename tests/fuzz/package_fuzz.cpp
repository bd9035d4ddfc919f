// The UI package loader: any description registers as a package or is refused, and every
// component of a package that registers can be made.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/package.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto package = ui::Package::AddPackage(fuzzsupport::Text(data, size), "UI/Fuzz",
                                               [](const std::string&, const std::string&, auto&&...) {
                                                 return engine::ObjectPtr();
                                               });
  if (package) {
    for (const std::string& name : package->componentNames()) (void)package->CreateObject(name);
  }
  ui::Package::RemoveAllPackages();
  return 0;
}
