// Table decrypt and load. The first byte picks the table and the form of the rest: plain JSON
// records (encrypted under the table's key, so that the parse and the binding are reached) or
// the table's text as it would stand in the asset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Loader.h"
#include "core/StringExtension.h"
#include "data/ConfigTables.h"
#include "data/TableKeys.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Start();
  if (!Loader::Init()) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int pick = data[0] % 18;
  const bool plain = (data[0] / 18) % 2 == 0;
  const std::string rest(fuzzsupport::Text(data + 1, size - 1));
  int index = 0;
  ConfigTables::ForEach([&]<class C>() {
    if (index++ != pick) return;
    std::string_view name = "SysGlobal";
    if constexpr (!std::is_same_v<C, SysGlobalController>)
      name = std::remove_cvref_t<decltype(C::GetList().front())>::ReflectClass().name;
    const auto key = TableKeys::Get(name);
    if (!key) __builtin_trap();
    if (plain) {
      auto text = StringExtension::AesEncrypt(rest, *key);
      if (!text) return;
      C::SetJson(std::move(*text));
    } else {
      C::SetJson(rest);
    }
    if constexpr (std::is_same_v<C, SysGlobalController>) {
      (void)C::main();
    } else {
      (void)C::GetList();
    }
  });
  return 0;
}
