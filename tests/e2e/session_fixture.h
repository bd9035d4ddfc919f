#pragma once
// Whole sessions: the application's real start-up (shipped packages, tables and links, real
// libcurl) against the local server on free ports over a fresh data folder; the scripted player
// of the executable presses the shipped buttons. Checks read what the screens show and what the
// server stored in its SQLite file.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/player.h"
#include "core/App.h"
#include "platform/engine/application.h"
#include "platform/engine/keystore.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/java/java.h"
#include "platform/ui/ui.h"
#include "platform/web/transport.h"
#include "server/Server.h"
#include "tests/server/server_fixture.h"
#include "tests/support/fixture.h"
#include "tests/support/web_wait.h"

namespace e2e {

using Json = nlohmann::ordered_json;

// Into the game from the login screen (a later run's saved account logs in by itself).
inline const std::string kLogin = "login\n";

// A path of object names split by "/", as the player's targets.
inline app::Player::Target PathOf(const std::string& target) {
  app::Player::Target path;
  std::string part;
  for (char c : target + "/") {
    if (c != '/') {
      part += c;
      continue;
    }
    path.push_back({false, part});
    part.clear();
  }
  return path;
}

class SessionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(testsupport::StartLocalServer(server, TempDir() + "/server"));
  }
  void TearDown() override {
    testsupport::ResetAll();
    server.reset();
    EngineTest::TearDown();
  }

  // A client run on a channel over the data folder `data` (kept between runs, as on a device):
  // its settings file points at the server; start-up runs until the first screen.
  void Run(ChannelID channel, const std::string& data = "client") {
    namespace fs = std::filesystem;
    testsupport::ResetAll();
    const fs::path dir = fs::path(TempDir()) / data;
    fs::create_directories(dir);
    engine::Application::SetDataPath(dir.string());
    std::string error;
    ASSERT_TRUE(engine::Prefs::Open((dir / "prefs.db").string(), &error)) << error;
    engine::KeyStore::SetFolder((dir / "keystore").string());
    java::Device::UseDefaultAndroid();
    testsupport::UseLocalServerSettings(*server, TempDir() + "/resources");
    App* app = engine::SceneObject::Create("App")->AddBehaviour<App>(
        App::SceneValues{EnvType::FollowSetting, channel, 发包渠道::Kwintu});
    ASSERT_TRUE(testsupport::FramesUntil([app] { return app->startupFinished(); }, nullptr, 20));
    ASSERT_EQ(app->startupState(), "ok");
  }

  // Plays a script to its end, then lets the client settle (no web exchange under way for a few
  // frames) so that checks never race an answer; the failure and the screen as it stands when it
  // fails.
  ::testing::AssertionResult Play(const std::string& script, double seconds = 60) {
    std::string error;
    auto player = app::Player::Parse(script, &error);
    if (!player) return ::testing::AssertionFailure() << error;
    testsupport::FramesUntil([&] { return player->Step() != app::Player::State::Running; }, nullptr, seconds);
    played = player->done();
    if (player->state() == app::Player::State::Done) {
      int quiet = 0;
      const auto settled = [&] { return (quiet = web::InFlight() == 0 ? quiet + 1 : 0) >= app::Player::kQuietFrames; };
      if (testsupport::FramesUntil(settled, nullptr, seconds)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "the client was still waiting for the network after the script"
                                           << " (web exchanges under way: " << web::InFlight() << ")";
    }
    return ::testing::AssertionFailure() << (player->state() == app::Player::State::Failed ? player->error()
                                                                                          : "the script ran out of time")
                                         << " (web exchanges under way: " << web::InFlight() << ")"
                                         << "\n" << ui::DumpTree();
  }

  // One row of the server's file, or an empty text.
  std::string Stored(const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    const std::string file = TempDir() + "/server/server.db";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
        out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return out;
  }
  int Count(const std::string& table) { return std::stoi("0" + Stored("SELECT count(*) FROM " + table)); }
  // The stored state of the only player (or the newest one).
  Json Player() {
    const std::string state = Stored("SELECT state FROM players ORDER BY seq DESC LIMIT 1");
    return state.empty() ? Json() : Json::parse(state);
  }

  // A gift code redeemed in the settings popup's code dialog, over the draw page.
  static std::string RedeemScript(const std::string& code) {
    std::string s;
    s += "click Menu/cardBtn\n";
    s += "click Menu/setBtn\n";
    s += "click codeBtn\n";
    s += "type Code/codeInput " + code + "\n";
    s += "click Code/okBtn\n";
    s += "click Code/closeBtn\n";
    return s;
  }

  // How many of a resource a stored state holds (0 when none).
  static int Item(const Json& player, int sysId) {
    const Json& items = player["items"];
    const std::string key = std::to_string(sysId);
    return items.contains(key) ? items[key].get<int>() : 0;
  }

  // The text an object shows now, or "(none)".
  static std::string Shows(const std::string& target) {
    ui::Object* o = app::Player::Find(PathOf(target));
    return o != nullptr ? o->text() : "(none)";
  }

  // Whether the last script pressed anything (itself or in its login).
  bool Pressed() const {
    for (std::string line : played) {
      if (line.rfind("login: ", 0) == 0) line.erase(0, 7);
      if (line.rfind("click", 0) == 0 || line.rfind("check", 0) == 0) return true;
    }
    return false;
  }

  std::unique_ptr<server::LocalServer> server;
  std::vector<std::string> played;  // the last script's commands done
};

}  // namespace e2e
