#pragma once
// Tests of the battle screens: a logged-in player over the shipped tables and "Main" package,
// the screens' peer views recorded (help texts, confirm and advert popups, compensation
// screen, rename dialog), tips and sound effects recorded, and server answers
// through the scripted transport.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/FightPeers.h"
#include "core/AudioManager.h"
#include "core/StringExtension.h"
#include "net/Result.h"
#include "platform/web/transport.h"
#include "tests/battle/battle_fixture.h"

namespace battletest {

class ScreenTest : public BattleTest {
 protected:
  struct Popup {
    std::string text;
    ui::Object* target = nullptr;
    ui::PopupDirection direction = ui::PopupDirection::Auto;
    std::function<void()> confirm;     // confirm popups
    std::function<void(bool)> advert;  // the advert popup
  };
  struct Help {
    std::string text;
    float w, h;
    bool operator==(const Help&) const = default;
  };

  void SetUp() override {
    BattleTest::SetUp();
    role->OnLogined();
    UIManager::OnPopTip([this](const std::string& text) { tips.push_back(text); });
    AudioManager::OnLoad([this](const std::string& name, const std::string&) -> engine::ObjectPtr {
      sounds.push_back(name);
      return std::make_shared<engine::AudioClip>(name, 1.0f);
    });
    FightPeers::showHelp = [this](ui::Object*, const std::string& text, float w, float h) {
      helps.push_back({text, w, h});
    };
    auto confirm = [this](const char* kind) {
      return [this, kind](ui::Object* target, const std::string& text, std::function<void()> ok,
                          ui::PopupDirection direction) {
        popups.push_back({std::string(kind) + " " + text, target, direction, std::move(ok), nullptr});
      };
    };
    FightPeers::showConfirm = confirm("confirm");
    FightPeers::showWarn = confirm("warn");
    FightPeers::showAdvert = [this](ui::Object* target, const std::string& text, std::function<void(bool)> done,
                                    ui::PopupDirection direction) {
      popups.push_back({"advert " + text, target, direction, nullptr, std::move(done)});
    };
    FightPeers::showMakeUp = [this](const Result& result) { makeUps.push_back(result.message); };
    FightPeers::showChangeName = [this] { ++renames; };
  }

  // An answer of the game server with these change entries.
  static web::Response Ok(const Json& entries = Json::array()) {
    return testsupport::OkAnswer(Json({{"statusCode", 200}, {"data", entries}}).dump());
  }
  static web::Response Refused(const std::string& message = "refused") {
    return testsupport::OkAnswer(Json({{"statusCode", 5001}, {"message", message}}).dump());
  }
  static Json RoleEntry(const Json& data) { return {{"change", 1101}, {"data", data}}; }
  static Json ItemEntry(int sysId, int num) {
    return {{"change", 1102}, {"data", Json::array({{{"sysId", sysId}, {"num", num}}})}};
  }

  // The paths asked, in order, and the body of the last request to a path.
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const web::Request& r : transport->requests()) out.push_back(testsupport::PathOf(r.url));
    return out;
  }
  Json Body(const std::string& path) const {
    for (auto it = transport->requests().rbegin(); it != transport->requests().rend(); ++it)
      if (testsupport::PathOf(it->url) == path) return Json::parse(it->body);
    ADD_FAILURE() << "nothing sent to " << path;
    return Json();
  }

  // Lets answers arrive and spawned actions finish.
  static void Settle(int frames = 20) { Frames(frames, 0.1f); }
  static bool Tap(ui::Object* object) { return object != nullptr && ui::Root::inst().Click(*object); }
  static size_t StackSize() {
    const auto* stack = UIManager::GetStack("Main");
    return stack != nullptr ? stack->size() : 0;
  }
  static UIComponent* Top() { return UIManager::GetTopView("Main"); }
  static std::string Green(int n) { return StringExtension::Green(std::to_string(n)); }
  static std::string Red(int n) { return StringExtension::Red(std::to_string(n)); }
  // Ad-free vouchers owned and whether the player lets them be used.
  void Vouchers(int num, bool use = true) {
    role->itemDict[9] = Item(9, num);
    role->SetFreeAdSetting(use);
  }

  std::vector<std::string> tips;
  std::vector<std::string> sounds;
  std::vector<Help> helps;
  std::vector<Popup> popups;
  std::vector<std::string> makeUps;
  int renames = 0;
};

}  // namespace battletest
