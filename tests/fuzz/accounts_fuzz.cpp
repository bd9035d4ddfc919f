// The saved-accounts store: any stored text loads as accounts or is refused, and the next save
// keeps the account it saved.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/GameModel.h"
#include "data/UserModel.h"
#include "platform/engine/prefs.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Prefs::SetString(UserModel::USERSDATA, std::string(fuzzsupport::Text(data, size)));
  GameModel::Init();
  auto* users = GameModel::Get<UserModel>();
  if (users == nullptr) __builtin_trap();
  const size_t loaded = users->GetUsers().size();
  (void)users->GetNowUser();
  if (loaded > 0) {
    // A login saves the list again; the account and its password must load back.
    users->UpdateUsers("fuzzer", "secret1", "");
    GameModel::Init();
    const auto saved = GameModel::Get<UserModel>()->GetUser("fuzzer");
    if (!saved || saved->password != "secret1") __builtin_trap();
  }
  return 0;
}
