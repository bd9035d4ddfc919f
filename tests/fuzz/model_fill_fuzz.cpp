// The JSON fill of the models: any text through the text form of the fill, into the role,
// mail and saved-account objects, and through the merge of two values.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GameModel.h"
#include "core/Loader.h"
#include "data/EmailModel.h"
#include "data/RoleModel.h"
#include "data/UserModel.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Start();
  if (!Loader::Init()) __builtin_trap();
  GameModel::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int runs = 0;
  if (++runs % 512 == 0) GameModel::Init();
  const std::string text(fuzzsupport::Text(data, size));
  User user;
  GameModel::AutoOverried(&user, text);
  GameModel::AutoOverried(GameModel::Get<RoleModel>(), text);
  GameModel::AutoOverried(GameModel::Get<EmailModel>(), text);
  const auto json = GameModel::Json::parse(text, nullptr, false);
  if (!json.is_discarded()) (void)GameModel::MergeData(json, json);
  return 0;
}
