#pragma once
// Tests of the battle screens: a logged-in player over the shipped tables and "Main" package,
// the anchored popups they open read back, the compensation screen as the client opens it, tips
// and sound effects recorded, and server answers through the scripted transport.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/AppHotfix.h"
#include "core/AudioManager.h"
#include "core/StringExtension.h"
#include "net/Result.h"
#include "net/StatusCode.h"
#include "platform/web/transport.h"
#include "tests/battle/battle_fixture.h"
#include "tests/support/press.h"
#include "view/ADConfirmView.h"
#include "view/ComName.h"
#include "view/SingleConfirmView.h"
#include "view/TipConfirmView.h"

namespace battletest {

class ScreenTest : public BattleTest {
 protected:
  struct Help {
    std::string text;
    float w, h;
    bool operator==(const Help&) const = default;
  };

  void SetUp() override {
    BattleTest::SetUp();
    role->OnLogined();
    UIManager::OnPopTip([this](const std::string& text) { tips.push_back(text); });
    AppHotfix::ConnectRequests();
    AudioManager::OnLoad([this](const std::string& name, const std::string&) -> engine::ObjectPtr {
      sounds.push_back(name);
      return std::make_shared<engine::AudioClip>(name, 1.0f);
    });
  }

  // The anchored popup of that kind while it shows, else null.
  template <class T>
  static T* Showing() {
    T* popup = T::classView.get();
    return popup != nullptr && ui::Root::inst().IsPopupShowing(*popup->view) ? popup : nullptr;
  }
  // The help popup's text and size while it shows.
  static std::optional<Help> HelpShown() {
    auto* popup = Showing<TipConfirmView>();
    if (popup == nullptr) return std::nullopt;
    return Help{popup->title->text(), popup->view->width(), popup->view->height()};
  }
  // The popup is centred on the target (in root coordinates).
  static bool CentredOn(const UIComponent* popup, const ui::Object* target) {
    return popup != nullptr &&
           std::abs(UIManager::GetLocalToRoot(popup->view).x - UIManager::GetLocalToRoot(target).x) < 1;
  }
  // Taps the one-button popup; its action runs 0.09 s later.
  static bool Confirm() {
    auto* popup = Showing<SingleConfirmView>();
    if (popup == nullptr || !Tap(popup->view)) return false;
    Frames(10, 0.02f);
    return true;
  }
  // The advert popup reports its result.
  static bool AdvertReports(bool ok) {
    auto report = std::exchange(ADConfirmView::callback, nullptr);
    if (!report) return false;
    report(ok);
    return true;
  }

  // An answer of the game server with these change entries.
  static web::Response Ok(const Json& entries = Json::array()) {
    return testsupport::OkAnswer(Json({{"statusCode", 200}, {"data", entries}}).dump());
  }
  static web::Response Refused(const std::string& message = "refused") {
    return testsupport::OkAnswer(Json({{"statusCode", 5001}, {"message", message}}).dump());
  }
  // The server had no reward for the advert: the refusal that the compensation screen answers.
  static web::Response NoReward() {
    return testsupport::OkAnswer(Json({{"statusCode", static_cast<int>(StatusCode::NoResource)}, {"message", "无奖励"}}).dump());
  }
  // The compensation screen shows; it is closed again for the next check.
  static bool TakeMakeUp() {
    if (!UIManager::IsShowing(ComName::MakeUp)) return false;
    UIManager::CloseView(ComName::MakeUp);
    return true;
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
  // A tap as a player makes it: false when something covers the object.
  static bool Tap(ui::Object* object) { return testsupport::Press(object); }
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
};

}  // namespace battletest
