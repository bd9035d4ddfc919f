// The answer pipeline: any answer text through the answer algorithm with the player models
// registered, so that change entries merge into them and their announcements run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/AppSettings.h"
#include "core/GameModel.h"
#include "core/Loader.h"
#include "net/BaseController.h"
#include "net/Request.h"
#include "platform/engine/engine.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void Register() {
  const std::string settings =
      R"({"Env":"Test","Settings":{"Test":{"UserCenter":"https://user.example","GameServer":"https://game.example"}}})";
  AppSettings::Instance = AppSettings::Parse(settings, nullptr);
  AppSettings::SetEnv("Test");
  GameModel::Init();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Start();
  if (!Loader::Init()) __builtin_trap();
  Register();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int runs = 0;
  // A fresh registration now and then keeps the merged state bounded.
  if (++runs % 512 == 0) GameModel::Init();
  const Request request("https://game.example/role/test");
  (void)BaseController::Broadcast(fuzzsupport::Text(data, size), Result(), &request);
  engine::Engine::Run(2, 0.5f);
  return 0;
}
