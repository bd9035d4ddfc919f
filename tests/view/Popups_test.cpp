// The anchored popups of "Common": one instance each, placed at the button that opened it,
// hidden on an action or an outside touch; the advert popup's pages over the rewarded-video
// manager, the advert-reward pattern with and without vouchers, the stored settings and the
// log-out confirmation, the VIP page, the text popup and the exit popup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/AdSdkManager.h"
#include "account/SdkManager.h"
#include "core/App.h"
#include "core/AppHotfix.h"
#include "core/AudioManager.h"
#include "core/EventCenter.h"
#include "core/GameModel.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "data/RoleModel.h"
#include "data/UserModel.h"
#include "net/BaseController.h"
#include "platform/engine/application.h"
#include "platform/engine/clock.h"
#include "platform/engine/prefs.h"
#include "platform/java/java.h"
#include "platform/ui/ui.h"
#include "tests/net/pipeline_fixture.h"
#include "tests/support/flavour.h"
#include "tests/support/scripted_transport.h"
#include "tests/support/store_file.h"
#include "tests/view/view_test_util.h"
#include "view/ADConfirmView.h"
#include "view/ConfirmView.h"
#include "view/ExitView.h"
#include "view/SettingView.h"
#include "view/SingleConfirmView.h"
#include "view/TipConfirmView.h"
#include "view/VipDescView.h"

namespace {

using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;
// Key of the recorded Java calls that AdCalls reads back; the tests compare those lines word for
// word.
const std::string kAdSdk = "com.qarvo.sdks.SdkManager.adSdkManager";

// Runs every test with a fresh App on the Kwintu channel, a player p1 at VIP level 1, the token
// "tok" and one anchor button. The popups themselves are single instances held in their static
// classView, so a second ShowView in a test hands back the same pointer with new contents.
class Popups : public viewtest::ViewTest {
 protected:
  // The values set here come back in the expectations: "p1" and "tok" in the showVideo call, "p1"
  // as prefix of the stored voucher setting, vip 1 as the first level of the VIP page. The anchor
  // covers x 500 to 800 and y 300 to 400, from which the popup positions below are worked out.
  void SetUp() override {
    ViewTest::SetUp();
    UIManager::Init();
    UIManager::OnPopTip([this](const std::string& text) { tips.push_back(text); });
    GameModel::Init();
    UseChannel(ChannelID::Kwintu);
    EventCenter::BroadcastAs<Json>(GameEvent::roleChange, {{"playerId", "p1"}, {"vip", 1}});
    BaseController::SetAccessToken("tok");
    anchor = Anchor(500, 300);
  }
  // The base tears down while app_ is still alive, because App::Instance points to the object that
  // app_ owns.
  void TearDown() override {
    ViewTest::TearDown();
    app_.reset();
  }

  // Swaps the running App and destroys the previous one, so a pointer taken from App::Instance
  // before the call must not be kept. Popups already built stay as they are; a test that needs one
  // made for the new channel resets its classView first.
  void UseChannel(ChannelID channel) {
    app_ = std::make_unique<App>(App::SceneValues{EnvType::FollowSetting, channel, 发包渠道::Kwintu});
    App::Instance = app_.get();
  }
  // A 300 x 100 button on the root.
  static ui::Object* Anchor(float x, float y) {
    // The root keeps the button as its child, which is why the plain pointer stays usable after
    // this local handle is gone.
    auto button = ui::Package::CreateObject("Common", "按钮");
    button->SetXY(x, y);
    root().AddChild(button);
    return button.get();
  }
  // A popup that was never built counts as not shown.
  static bool Shown(const UIComponent* popup) { return popup != nullptr && root().IsPopupShowing(*popup->view); }
  // A missing controller gives -1, which matches no page, so the test fails on the comparison
  // instead of crashing.
  static int Page(ui::Controller* c) { return c != nullptr ? c->selectedIndex() : -1; }
  static AdSdkManager& ad() { return SdkManager::Instance()->adSdk(); }
  static RoleModel& role() { return *GameModel::Get<RoleModel>(); }
  static UserModel& user() { return *GameModel::Get<UserModel>(); }
  // Sends the item counts the way the models receive them. The tests use sysId 9 for the advert
  // voucher and sysId 3 for VIP experience.
  static void Items(std::initializer_list<std::pair<int, int>> counts) {
    Json list = Json::array();
    for (auto [sysId, num] : counts) list.push_back({{"sysId", sysId}, {"num", num}});
    EventCenter::BroadcastAs<Json>(GameEvent::itemsChange, list);
  }
  // The advert SDK and its video module started, so that a request goes straight to Java.
  static void SdkStarted() {
    // Without these two flags the first load is an init call instead of showVideo, which is what
    // the cool-down test expects.
    ad().mIsInit = true;
    ad().mIsInitVideo = true;
  }
  // After these two events the popup turns to page 1 at its next refresh, and a press plays the
  // video.
  static void VideoLoaded() {
    ad().OnEventMsg(13, "");
    ad().OnEventMsg(14, "");
  }
  // In milliseconds, the unit of Clock::Advance, so waits can be written as Now() plus a number.
  static int64_t Now() { return TimeExtenstion::GetNowTime(true); }
  // Holds everything since the last ClearCalls, not just the calls of the latest step.
  static Lines AdCalls() { return java::Device::Calls(kAdSdk); }

  Lines tips;
  ui::Object* anchor = nullptr;

 private:
  std::unique_ptr<App> app_;
};

}  // namespace

// Both callbacks count separately, so a callback left over from an earlier show would be noticed
// in its own counter.
TEST_F(Popups, TheOneButtonConfirmRunsItsLatestCallbackOnce0_09SecondsAfterAPress) {
  int first = 0, second = 0;
  SingleConfirmView* popup = SingleConfirmView::ShowViewCenter(anchor, "确定?", [&] { ++first; }, ui::PopupDirection::Up);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(Shown(popup));
  EXPECT_EQ(popup->view->text(), "确定?");
  EXPECT_EQ(Page(popup->viewCtr), 0);
  // The popup is 420 wide and the button 300, so centring gives x = 440, which is 60 px to the
  // left of the button.
  EXPECT_EQ(popup->view->x(), 500 + (300 - 420) / 2);
  EXPECT_EQ(popup->view->y(), 300 - popup->view->height()) << "above the button";

  // The same pointer comes back although the first popup is still open: the show moves it, turns
  // it to the warning page and replaces its callback.
  EXPECT_EQ(SingleConfirmView::ShowWarn(anchor, "登出?", [&] { ++second; }, ui::PopupDirection::Down), popup);
  EXPECT_EQ(Page(popup->viewCtr), 1);
  EXPECT_EQ(popup->view->y(), 400) << "reopened at the new place";
  EXPECT_TRUE(Tap(popup->view));
  // Four frames make 0.08 s, still short of the 0.09 s delay; the fifth reaches 0.10 s and runs
  // the action.
  Frames(4, 0.02f);
  EXPECT_TRUE(Shown(popup));
  EXPECT_EQ(second, 0);
  Frames(1, 0.02f);
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(first, 0) << "every show replaces the callback";
  EXPECT_EQ(second, 1);

  // With true the popup starts at the button's left edge, x = 500; with false it ends at the right
  // edge, 800 - 420 = 380. Both lie 20 px below the button's bottom at 400.
  SingleConfirmView::ShowView(anchor, "a", [&] { ++second; }, true);
  EXPECT_EQ(popup->view->xy(), engine::Vector2(500, 420)) << "left edges aligned, 20 px lower";
  SingleConfirmView::ShowView(anchor, "a", [&] { ++second; }, false);
  EXPECT_EQ(popup->view->xy(), engine::Vector2(500 + 300 - 420, 420)) << "right edges aligned";
  EXPECT_TRUE(Tap(popup->view));
  root().Touch({1000, 2100});  // outside, before the action ran
  // Ten frames are given so that an action that survived the outside touch would have time to run
  // and raise the counter to 2.
  Frames(10);
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(second, 1) << "an outside touch kills the pending action";
}

// The popup and the SDK manager outlive the first round, so the second one has to undo their state
// before it can measure the other channel's cool-down.
TEST_F(Popups, TheAdvertPopupStartsOneLoadAndWaitsItsCoolDown) {
  for (auto [channel, coolDown] : {std::pair{ChannelID::Kwintu, 10000}, std::pair{ChannelID::Velmik, 30000}}) {
    UseChannel(channel);
    java::Device::ClearCalls();
    // In the first round no popup exists yet. In the second, the wait of the first, 10 s ahead,
    // would hold back the new load, so it is cleared.
    if (ADConfirmView* old = ADConfirmView::classView.get()) old->lastLoadTime = 0;
    ad().OnEventMsg(2, "");  // the previous round's initialisation failed: idle again
    ADConfirmView* popup = ADConfirmView::ShowViewCenter(anchor, "看广告领奖励", nullptr, ui::PopupDirection::Up);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->lastLoadTime, Now() + coolDown);
    EXPECT_EQ(popup->view->text(), "看广告领奖励");
    // Several frames pass so that a popup asking again on a later refresh would leave a second
    // line in the log.
    Frames(7, 1.0f / 60);
    EXPECT_EQ(Page(popup->viewCtr), 0);
    EXPECT_EQ(AdCalls(), (Lines{R"(init("37cd8499710a1db4"))"})) << "one load while it runs";
  }
}

TEST_F(Popups, TheAdvertPopupShowsTheBackOffAndThenLoadsAgain) {
  SdkStarted();
  // A back-off of 4.2 s that the SDK manager reports; the popup rounds it up to whole seconds and
  // shows 5.
  ad().errorAdTime = Now() + 4200;
  ADConfirmView* popup = ADConfirmView::ShowViewCenter(anchor, "看广告", nullptr, ui::PopupDirection::Up);
  Frames(7, 1.0f / 60);
  EXPECT_EQ(Page(popup->viewCtr), 2);
  EXPECT_EQ(popup->view->text(), "请5秒\n后再试");
  EXPECT_EQ(ad().errorAdTime, 0) << "the popup took the back-off";
  // The back-off now lives in lastLoadTime, the field that also carries the cool-down, so one
  // comparison with the clock holds back the next load in both cases.
  EXPECT_EQ(popup->lastLoadTime, Now() + 4200);
  EXPECT_TRUE(AdCalls().empty());

  // Moves the clock exactly to the end of the wait, where loading is allowed again; the popup
  // returns to page 0 and gets its own text back.
  engine::Clock::Advance(4200);
  Frames(7, 1.0f / 60);
  EXPECT_EQ(Page(popup->viewCtr), 0);
  EXPECT_EQ(popup->view->text(), "看广告");
  EXPECT_EQ(AdCalls(), (Lines{R"(showVideo("adReward", "p1", "tok"))"}));
}

TEST_F(Popups, AReadyVideoIsPlayedAndTheRewardReportedOnce) {
  SdkStarted();
  std::vector<bool> results;
  // The returned popup is kept for the whole test: it is still the same object after it has been
  // hidden, so its page and lastLoadTime can be read then.
  ADConfirmView* popup =
      ADConfirmView::ShowView(anchor, "看广告", [&](bool ok) { results.push_back(ok); }, false);
  VideoLoaded();
  Frames(7, 1.0f / 60);
  EXPECT_EQ(Page(popup->viewCtr), 1);
  EXPECT_EQ(popup->view->text(), "看广告");

  // A load and a play reach Java as the same showVideo line, so the log is emptied to make sure
  // the line below comes from the press.
  java::Device::ClearCalls();
  EXPECT_TRUE(Tap(popup->view));
  Frames(6, 1.0f / 60);
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(AdCalls(), (Lines{R"(showVideo("adReward", "p1", "tok"))"}));
  // Event 17 comes before 101, the closing of the advert. The voucher test sends 101 alone to
  // stand for an advert closed without its reward.
  ad().OnEventMsg(17, "");
  // One second passes so that the start of the new cool-down can be told apart: counted from the
  // close it ends 11 s after the opening, counted from the opening it would end after 10 s.
  engine::Clock::Advance(1000);
  ad().OnEventMsg(101, "");
  EXPECT_EQ(results, (std::vector<bool>{true}));
  EXPECT_EQ(Page(popup->viewCtr), 0);
  EXPECT_EQ(popup->lastLoadTime, Now() + 10000) << "the next load waits the cool-down";
  // A repeated close finds the callback already spent and reports nothing more.
  ad().OnEventMsg(101, "");
  EXPECT_EQ(results.size(), 1u);
}

// A refused press only shows a tip. The callback is not called with false either, so called has to
// stay false through both refusals.
TEST_F(Popups, ThePopupRefusesToPlayWithoutAVideoOrANetwork) {
  SdkStarted();
  bool called = false;
  ADConfirmView* popup = ADConfirmView::ShowViewCenter(anchor, "看广告", [&](bool) { called = true; },
                                                       ui::PopupDirection::Up);
  EXPECT_TRUE(Tap(popup->view));
  Frames(6, 1.0f / 60);
  EXPECT_EQ(tips, (Lines{"[color=#FF0000]广告填充中，请稍后再试。[/color]"}));

  ADConfirmView::ShowViewCenter(anchor, "看广告", [&](bool) { called = true; }, ui::PopupDirection::Up);
  // A video is ready here, so the refusal that follows can only come from the network: the missing
  // connection wins and the page stays 0.
  VideoLoaded();
  engine::Application::SetReachability(engine::Reachability::NotReachable);
  Frames(7, 1.0f / 60);
  EXPECT_EQ(popup->view->text(), "[color=#FF0000]网络异常\n请检查网络\n重新再试[/color]");
  EXPECT_EQ(Page(popup->viewCtr), 0);
  EXPECT_TRUE(Tap(popup->view));
  Frames(6, 1.0f / 60);
  // The tip of the first refusal is still in the list, hence back().
  EXPECT_EQ(tips.back(), "[color=#FF0000]网络异常，请检查网络后重新再试[/color]");
  EXPECT_FALSE(called);
}

// The flag passed to claim tells the two ways apart: false when a voucher is used, true when the
// claim follows the advert.
TEST_F(Popups, ARewardIsClaimedAtOnceWithAVoucherAndAfterTheAdvertWithout) {
  auto transport = testsupport::ScriptedTransport::Install();
  testsupport::UseServers(testsupport::kGame, testsupport::kUser);
  // Requests without an answer of their own succeed, so the claims do not depend on the order in
  // which the server is asked.
  transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200})"));
  std::vector<bool> claims;
  auto claim = [&](bool makeUp) { claims.push_back(makeUp); };

  SdkStarted();
  Items({{9, 1}});
  ADConfirmView::ClaimReward(anchor, "看广告", claim, true);
  // No frame has run since ClaimReward, so the voucher path must call back before it returns.
  EXPECT_EQ(claims, (std::vector<bool>{false}));
  EXPECT_EQ(ADConfirmView::classView.get(), nullptr) << "no advert with a voucher";

  // The voucher is still held; with its use switched off, the same call has to open the advert
  // popup.
  role().SetFreeAdSetting(false);
  ADConfirmView::ClaimReward(anchor, "看广告", claim, true);
  ADConfirmView* popup = ADConfirmView::classView.get();
  ASSERT_NE(popup, nullptr) << "vouchers held but not allowed: the advert";
  EXPECT_TRUE(Shown(popup));
  VideoLoaded();
  EXPECT_TRUE(Tap(popup->view));
  Frames(6, 1.0f / 60);
  ad().OnEventMsg(101, "");  // closed without the reward: the claim still follows
  // The claim may need some frames after the close, so the loop waits up to 30 x 0.1 s = 3 s and
  // stops at the second claim. If it does not come, the comparison below reports it.
  for (int i = 0; i < 30 && claims.size() < 2; ++i) Frames(1, 0.1f);
  EXPECT_EQ(claims, (std::vector<bool>{false, true}));
  EXPECT_GE(transport->Count("/role/getAdFree"), 1u);
}

TEST_F(Popups, SettingsTogglesAreStoredAndShown) {
  SettingView* settings = SettingView::ShowView(anchor, ui::PopupDirection::Down);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->view->sortingOrder(), 12);
  EXPECT_EQ(settings->verBtn->title(), "ver:1.0.11");
  EXPECT_EQ(Page(settings->viewCtr), 0);
  // The on/off picture is a controller on the button's first child, not on the button itself.
  auto toggle = [](ui::Button* b) {
    return std::dynamic_pointer_cast<ui::Component>(b->GetChildAt(0))->GetControllerAt(0)->selectedIndex();
  };
  EXPECT_EQ(toggle(settings->effectBtn), 0);
  EXPECT_EQ(toggle(settings->freeAdBtn), 0);

  struct Case {
    ui::Button* button;
    std::string key;
    int stored;
  };
  // The stored values run in opposite directions: the sound keys hold 1 when muted, the voucher
  // key holds 1 when vouchers may be used. Switching each off therefore stores 1, 1 and 0, while
  // the picture goes to page 1 for all three. The default of -1 shows up a key that was not
  // written.
  for (const Case& c : {Case{settings->effectBtn, AudioManager::EFFECTKEY, 1}, Case{settings->musicBtn, AudioManager::MUSICKEY, 1},
                        Case{settings->freeAdBtn, "p1:使用免广告券", 0}}) {
    EXPECT_TRUE(Tap(c.button));
    EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), c.stored) << c.key;
    EXPECT_EQ(toggle(c.button), 1) << c.key;
    EXPECT_TRUE(Tap(c.button));
    EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), 1 - c.stored) << c.key;
    EXPECT_EQ(toggle(c.button), 0) << c.key;
  }
  EXPECT_TRUE(Shown(settings)) << "toggles keep the popup open";
}

// While the file is locked, a toggle changes the value in memory and tips the player; the write
// itself is made up for later.
TEST_F(Popups, ASettingTheStoreCannotTakeYetTipsAndIsStoredOnceTheStoreIsFree) {
  const std::string path = TempDir() + "/prefs.db";
  ASSERT_TRUE(engine::Prefs::Open(path));
  SettingView* settings = SettingView::ShowView(anchor, ui::PopupDirection::Down);
  ASSERT_NE(settings, nullptr);
  const std::string tip = StringExtension::Red("设置未能保存，稍后自动重试");
  const std::pair<ui::Button*, std::string> toggles[] = {
      {settings->effectBtn, AudioManager::EFFECTKEY}, {settings->musicBtn, AudioManager::MUSICKEY}, {settings->freeAdBtn, "p1:使用免广告券"}};
  {
    // The lock lasts to the end of this block, so the writes of the presses inside it cannot reach
    // the file.
    testsupport::StoreLock lock(path);
    ASSERT_TRUE(lock.locked());
    for (const auto& [button, key] : toggles) {
      // Emptied for each button, so that exactly one tip per failed write is demanded and not just
      // one in total.
      tips.clear();
      const int before = engine::Prefs::GetInt(key, -1);
      EXPECT_TRUE(Tap(button));
      EXPECT_EQ(tips, Lines{tip}) << key;
      EXPECT_NE(engine::Prefs::GetInt(key, -1), before) << key << ": the popup shows the new state";
    }
    EXPECT_TRUE(AudioManager::IsEffectMute());
  }
  // One frame after the lock is gone is enough for the retry. The loop below reads the file
  // itself, as GetInt already gave the new value while the write was outstanding.
  Frames(1);
  for (const auto& [button, key] : toggles)
    EXPECT_EQ(testsupport::StoredValues(path, key), Lines{std::to_string(engine::Prefs::GetInt(key))}) << key;
  tips.clear();
  EXPECT_TRUE(Tap(settings->effectBtn));
  EXPECT_TRUE(tips.empty()) << "stored at once again";
  engine::Prefs::Close();
}

TEST_F(Popups, TheVersionButtonOpensTheInfoViewOnTheFifthPressOnItsChannels) {
  for (ChannelID channel : {ChannelID::Velmik, ChannelID::Gorvel, ChannelID::Kwintu}) {
    UseChannel(channel);
    SettingView::classView.reset();  // a new popup, made for this channel
    SettingView* settings = SettingView::ShowView(anchor, ui::PopupDirection::Down);
    const bool reacts = channel != ChannelID::Kwintu;
    EXPECT_EQ(Page(settings->viewCtr), channel == ChannelID::Velmik ? 1 : 0);
    // On Kwintu the button takes no touch and Tap returns false; on the other two channels the
    // presses count.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Tap(settings->verBtn), reacts);
    // Eight presses follow each other across this reopening. A count that was carried over would
    // reach five during the second four and close the popup too early.
    SettingView::ShowView(anchor, ui::PopupDirection::Down);  // reopening resets the count
    for (int i = 0; i < 4; ++i) Tap(settings->verBtn);
    EXPECT_TRUE(Shown(settings));
    Tap(settings->verBtn);
    EXPECT_EQ(Shown(settings), !reacts) << static_cast<int>(channel);
    // On Kwintu the popup is still open here and has to be closed before classView is reset or the
    // test ends.
    popupdetail::Hide(settings);
  }
}

// A guest account cannot be entered again after logging out, so a second window asks once more;
// user list and SDK trace stay untouched until it is confirmed.
TEST_F(Popups, AGuestConfirmsTwiceBeforeLoggingOut) {
  user().UpdateUsers("guest01", "pw0001", "");
  user().SetLoginType(AccountType::Visitor);
  SettingView* settings = SettingView::ShowView(anchor, ui::PopupDirection::Down);
  EXPECT_EQ(settings->accountBtn->title(), "未绑定账号");
  EXPECT_FALSE(settings->accountText->visible());

  EXPECT_TRUE(Tap(settings->logoutBtn));
  SingleConfirmView* warn = SingleConfirmView::classView.get();
  ASSERT_TRUE(Shown(warn));
  EXPECT_EQ(warn->view->text(), "确定登出?");
  EXPECT_EQ(Page(warn->viewCtr), 1);
  EXPECT_TRUE(Tap(warn->view));
  // Six frames make 0.1 s, just past the 0.09 s the one-button confirm waits before it runs its
  // action.
  Frames(6, 1.0f / 60);
  EXPECT_FALSE(Shown(settings));
  ConfirmView* confirm = UIManager::GetViewClass<ConfirmView>("组件-确认窗口");
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(UIManager::IsShowing("组件-确认窗口"));
  EXPECT_EQ(confirm->title->text(), "登出游客账号");
  EXPECT_EQ(confirm->desc->text(), "[color=#FF0000]确定登出游客账号？\n登出后账号将无法继续登录。[/color]");
  EXPECT_EQ(user().GetUsers().size(), 1u) << "nothing is forgotten before the confirmation";
  EXPECT_TRUE(AppHotfix::trace().empty());

  EXPECT_TRUE(Tap(confirm->confirmBtn));
  EXPECT_TRUE(user().GetUsers().empty());
  // The trace is written in both flavours, so it shows the channel log-out even in the editor,
  // where no Java call is made.
  EXPECT_EQ(AppHotfix::trace().front(), "KwintuSDK.Logout");
  const Lines kwintu = java::Device::Calls("com.kwintu.sdk.KwintuSDK");
  if (EditorExtension::isEditor) {
    EXPECT_TRUE(kwintu.empty()) << "the editor flavour calls no channel SDK";
  } else {
    ASSERT_FALSE(kwintu.empty());
    EXPECT_EQ(kwintu.back(), "logout()");
  }
}

// The account name is shown and the second window is left out; apart from that the log-out ends as
// it does for a guest.
TEST_F(Popups, ABoundAccountLogsOutAfterOneConfirmation) {
  user().UpdateUsers("player01", "pw0001", "");
  user().SetLoginType(AccountType::Common);
  user().SetLoginAccount("player01");
  SettingView* settings = SettingView::ShowView(anchor, ui::PopupDirection::Down);
  EXPECT_EQ(settings->accountBtn->title(), "已绑定账号");
  EXPECT_TRUE(settings->accountText->visible());
  EXPECT_EQ(settings->accountText->text(), "player01");
  EXPECT_TRUE(Tap(settings->accountBtn));
  EXPECT_EQ(tips, (Lines{"已绑定账号"}));

  EXPECT_TRUE(Tap(settings->logoutBtn));
  EXPECT_TRUE(Tap(SingleConfirmView::classView.get()->view));
  Frames(6, 1.0f / 60);
  EXPECT_TRUE(user().GetUsers().empty());
  EXPECT_FALSE(UIManager::IsShowing("组件-确认窗口"));
  EXPECT_EQ(AppHotfix::trace().front(), "KwintuSDK.Logout");
}

TEST_F(Popups, TheSettingsReachTheChatGroupAndThePrivacyWindow) {
  // The Java side has to answer the join request, so its reply is set before the press.
  java::Device::Answer("com.qarvo.sdks.SdkManager.qarvoTools", "joinQQGroup", true);
  SettingView* settings = SettingView::ShowView(anchor, ui::PopupDirection::Down);
  EXPECT_TRUE(Tap(settings->qqGroupBtn));
  SingleConfirmView* ask = SingleConfirmView::classView.get();
  EXPECT_EQ(ask->view->text(), "确定加入\n官方QQ群?");
  EXPECT_TRUE(Tap(ask->view));
  Frames(6, 1.0f / 60);
  EXPECT_EQ(java::Device::Calls("com.qarvo.sdks.SdkManager.qarvoTools"),
            (Lines{"joinQQGroup(\"" + App::Instance->QQCode() + "\")"}));
  EXPECT_FALSE(Shown(settings));

  // The publisher's privacy window is the Velmik channel's: only its settings offer it.
  EXPECT_FALSE(settings->privateBtn->visible());
  UseChannel(ChannelID::Velmik);
  // The open instance was made for Kwintu, where the privacy button is hidden. Resetting classView
  // lets it go, so settings must be assigned again before it is used.
  SettingView::classView.reset();
  settings = SettingView::ShowView(anchor, ui::PopupDirection::Down);
  EXPECT_TRUE(Tap(settings->privateBtn));
  EXPECT_EQ(java::Device::Calls("com.qarvo.velmik.Velmik"),
            EditorExtension::isEditor
                ? Lines{}  // the editor flavour opens no publisher window
                : Lines{"openPersonalPrivacySettingWindow(proxy com.qarvo.velmik.PersonalWindowCallback)"});
  EXPECT_FALSE(Shown(settings));
}

TEST_F(Popups, TheVipPageBrowsesLevelsWithinTheTable) {
  Items({{3, 4}});
  VipDescView* vip = VipDescView::ShowView(anchor);
  ASSERT_NE(vip, nullptr);
  // Right edges aligned: the button ends at 800, and the popup starts its own width to the left of
  // that.
  EXPECT_EQ(vip->view->xy(), engine::Vector2(500 + 300 - vip->view->width(), 420));
  EXPECT_EQ(vip->maxLevel, 10);
  EXPECT_EQ(vip->lv->text(), "[color=#FFFFFF]VIP等级:1[/color]");
  // The held amount is red while it is below the level's need, 4 of 5, and green once it reaches
  // it, as 600 of 5 does further down.
  EXPECT_EQ(vip->exp->text(), "VIP经验:[color=#FF0000]4[/color][color=#FFFFFF]/5[/color]");
  EXPECT_FALSE(vip->preBtn->visible());
  EXPECT_TRUE(vip->nextBtn->visible());

  // Nine presses lead from level 1 to 10; the other three must not run past the table.
  for (int i = 0; i < 12; ++i) Tap(vip->nextBtn);
  EXPECT_EQ(vip->level, 10);
  EXPECT_FALSE(vip->nextBtn->visible());
  EXPECT_EQ(vip->exp->text(), "VIP经验:[color=#FF0000]4[/color][color=#FFFFFF]/550[/color]");
  EXPECT_EQ(vip->desc->text(),
            "[color=#FFD700]20000金币[/color]\n[color=#3FC8FF]100钻石[/color]\n[color=#7CFC00]免广告券[/color]x4\n"
            "[color=#00E5FF]扫荡券[/color]x3\n[color=#FFD54F]狙击炮碎片[/color]x5");

  // 600 is more than even level 10 asks for, yet the page reopens at level 1: the level comes from
  // the role's vip value, not from the experience held.
  Items({{3, 600}});
  VipDescView::ShowView(anchor);
  EXPECT_EQ(vip->level, 1) << "each opening starts at the player's level";
  EXPECT_EQ(vip->exp->text(), "VIP经验:[color=#00FF00]600[/color][color=#FFFFFF]/5[/color]");
}

TEST_F(Popups, TheTextPopupTakesItsSizeAndAlignment) {
  TipConfirmView* tip = TipConfirmView::ShowView(anchor, "概率");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->view->size(), engine::Vector2(400, 500));
  // Without further arguments the popup is 400 x 500 and lies on the button's own position instead
  // of beside it.
  EXPECT_EQ(tip->view->xy(), anchor->xy());
  EXPECT_EQ(tip->title->text(), "概率");
  EXPECT_EQ(tip->title->align(), ui::Align::Center);

  TipConfirmView::ShowViewGlobal(anchor, "免广告", 400, 200, ui::PopupDirection::Down, ui::Align::Left);
  EXPECT_TRUE(Shown(tip));
  EXPECT_EQ(tip->view->size(), engine::Vector2(400, 200));
  EXPECT_EQ(tip->view->y(), 400);
  EXPECT_EQ(tip->title->align(), ui::Align::Left);
  EXPECT_LE(tip->title->height(), 200);
}

// The five seconds are bracketed: still shown after 4 s, gone after 6 s, with the game time
// standing still throughout.
TEST_F(Popups, TheExitPopupHidesItselfAfterFiveSecondsOfRealTime) {
  ExitView* exit = ExitView::ShowView(anchor);
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->view->y(), 420);
  engine::Time::SetTimeScale(0);
  Frames(4, 1.0f);
  EXPECT_TRUE(Shown(exit));
  Frames(2, 1.0f);
  EXPECT_FALSE(Shown(exit)) << "paused game time does not hold it";
  // The time scale is engine-wide, so it is put back before the second half presses the button.
  engine::Time::SetTimeScale(1);

  ExitView::ShowView(anchor);
  EXPECT_TRUE(Tap(exit->tempBtn));
  Frames(6, 1.0f / 60);
  EXPECT_FALSE(Shown(exit));
}

TEST_F(Popups, AnAdvertPopupLeftOpenLongAfterTheStartKeepsTheJavaCallLogBounded) {
  // Half an hour without a loaded video: every refresh drops the stale video through Java.
  SdkStarted();
  // 1801 s is one second more than the half hour after which an unloaded video counts as stale.
  engine::Clock::Advance(1801 * 1000);
  java::Device::ClearCalls();
  ADConfirmView* popup = ADConfirmView::ShowViewCenter(anchor, "看广告", nullptr, ui::PopupDirection::Up);
  ASSERT_NE(popup, nullptr);
  // Runs 100 frames more than the log has room for, so with one call per refresh the oldest
  // entries have to be dropped.
  Frames(static_cast<int>(java::Device::kMaxCalls) + 100, 0.1f);
  ASSERT_TRUE(Shown(popup));
  const std::vector<java::Call> calls = java::Device::calls();
  EXPECT_EQ(calls.size(), java::Device::kMaxCalls) << "only the newest calls are kept";
  EXPECT_EQ(calls.back().Describe(), "clearVideo()");
}
