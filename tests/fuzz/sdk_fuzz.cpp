// The SDK bridge messages: any argument of either message from the Android layer, delivered to
// the scene object "SdkManager" as Java sends it. The first byte picks the message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "account/SdkManager.h"
#include "platform/engine/engine.h"
#include "platform/java/java.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Start();
  java::Device::UseDefaultAndroid();
  (void)SdkManager::Instance();
  engine::Engine::Run(1, 0.1f);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* method = data[0] % 2 == 0 ? "OnEventMsg" : "OnFailEventMsg";
  java::Device::SendMessage("SdkManager", method, std::string(fuzzsupport::Text(data + 1, size - 1)));
  engine::Engine::Run(1, 0.1f);
  return 0;
}
