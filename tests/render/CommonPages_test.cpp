// The pages of the controllers of the "Common" and "Login" packages and of the main, mail,
// achievement and activity screens: each page change is seen in the pixels where its state
// shows, and the screens in their main states are compared with their reference images.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "account/AccountForm.h"
#include "account/AdSdkManager.h"
#include "account/LoginZupView.h"
#include "account/SdkManager.h"
#include "account/SignInView.h"
#include "core/TimeExtenstion.h"
#include "data/SysGlobal.h"
#include "net/Result.h"
#include "platform/ui/ui.h"
#include "screens/AchiView.h"
#include "screens/ActivityView.h"
#include "screens/ChangeNameView.h"
#include "screens/EmailView.h"
#include "screens/MainView.h"
#include "screens/MakeUpView.h"
#include "screens/MenuView.h"
#include "screens/WeekSignInView.h"
#include "tests/account/login_fixture.h"
#include "tests/render/render_test_util.h"
#include "tests/screens/list_screen_fixture.h"
#include "tests/support/page_pixels.h"
#include "view/ADConfirmView.h"
#include "view/ConfirmView.h"
#include "view/ResourceItem.h"
#include "view/SettingView.h"
#include "view/SingleConfirmView.h"
#include "view/TipConfirmView.h"
#include "view/TipView.h"
#include "view/UpdateAppView.h"
#include "view/VipDescView.h"

namespace {

using rendertest::MatchesReference;
using screentest::Json;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Skips the leading '#' and reads the rest as one base-16 number, then cuts out a byte for each
// channel: "#7F8C8D" becomes 0x7F8C8D, whose top, middle and low bytes give 127, 140, 141. The
// pointer must not be null, and text without hex digits after the '#' makes std::stoul throw.
Rgb Hex(const char* hex) {
  const unsigned v = static_cast<unsigned>(std::stoul(std::string(hex + 1), nullptr, 16));
  return {static_cast<int>(v >> 16) & 255, static_cast<int>(v >> 8) & 255, static_cast<int>(v) & 255};
}

::testing::AssertionResult PixelIs(const pagepixels::Picture& picture, int x, int y, const char* hex) {
  const uint8_t* p = picture.at(x, y);
  const Rgb want = Hex(hex);
  // Both alphas are given as 255, so the pixel's own alpha never decides the result. The tolerance
  // of 6 leaves room for small rendering differences.
  return rendertest::Near({p[0], p[1], p[2], 255}, {want.r, want.g, want.b, 255}, 6);
}

// A page change of a component: where it must show, and optionally a point of page B's
// picture that takes a colour the state means.
struct PageCase {
  const char* package;
  const char* component;
  const char* controller;
  // The order matters when a colour is given, because the colour is looked up in page B's picture
  // alone.
  int pageA, pageB;
  pagepixels::Rect where;
  // Read only when colour is set, so the -1 defaults never reach the picture. The point may lie
  // outside the rectangle above.
  int x = -1, y = -1;
  // Null leaves out the colour check, and the case then asks only for a change inside the
  // rectangle.
  const char* colour = nullptr;
};

// Gives the tests two ways to draw: a single component made from its package and turned through
// its pages, or the whole screen after the real views were opened and tapped.
class CommonPages : public screentest::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    Quiet();
  }
  // The package is loaded before anything is created from it. The result is null when nothing was
  // created or when the object is not a component, so callers assert on it before use.
  static std::shared_ptr<ui::Component> Make(const char* package, const char* component) {
    UIManager::LoadResource(package);
    return std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject(package, component));
  }
  static render::FrameView Draw() { return rendertest::Renderer().Render(); }
  static MainView* Main() { return UIManager::GetViewClass<MainView>(ComName::Main); }
  static MenuView* Menu() { return UIManager::GetViewClass<MenuView>(ComName::Menu); }
  // ASSERT macros need a function returning void. A failure here leaves this helper, while the
  // calling test runs on to its own checks.
  void OpenMain() {
    ASSERT_NE(MainView::ShowView(), nullptr);
    Frames(30);
  }
};

TEST_F(CommonPages, EachPageChangeShowsWhereItsStateIs) {
  // Rectangles are x, y, width, height in the component's own coordinates. The toggle is listed in
  // both directions so that each of its colours gets a turn as page B: 0 -> 1 looks for the grey,
  // 1 -> 0 for the green.
  const std::vector<PageCase> cases = {
      // The update window: the store hint alone, or the download with its button.
      {"Common", "组件-更新界面", "viewCtr", 0, 1, {140, 1190, 800, 170}},
      // The toggle: green with its knob right, grey with its knob left.
      {"Common", "开关", "state", 0, 1, {0, 0, 120, 60}, 60, 6, "#7F8C8D"},
      {"Common", "开关", "state", 1, 0, {0, 0, 120, 60}, 60, 6, "#27AE60"},
      // The one-button popup: blue, or red with its warning mark.
      {"Common", "按钮_提示按钮框", "viewCtr", 0, 1, {12, 12, 44, 44}, 400, 170, "#C0392B"},
      // The advert popup: loading, ready to watch, cooling down.
      {"Common", "按钮_提示按钮框（广告）", "viewCtr", 0, 1, {20, 8, 380, 40}, 410, 190, "#27AE60"},
      {"Common", "按钮_提示按钮框（广告）", "viewCtr", 1, 2, {20, 8, 380, 40}, 410, 190, "#5D6D7E"},
      {"Common", "按钮_提示按钮框（广告）", "viewCtr", 2, 0, {20, 8, 380, 40}, 410, 190, "#E67E22"},
      // The settings per channel: the publisher's privacy window on Velmik, no chat group on WeChat.
      {"Common", "组件-设置", "viewCtr", 0, 1, {50, 960, 600, 100}},
      {"Common", "组件-设置", "viewCtr", 1, 2, {50, 680, 300, 100}},
      // The achievements: the mark under the selected tab; a row's reward icon.
      {"Main", "Achi", "viewCtr", 0, 2, {540, 350, 240, 10}, 600, 355, "#FFD54F"},
      {"Main", "Achi", "viewCtr", 2, 3, {800, 350, 240, 10}, 900, 355, "#FFD54F"},
      {"Main", "AchiItem", "viewCtr", 0, 1, {496, 88, 54, 54}, 499, 91, "#3FC8FF"},
      // A task row marked done.
      {"Main", "ActivityItem", "viewCtr", 0, 1, {560, 40, 180, 60}, 5, 5, "#1E5631"},
      // The weekly sign-in taken: the reward darkened and stamped.
      {"Main", "WeekSignIn", "viewCtr", 0, 1, {420, 720, 160, 200}},
      // The mail screen's empty note.
      {"Main", "Email", "viewCtr", 1, 0, {20, 900, 1040, 80}},
      // The menu's mark follows the selected tab.
      {"Main", "Menu", "viewCtr", 2, 0, {0, 1965, 216, 10}, 100, 1969, "#FFD54F"},
      {"Main", "Menu", "viewCtr", 2, 4, {864, 1965, 216, 10}, 970, 1969, "#FFD54F"},
      // The compensation steps, each with its own text and buttons.
      {"Main", "MakeUp", "stepCtr", 0, 1, {140, 600, 800, 900}},
      {"Main", "MakeUp", "stepCtr", 1, 2, {140, 600, 800, 900}},
      {"Main", "MakeUp", "stepCtr", 2, 3, {140, 600, 800, 900}},
      {"Main", "MakeUp", "stepCtr", 3, 4, {590, 1000, 300, 140}},
      {"Main", "MakeUp", "stepCtr", 4, 5, {140, 600, 800, 900}},
      // The paid rename shows its diamond.
      {"Main", "ChangeName", "viewCtr", 0, 1, {318, 1160, 60, 60}, 321, 1163, "#3FC8FF"},
  };
  // Each case makes its own component, so the page left by one case cannot influence the next. A
  // component that cannot be made ends the whole test, while a failed pixel check is reported and
  // the remaining cases still run.
  for (const PageCase& c : cases) {
    SCOPED_TRACE(std::string(c.component) + " " + c.controller + " " + std::to_string(c.pageA) + " -> " +
                 std::to_string(c.pageB));
    auto component = Make(c.package, c.component);
    ASSERT_NE(component, nullptr);
    pagepixels::PageDiff diff = pagepixels::RenderPages(rendertest::Renderer(), *component, c.controller, c.pageA, c.pageB);
    // A single differing pixel inside the rectangle is enough, and changes outside it are not
    // looked at.
    EXPECT_GT(diff.ChangedIn(c.where), 0u) << "nothing changes where the state shows";
    if (c.colour != nullptr) {
      EXPECT_TRUE(PixelIs(diff.b, c.x, c.y, c.colour));
    }
  }
}

TEST_F(CommonPages, EveryResourceShowsItsOwnIconColourAndGlyph) {
  // By the resource's uiIndex: the icon's colour; turret fragments carry a corner mark.
  const char* colours[] = {"#FFD700", "#3FC8FF", "#FF9E3D", "#7CFC00", "#00E5FF", "#E8E8E8",
                           "#4FC3F7", "#B388FF", "#FF8A3D", "#FFD54F", "#02E702", "#2C7AD6",
                           "#FE7E4F", "#FEFE00", "#2FFAE5", "#FD3FEA", "#F22425"};
  auto cell = Make("Common", "组件-资源");
  ASSERT_NE(cell, nullptr);
  // Starts at 1 because each round compares a page with the one before it. The 16 rounds cover all
  // 17 colours: page 0 is seen as picture A of the first round, page 16 as picture B of the last.
  for (int page = 1; page < 17; ++page) {
    SCOPED_TRACE(page);
    pagepixels::PageDiff diff = pagepixels::RenderPages(rendertest::Renderer(), *cell, "itemViewCtr", page - 1, page);
    EXPECT_GT(diff.ChangedIn({30, 40, 100, 100}), 0u);
    EXPECT_TRUE(PixelIs(diff.b, 33, 43, colours[page]));
    EXPECT_TRUE(PixelIs(diff.a, 33, 43, colours[page - 1]));
    const bool fragment = page >= 5 && page <= 9;
    // Comparing with the flag tests both directions: on pages 5 to 9 the corner point must be
    // dark, and on the other pages drawn as B it must not be.
    EXPECT_EQ(PixelIs(diff.b, 104, 114, "#222222"), fragment) << "the fragment mark";
  }
  // Through the shipped cell class: the diamond's record picks its page.
  ResourceItem* item = UIManager::AddComponent<ResourceItem>(cell.get());
  ASSERT_NE(item, nullptr);
  // Id 2 must end on page 1, which shows that the page comes from the resource's record and not
  // from the id itself.
  item->SetInfo(2, 30)->Fresh();
  EXPECT_EQ(item->itemViewCtr->selectedIndex(), 1);
  EXPECT_EQ(item->num->text(), "x30");
}

TEST_F(CommonPages, TheSettingsTogglesShowTheirStateAfterAPress) {
  OpenMain();
  ASSERT_TRUE(Tap(Menu()->setBtn));
  Frames(30);
  SettingView* settings = SettingView::classView.get();
  ASSERT_NE(settings, nullptr);
  // The point is given in the button's coordinates and turned into screen coordinates, so the test
  // does not depend on where the settings window places the button.
  const engine::Vector2 at = settings->musicBtn->LocalToRoot({540, 50});  // inside the toggle's track
  // Draws a new frame on every call, so each reading shows the state after the latest tap. The
  // captured point stays the same, which makes the readings comparable.
  auto track = [&] {
    const render::FrameView frame = Draw();
    return rendertest::PixelAt(frame, static_cast<int>(at.x), static_cast<int>(at.y));
  };
  EXPECT_TRUE(rendertest::Near(track(), {0x27, 0xAE, 0x60, 255}, 6)) << "music on: green";
  ASSERT_TRUE(Tap(settings->musicBtn));
  Frames(2);
  EXPECT_TRUE(rendertest::Near(track(), {0x7F, 0x8C, 0x8D, 255}, 6)) << "music off: grey";
  // The second tap proves that the toggle also goes back, and it leaves the music on for the
  // reference image below.
  ASSERT_TRUE(Tap(settings->musicBtn));
  Frames(2);
  EXPECT_TRUE(rendertest::Near(track(), {0x27, 0xAE, 0x60, 255}, 6));
  EXPECT_TRUE(MatchesReference(Draw(), "setting"));
}

TEST_F(CommonPages, ADueBalloonRisesAsAPinkBalloonInTheTopBar) {
  OpenMain();
  // Hidden at first, so the later visibility can only come from the balloon fields set below.
  EXPECT_FALSE(Main()->ballBtn->visible());
  // A last balloon at time 0 lies far in the past, which makes the next one due at the first look.
  role->main().lastBalloonTime = 0;
  role->main().ballonType = 1;
  Frames(90);  // the main screen looks for a due balloon every second
  ASSERT_TRUE(Main()->ballBtn->visible());
  const engine::Vector2 body = Main()->ballBtn->LocalToRoot({60, 20});
  const render::FrameView frame = Draw();
  EXPECT_TRUE(rendertest::Near(rendertest::PixelAt(frame, static_cast<int>(body.x), static_cast<int>(body.y)),
                               {0xFF, 0x6F, 0x91, 255}, 6));
}

TEST_F(CommonPages, ThePopupsInTheirStates) {
  OpenMain();
  ASSERT_TRUE(Tap(Main()->vipBtn));
  Frames(30);
  EXPECT_TRUE(MatchesReference(Draw(), "vip-desc"));
  // Each popup is closed and given a few frames before the next one opens, so that no reference
  // image contains the one before.
  ui::Root::inst().HidePopup();
  Frames(5);

  // The log-out question of the settings is the warning page.
  ASSERT_TRUE(Tap(Menu()->setBtn));
  Frames(30);
  ASSERT_TRUE(Tap(SettingView::classView.get()->logoutBtn));
  Frames(30);
  // The page is asserted before the image is compared, so a wrong state is reported as such and
  // not merely as a picture that differs.
  ASSERT_EQ(SingleConfirmView::classView.get()->viewCtr->selectedIndex(), 1);
  EXPECT_TRUE(MatchesReference(Draw(), "single-confirm-warn"));
  ui::Root::inst().HidePopup();
  Frames(5);

  // A loaded video: the advert popup is ready.
  AdSdkManager& ad = SdkManager::Instance()->adSdk();
  // The flag and the load time are set together, and before the popup opens, to stand for a video
  // that has just been loaded.
  ad.hasVideoLoaded = true;
  ad.loadAdTime = TimeExtenstion::GetNowTime(false);  // seconds
  ADConfirmView::ShowViewCenter(Main()->diaBtn, "观看广告领\n100钻石", nullptr, ui::PopupDirection::Down);
  Frames(30);
  ASSERT_EQ(ADConfirmView::classView.get()->viewCtr->selectedIndex(), 1);
  EXPECT_TRUE(MatchesReference(Draw(), "ad-confirm-ready"));
  ui::Root::inst().HidePopup();
  // The manager is reached through SdkManager::Instance() and is not made by this test, so the
  // flag is put back.
  ad.hasVideoLoaded = false;
  Frames(5);

  UpdateAppView::ShowView("9.0.0", "https://example.invalid/torvessa.apk");
  Frames(30);
  EXPECT_TRUE(MatchesReference(Draw(), "update-app-download"));
}

TEST_F(CommonPages, TheMailAchievementAndActivityScreens) {
  ShowMain();
  EmailView::ShowView();
  Settle(30);
  // Page 0 is the empty note. It is checked before any mail arrives, since the event below fills
  // the list.
  EXPECT_EQ(UIManager::GetViewClass<EmailView>(ComName::Email)->viewCtr->selectedIndex(), 0);
  EXPECT_TRUE(MatchesReference(Draw(), "email-empty"));
  // One mail is unread with its items still to take, the other is read and taken, so a single
  // image covers both looks of a row.
  Change(GameEvent::emailListChange,
         {{"emails", Json::array({{{"id", "m1"}, {"content", "欢迎来到游戏，这是你的新手礼包。"}, {"timeSend", 100},
                                   {"isRead", false}, {"isGet", false}, {"items", Items({{2, 100}, {1, 5000}})}},
                                  {{"id", "m2"}, {"content", "维护补偿"}, {"timeSend", 50}, {"isRead", true},
                                   {"isGet", true}, {"items", Items({{9, 2}})}}})}});
  Settle(10);
  EXPECT_TRUE(MatchesReference(Draw(), "email-list"));

  AchiView::ShowView();
  Settle(30);
  EXPECT_TRUE(MatchesReference(Draw(), "achi"));

  ActivityView::ShowView();
  Settle(30);
  EXPECT_TRUE(MatchesReference(Draw(), "activity"));

  // GetNowTime(true) counts milliseconds, so this lies one hour ahead of now. It is sent before
  // the view opens, which then has to show the taken page.
  Change(GameEvent::roleChange, {{"lastWeekTime", TimeExtenstion::GetNowTime(true) + 3600000}});
  WeekSignInView* week = WeekSignInView::ShowView();
  Settle(30);
  ASSERT_EQ(week->viewCtr->selectedIndex(), 1);
  EXPECT_TRUE(MatchesReference(Draw(), "week-sign-in-taken"));
}

TEST_F(CommonPages, TheCompensationOfferAndThePaidRename) {
  ShowMain();
  Change(GameEvent::roleChange, {{"makeUpNum", 2}});
  Result failed;
  failed.code = StatusCode::NoResource;
  MakeUpView* makeUp = MakeUpView::ShowView(failed);
  ASSERT_NE(makeUp, nullptr);
  ASSERT_TRUE(Tap(makeUp->select1Btn));
  // 200 steps of 0.1 advance the time by 20, enough for the view to go on by itself from the
  // tapped choice to the offer.
  Frames(200, 0.1f);
  ASSERT_EQ(makeUp->stepCtr->selectedIndex(), MakeUpView::kOffer);
  EXPECT_TRUE(MatchesReference(Draw(), "make-up-offer"));
  // Tap returns false when the button cannot be pressed, which is the expected result on this
  // page.
  EXPECT_FALSE(Tap(makeUp->select1Btn)) << "the start page's buttons are gone";
  UIManager::CloseView(ComName::MakeUp);

  ChangeNameView* rename = ChangeNameView::ShowView();
  Settle(30);
  ASSERT_EQ(rename->viewCtr->selectedIndex(), 1);
  // The expected price is read from the settings table, so this check follows a changed price.
  EXPECT_EQ(rename->okBtn->title(), std::to_string(SysGlobalController::main().modifyNameCostStone));
  EXPECT_TRUE(MatchesReference(Draw(), "change-name-paid"));
}

// Built on the login fixture, so the helpers of CommonPages are not available here and the tests
// call the renderer directly.
class CommonPagesLogin : public logintest::LoginTest {};

TEST_F(CommonPagesLogin, TheRegistrationFormWithItsConsentTicked) {
  // The consent is saved as given before the start, and the form must then open with its box
  // already ticked.
  Saved({}, true);
  Start(ChannelID::Kwintu);
  Frames(60);
  SignInView* form = SignInView::ShowView();
  Frames(30);
  ASSERT_TRUE(form->okGButton->selected());
  EXPECT_TRUE(form->okGButton->GetChild("check")->visible());
  EXPECT_TRUE(MatchesReference(rendertest::Renderer().Render(), "sign-in"));
  ASSERT_TRUE(Tap(form->okGButton));
  EXPECT_FALSE(form->okGButton->GetChild("check")->visible()) << "cleared: no tick";
}

TEST_F(CommonPagesLogin, OnWeChatTheConsentTipNamesTheDialogsButtonAndStandsAboveIt) {
  Saved({}, false);
  Start(ChannelID::WeChat);
  // The handler records the text and also shows the tip. Without the second step TipView::tips
  // would stay empty, and there would be no tip to measure or to draw.
  UIManager::OnPopTip([this](const std::string& text) {
    tips.push_back(text);
    TipView::ShowView(text);
  });
  Frames(60);
  LoginZupView* login = UIManager::GetViewClass<LoginZupView>(ComName::LoginZup);
  ASSERT_NE(login, nullptr);
  ASSERT_FALSE(login->okGButton->visible());
  ASSERT_TRUE(Tap(login->quikLogin));
  Frames(30);
  // Exactly one tip is required, which also makes reading tips[0] below valid.
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].find("勾选"), std::string::npos) << "no box to tick on this channel";
  EXPECT_EQ(tips[0], accountform::kConsentDialogTip);
  ASSERT_FALSE(TipView::tips.empty());
  ConfirmView* dialog = UIManager::GetViewClass<ConfirmView>(ComName::Confirm);
  ASSERT_NE(dialog, nullptr);
  // The y axis points down, so top plus height is the lower edge. A tip at 900 with height 80 ends
  // at 980, which passes for a button starting at 980 and fails for one at 979.
  const float tipBottom = TipView::tips.back()->view->LocalToRoot().y + TipView::tips.back()->view->height();
  EXPECT_LE(tipBottom, dialog->view->GetChild("_viewGButton")->LocalToRoot().y) << "the tip is clear of the dialog";
  EXPECT_TRUE(MatchesReference(rendertest::Renderer().Render(), "consent-wechat"));
}

}  // namespace

// The fixture's unnamed namespace is closed above, but its names stay visible to the end of the
// file.
TEST_F(CommonPages, TheTextPopupsPanelCoversTheSizeItIsGiven) {
  OpenMain();
  struct Case {
    float w, h;
  };
  // The sizes vary in width and in height, so a panel that kept one fixed size could not pass
  // every case.
  for (const Case c : {Case{400, 200}, Case{800, 200}, Case{400, 420}, Case{650, 250}, Case{400, 500}}) {
    SCOPED_TRACE(std::to_string(int(c.w)) + " x " + std::to_string(int(c.h)));
    TipConfirmView* tip =
        TipConfirmView::ShowViewGlobal(Main()->diaBtn, "帮助", c.w, c.h, ui::PopupDirection::Down, ui::Align::Center);
    ASSERT_NE(tip, nullptr);
    Frames(2);
    // Inside the far corner (clear of the text's margin) and just below the popup.
    const engine::Vector2 corner = tip->view->LocalToRoot({c.w - 6, c.h - 6});
    // For 400 x 200 the corner point is (394, 194), just inside the panel, and this one is (200,
    // 210), ten below its lower edge.
    const engine::Vector2 below = tip->view->LocalToRoot({c.w / 2, c.h + 10});
    auto pixels = [&] {
      const render::FrameView frame = Draw();
      return std::pair{rendertest::PixelAt(frame, int(corner.x), int(corner.y)),
                       rendertest::PixelAt(frame, int(below.x), int(below.y))};
    };
    // The same two points are read with the popup and without it, so the test needs to know
    // neither the panel's colour nor what lies behind it. No frames are run in between, which
    // keeps the background from moving on, and both points were computed while the popup was still
    // shown.
    const auto shown = pixels();
    ui::Root::inst().HidePopup();
    const auto hidden = pixels();
    EXPECT_FALSE(rendertest::Near(shown.first, hidden.first, 6)) << "the panel reaches its far corner";
    EXPECT_TRUE(rendertest::Near(shown.second, hidden.second, 6)) << "the panel ends at its height";
  }
}
