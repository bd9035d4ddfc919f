#pragma once
// Screen tests: the shipped "Common" and "Main" packages and tables, the player model logged in,
// the scripted transport, and what the screens show the player (tips, sound effects).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/AppHotfix.h"
#include "core/AudioManager.h"
#include "core/ListExtension.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "core/Utility.h"
#include "platform/engine/object.h"
#include "platform/ui/ui.h"
#include "screens/LuckyDrawResultView.h"
#include "tests/data/role_fixture.h"
#include "tests/support/press.h"
#include "tests/support/scripted_transport.h"
#include "view/ComName.h"
#include "view/ConfirmView.h"
#include "view/SingleConfirmView.h"
#include "view/TipConfirmView.h"
#include "view/UIManager.h"

namespace screentest {

using Json = nlohmann::ordered_json;

class ScreenTest : public testsupport::RoleTest {
 protected:
  void SetUp() override {
    RoleTest::SetUp();
    UIManager::Init();
    UIManager::OnPopTip([this](const std::string& text) { tips.push_back(text); });
    AppHotfix::ConnectRequests();
    AudioManager::OnLoad([this](const std::string& name, const std::string&) -> engine::ObjectPtr {
      if (name != "Click") sounds.push_back(name);
      return std::make_shared<engine::AudioClip>(name, 1.0f);
    });
    Login("p1");
  }

  // A quiet main screen for pictures: every request is answered OK, no daily reset and no
  // balloon is due, the player has a name and the randomness of the idle battle is seeded.
  void Quiet() {
    transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200})"));
    role->main().lastWeeTime = TimeExtenstion::GetNowTime(true) + 3600000;
    role->main().lastBalloonTime = role->main().lastWeeTime;
    role->main().playerName = "测试玩家";
    ListExtension::Seed(11);
    Utility::SeedRandom(11);
  }

  // Scripts the next answer to a path: OK with these change entries, or a refusal.
  void Reply(const std::string& path, Json entries = Json::array(), int afterFrames = 1) {
    transport->Queue(path, testsupport::OkAnswer(Json{{"statusCode", 200}, {"data", std::move(entries)}}.dump()),
                     afterFrames);
  }
  void Refuse(const std::string& path, const std::string& message = "失败") {
    transport->Queue(path, testsupport::OkAnswer(Json{{"statusCode", 500}, {"message", message}}.dump()));
  }
  // The parameters of the nth request sent to a path; null when there was none.
  Json Sent(const std::string& path, size_t nth = 0) const {
    for (const web::Request& r : transport->requests())
      if (testsupport::PathOf(r.url) == path && nth-- == 0) return Json::parse(r.body);
    return nullptr;
  }
  size_t SentCount(const std::string& path) const { return transport->Count(path); }

  // Frames of 0.1 s: enough for a scripted answer and the sound after it.
  static void Step(int frames = 3) { Frames(frames, 0.1f); }

  // A tap as a player makes it: false when something covers the object.
  static bool Tap(ui::Object* object) { return testsupport::Press(object); }
  // A touch where the object is shown: it lands on whatever covers that point.
  static bool Touch(ui::Object* object) { return testsupport::TouchAt(object); }
  // Chooses an item of a combo box as the player does: open it, tap the item.
  static bool Choose(ui::ComboBox* box, int index) {
    if (!Tap(box) || !box->dropdown()) return false;
    auto item = box->dropdown()->GetChildAt(static_cast<size_t>(index));
    return item && Tap(item.get());
  }
  static bool PopupShowing(const UIComponent* popup) {
    return popup != nullptr && ui::Root::inst().IsPopupShowing(*popup->view);
  }
  // The text of the text popup while it shows; empty otherwise.
  static std::string HelpText() {
    TipConfirmView* popup = TipConfirmView::classView.get();
    return PopupShowing(popup) ? popup->title->text() : std::string();
  }
  // The one-button popup while it shows, or null.
  static SingleConfirmView* Warning() {
    SingleConfirmView* popup = SingleConfirmView::classView.get();
    return PopupShowing(popup) ? popup : nullptr;
  }
  // Taps the one-button popup; its action runs 0.09 s later.
  static bool AcceptWarning() {
    SingleConfirmView* popup = Warning();
    if (popup == nullptr || !Tap(popup->view)) return false;
    Frames(2, 0.05f);
    return true;
  }
  static ConfirmView* Confirm() { return UIManager::GetViewClass<ConfirmView>(ComName::Confirm); }
  static bool Showing(const std::string& component) { return UIManager::IsShowing(component); }
  static int Page(const ui::Controller* controller) { return controller ? controller->selectedIndex() : -99; }
  static std::string RedText(const std::string& text) { return StringExtension::Red(text); }

  // A turret record as the server sends it.
  static Json Turret(int id, int sysId, int level = 1, int star = 1, std::vector<int> gems = {-1, 0, 0}) {
    return {{"id", id}, {"sysId", sysId}, {"level", level}, {"star", star}, {"gems", gems}};
  }
  void Own(std::initializer_list<std::pair<int, int>> counts) { Change(GameEvent::itemsChange, Items(counts)); }
  void OwnTurret(const Json& turret) { Change(GameEvent::heroChange, turret); }

  std::vector<std::string> tips;
  std::vector<std::string> sounds;
};

}  // namespace screentest
