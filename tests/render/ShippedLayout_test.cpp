// The layout check over the shipped packages: every screen and popup that the menu and the
// login screen reach, opened through its view class, in every page of each of its controllers.
// Any breach fails the test, listed with the screen and the object's path.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "account/AgeTipView.h"
#include "account/BindAccountView.h"
#include "account/LoginView.h"
#include "account/PasswordView.h"
#include "account/SignInView.h"
#include "account/VelmikInfoView.h"
#include "battle/FightDiaView.h"
#include "battle/FightGemView.h"
#include "battle/FightCardView.h"
#include "battle/FightNumberView.h"
#include "battle/FightSelectCardView.h"
#include "battle/FightSelectGemView.h"
#include "battle/FightSelectHeroView.h"
#include "battle/FightSettlementView.h"
#include "battle/FightView.h"
#include "data/SysNotice.h"
#include "screens/AchiView.h"
#include "screens/ActivityView.h"
#include "screens/BallView.h"
#include "screens/ChangeHeroNameView.h"
#include "screens/ChangeNameView.h"
#include "screens/CodeView.h"
#include "screens/EmailSendView.h"
#include "screens/EmailView.h"
#include "screens/GemView.h"
#include "screens/HeroGemInsetView.h"
#include "screens/HeroView.h"
#include "screens/LuckRankView.h"
#include "screens/LuckyDrawResultAutoView.h"
#include "screens/LuckyDrawResultView.h"
#include "screens/LuckyDrawView.h"
#include "screens/MainView.h"
#include "screens/MakeUpView.h"
#include "screens/MenuView.h"
#include "screens/NewHeroView.h"
#include "screens/NoticeListView.h"
#include "screens/NoticeView.h"
#include "screens/RankView.h"
#include "screens/UnLuckRankView.h"
#include "screens/WeekSignInView.h"
#include "tests/account/login_fixture.h"
#include "tests/render/render_test_util.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/layout_check.h"
#include "view/ADConfirmView.h"
#include "view/ConfirmView.h"
#include "view/SettingView.h"
#include "view/SingleConfirmView.h"
#include "view/TipConfirmView.h"
#include "view/TipWindow.h"
#include "view/VipDescView.h"

namespace {

using Opener = std::pair<const char*, std::function<void()>>;

// The breaches of each screen as "screen | path: what [where]" lines.
std::vector<std::string> Lines(const std::string& screen, const std::vector<layoutcheck::Breach>& breaches) {
  // A description of several lines becomes one entry per line, each with the screen in front. An
  // empty description gives no entries. The " | " separator is relied on by the tests, which cut
  // the screen's name off again to find repeats.
  std::vector<std::string> out;
  std::istringstream in(layoutcheck::Describe(breaches));
  for (std::string line; std::getline(in, line);) out.push_back(screen + " | " + line);
  return out;
}

// All breaches go into a single failure, so one run shows the whole list and not just the first.
void ExpectNone(const std::vector<std::string>& found) {
  std::string text;
  for (const std::string& line : found) text += "  " + line + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " breaches:\n" << text;
}

// The player's belongings are set up after the base fixture, before any screen opens. Hero 5 is
// required: the renaming screen dereferences it and the gem inset screen is opened for it.
class ShippedLayout : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Quiet();
    OwnTurret(Turret(5, 2, 3, 1, {101, 0, -1}));
    OwnTurret(Turret(6, 1));
    Own({{1, 500}, {2, 80}});
  }
  // Looked up afresh on each call and not kept, because the main screen may be closed and opened
  // again between two openers. The result can be null.
  static MainView* Main() { return UIManager::GetViewClass<MainView>(ComName::Main); }
  static MenuView* Menu() { return UIManager::GetViewClass<MenuView>(ComName::Menu); }
};

// Each screen is opened over the main one, checked in every controller page and closed again
// before the next. The steps share one player and one root, so what an opener leaves behind is
// there for those after it.
TEST_F(ShippedLayout, EveryGameScreenAndPopup) {
  // The menu is looked up only after the main screen has been shown and has run some frames, since
  // openers tap buttons on both.
  ASSERT_NE(MainView::ShowView(), nullptr);
  Frames(30);
  ASSERT_NE(Main(), nullptr);
  ASSERT_NE(Menu(), nullptr);
  // The openers for the draw results capture this and the rewards by reference, and one passes its
  // address, so both must live until the loop is over.
  LuckyDraw lucky;
  lucky.sysId = 1;
  std::vector<LuckyDrawItem> rewards(1);
  rewards[0].type = 1;
  rewards[0].sysId = 1;
  rewards[0].num = 100;
  // Each action runs only when its turn comes, so Main() and Menu() inside it find the screens
  // standing at that moment. "Main" opens nothing and has to stay first, so that its own breaches
  // are recorded under its name before they turn up again beneath other screens.
  const std::vector<Opener> openers = {
      {"Main", [] {}},
      {"Setting", [] { Tap(Menu()->setBtn); }},
      {"VipDesc", [] { Tap(Main()->vipBtn); }},
      {"SingleConfirm", [] { SingleConfirmView::ShowWarn(Main()->vipBtn, "确定登出?", nullptr, ui::PopupDirection::Down); }},
      {"ADConfirm", [] { ADConfirmView::ShowViewCenter(Main()->ballBtn, "看广告领取", nullptr, ui::PopupDirection::Down); }},
      {"TipConfirm", [] { TipConfirmView::ShowViewGlobal(Main()->diaBtn, "说明文字", 600, 400, ui::PopupDirection::Down, ui::Align::Left); }},
      {"Confirm", [] { ConfirmView::ShowView()->SetTitle("退出游戏")->SetDesc("确定要退出游戏吗？"); }},
      {"TipWindow", [] { TipWindow::ShowView(); }},
      {"LuckyDraw", [] { LuckyDrawView::ShowView(); }},
      {"LuckyDrawResult", [&] { LuckyDrawResultView::ShowView(&lucky, rewards, true); }},
      {"LuckyDrawResultAuto", [&] { LuckyDrawResultAutoView::ShowView(lucky, rewards); }},
      {"Hero", [] { HeroView::ShowView(); }},
      {"ChangeHeroName", [this] { ChangeHeroNameView::ShowView(*role->GetHero(5)); }},
      {"NewHero", [] { NewHeroView::ShowView(2, false); }},
      {"Gem", [this] {
         // The gems are given before the view opens, so that it has some to show.
         Own({{1101, 3}, {1102, 1}, {1204, 2}});
         GemView::ShowView();
       }},
      {"HeroGemInset", [] { HeroGemInsetView::ShowView(5, 1); }},
      {"Rank", [] { RankView::ShowView(); }},
      {"LuckRank", [] { LuckRankView::ShowView(); }},
      {"UnLuckRank", [] { UnLuckRankView::ShowView(); }},
      {"Email", [] { EmailView::ShowView(); }},
      {"EmailSend", [] { EmailSendView::ShowView(); }},
      {"NoticeList", [] { NoticeListView::ShowView(); }},
      {"Notice", [] { NoticeView::ShowView(SysNoticeController::GetBySysId(1)); }},
      {"Achi", [] { AchiView::ShowView(); }},
      {"Activity", [] { ActivityView::ShowView(); }},
      {"WeekSignIn", [] { WeekSignInView::ShowView(); }},
      {"Ball", [] { BallView::ShowView(); }},
      {"MakeUp", [] {
         // The view is opened from a failed result, so one is made up here with the code for
         // missing resources.
         Result failed;
         failed.code = StatusCode::NoResource;
         MakeUpView::ShowView(failed);
       }},
      {"Code", [] { CodeView::ShowView(); }},
      {"ChangeName", [] { ChangeNameView::ShowView(); }},
      {"Fight", [] { FightView::ShowView(); }},
      {"FightNumber", [] { FightNumberView::ShowView(); }},
      {"FightDia", [] { FightDiaView::ShowView(); }},
      {"FightGem", [] { FightGemView::ShowView(11203); }},
      {"FightCard", [] { FightCardView::ShowView(11012); }},
      {"FightSelectHero", [] { FightSelectHeroView::ShowView(SelectType::关卡, 0); }},
      {"FightSelectGem", [] { FightSelectGemView::ShowView(); }},
      {"FightSelectCard", [] { FightSelectCardView::ShowView(); }},
      {"FightSettlement", [] {
         // Two different items, so the settlement's reward list is laid out with more than one
         // entry.
         std::vector<Item> items(2);
         items[0].sysId = 1;
         items[0].num = 100;
         items[1].sysId = 1101;
         items[1].num = 2;
         FightSettlementView::ShowView(true, SelectType::关卡, items, nullptr);
       }},
  };
  // Texts are measured by the renderer that draws them, so the sizes checked are those that would
  // be seen.
  layoutcheck::Options options = layoutcheck::MeasuredBy(rendertest::Renderer());
  std::vector<std::string> found;
  std::set<std::string> seen;  // a breach of the main screen is listed once, under "Main"
  for (auto& [name, open] : openers) {
    // Adds the screen's name to any failure raised inside the loop, including those from opening
    // it.
    SCOPED_TRACE(name);
    open();
    Frames(30);  // past the opening animations
    // The balloon, when one is due, shows over every screen: nothing may lie under it.
    if (MainView* main = Main(); main != nullptr && main->ballBtn != nullptr) main->ballBtn->SetVisible(true);
    // The check walks everything under the root, so the main screen behind a popup is examined
    // again each time.
    for (std::string& line : Lines(name, layoutcheck::CheckEveryPage(ui::Root::inst(), options))) {
      // Skips the name and the three characters of the separator: "Rank | a: b" gives "a: b".
      // Without this the same breach would count as new under every screen.
      const std::string body = line.substr(line.find(" | ") + 3);
      // The insertion succeeds only for a text not met before. The set holds its own copy, so the
      // full line can be moved into the results.
      if (seen.insert(body).second) found.push_back(std::move(line));
    }
    // Popups are hidden through the root, apart from the views closed on the next line; one left
    // open would be measured along with the following screen.
    ui::Root::inst().HidePopup();
    // The name is a C string, so it is turned into a string to compare the text and not the
    // addresses. The first entry opened nothing and needs no closing.
    if (std::string(name) != "Main") UIManager::CloseAllView(ComName::Main);
    Frames(5);
    // Later openers hang popups on the main screen's buttons, so it must be back and past its
    // opening before the next turn.
    if (!UIManager::IsShowing(ComName::Main)) {
      MainView::ShowView();
      Frames(30);
    }
  }
  // Judged after the loop, so a breach in one screen does not keep the others from being checked.
  ExpectNone(found);
}

// These forms belong to the state before the game is entered, so they run on the login fixture.
class ShippedLayoutLogin : public logintest::LoginTest {};

// Works as the game test does, with the login screen as the one underneath: it is checked alone
// first, then again with each form over it.
TEST_F(ShippedLayoutLogin, TheLoginScreenAndItsForms) {
  Start(ChannelID::Kwintu);
  // The login screen needs time to appear before it can be checked by itself, since its own entry
  // opens nothing.
  Frames(60);
  const std::vector<Opener> openers = {
      {"Login", [] {}},
      {"SignIn", [] { SignInView::ShowView(); }},
      {"Password", [] { PasswordView::ShowView(); }},
      {"BindAccount", [] { BindAccountView::ShowView(); }},
      {"AgeTip", [] { AgeTipView::ShowView(); }},
      {"VelmikInfo", [] { VelmikInfoView::ShowView(); }},
  };
  layoutcheck::Options options = layoutcheck::MeasuredBy(rendertest::Renderer());
  std::vector<std::string> found;
  // Keeps a breach of the login screen from being repeated under each form; it is listed once,
  // under "Login".
  std::set<std::string> seen;
  for (auto& [name, open] : openers) {
    SCOPED_TRACE(name);
    open();
    Frames(30);
    for (std::string& line : Lines(name, layoutcheck::CheckEveryPage(ui::Root::inst(), options))) {
      const std::string body = line.substr(line.find(" | ") + 3);
      if (seen.insert(body).second) found.push_back(std::move(line));
    }
    ui::Root::inst().HidePopup();
    if (std::string(name) != "Login") UIManager::CloseAllView(ComName::Login);
    // A few frames let the closing take effect before the next form opens.
    Frames(5);
  }
  ExpectNone(found);
}

}  // namespace
