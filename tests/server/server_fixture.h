#pragma once
// Tests of the local server through the client's own pipeline: the models registered over the
// shipped tables, real libcurl, and the server on random ports over a temporary data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameModel.h"
#include "core/Loader.h"
#include "data/RoleModel.h"
#include "net/BaseController.h"
#include "net/RoleController.h"
#include "net/UserController.h"
#include "platform/engine/resources.h"
#include "platform/web/curl_transport.h"
#include "server/Server.h"
#include "tests/net/pipeline_fixture.h"
#include "tests/support/web_wait.h"

namespace testsupport {

// The server over a data folder, on any free ports, quiet, with the source tree's tables, secrets
// and gift codes.
inline server::ServerOptions LocalServerOptions(const std::string& dataDir) {
  server::ServerOptions o;
  o.dataDir = dataDir;
  o.tablesDir = TORVESSA_SOURCE_DIR "/assets/src/tables";
  o.secretsFile = TORVESSA_SOURCE_DIR "/assets/secrets/dev-secrets.json";
  o.codesFile = TORVESSA_SOURCE_DIR "/server/codes.json";
  o.gamePort = 0;
  o.userPort = 0;
  o.log = false;
  return o;
}

// (Re)starts `server` over a data folder on free ports; a fatal failure when it cannot start.
inline void StartLocalServer(std::unique_ptr<server::LocalServer>& server, const std::string& dataDir) {
  server.reset();
  server = std::make_unique<server::LocalServer>(LocalServerOptions(dataDir));
  std::string error;
  ASSERT_TRUE(server->Start(&error)) << error;
}

// Points the client's settings at the server: a settings file whose one entry names both of its
// ports, in `folder`, found before the shipped resources.
inline void UseLocalServerSettings(const server::LocalServer& local, const std::string& folder) {
  std::filesystem::create_directories(folder);
  const std::string host = "http://127.0.0.1:";
  std::ofstream(folder + "/AppSettings.json")
      << nlohmann::ordered_json{{"Env", "Test"},
                                {"Settings",
                                 {{"Test",
                                   {{"UserCenter", host + std::to_string(local.userPort())},
                                    {"GameServer", host + std::to_string(local.gamePort())}}}}}}
             .dump();
  std::vector<std::string> roots = {folder};
  for (const auto& root : engine::Resources::roots())
    if (root != folder) roots.push_back(root);
  engine::Resources::SetRoots(roots);
}

class ServerTest : public PipelineTest {
 protected:
  using Json = nlohmann::ordered_json;

  void SetUp() override {
    PipelineTest::SetUp();
    curl = std::make_shared<web::CurlTransport>();
    web::SetTransport(curl);
    ASSERT_TRUE(Loader::Init());
    GameModel::Init();
    role = GameModel::Get<RoleModel>();
    ASSERT_NE(role, nullptr);
    StartServer();
  }

  void TearDown() override {
    server.reset();
    PipelineTest::TearDown();
  }

  // (Re)starts the server over the test's data folder.
  void StartServer() {
    ASSERT_NO_FATAL_FAILURE(StartLocalServer(server, TempDir() + "/server"));
    UseServers("http://127.0.0.1:" + std::to_string(server->gamePort()),
               "http://127.0.0.1:" + std::to_string(server->userPort()));
  }

  Result Await(const async::Task<Result>& task, double seconds = 10) {
    EXPECT_TRUE(FramesUntil([&] { return task.done(); }, curl.get(), seconds));
    return task.result();
  }

  // The login screen's road: register-and-login, then "/role/init" and the models' login.
  void Login(const std::string& account, const std::string& password = "secret1") {
    const Result login = Await(UserController::RegAndLogin(account, password));
    ASSERT_TRUE(login.IsOk()) << login.message;
    const Json data = *login.GetData();
    const Result init = Await(RoleController::Init(data["token"].get<std::string>(), data["openId"].get<std::string>()));
    ASSERT_TRUE(init.IsOk()) << init.message;
    role->OnLogined();
  }

  std::shared_ptr<web::CurlTransport> curl;
  std::unique_ptr<server::LocalServer> server;
  RoleModel* role = nullptr;
};

}  // namespace testsupport
