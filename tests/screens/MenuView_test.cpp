// The menu: tabs replace the top of the "Main" stack, the other buttons push on top, the
// settings popup, the one-shot fight page and the badges on the main screen's gold counter.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/TimeExtenstion.h"
#include "core/TimerManager.h"
#include "screens/CodeView.h"
#include "screens/GemView.h"
#include "screens/LuckyDrawView.h"
#include "screens/MainView.h"
#include "screens/MenuView.h"
#include "screens/ScreenLinks.h"
#include "tests/screens/screen_fixture.h"
#include "view/RedPointView.h"
#include "view/SettingView.h"

namespace {

class MenuViewTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200})"));
    role->main().lastBalloonTime = TimeExtenstion::GetNowTime(true) + 3600000;
    role->main().lastWeeTime = role->main().lastBalloonTime;
  }
  // The main screen with its menu.
  MenuView* Open() {
    MainView::ShowView();
    return UIManager::GetViewClass<MenuView>(ComName::Menu);
  }
  static const std::vector<UIComponent*>& Stack() {
    static const std::vector<UIComponent*> none;
    const auto* stack = UIManager::GetStack("Main");
    return stack != nullptr ? *stack : none;
  }
  static std::string Top() {
    UIComponent* top = UIManager::GetTopView("Main");
    return top != nullptr && top->view != nullptr ? top->view->name() : "";
  }
};

TEST_F(MenuViewTest, TabsReplaceTheTopScreenAndTheOtherButtonsPushOnTop) {
  // Mail stands in for its screen with the gift-code dialog, which is pushed the same way.
  ScreenLinks::email = [] { CodeView::ShowView(); };
  MenuView* menu = Open();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(Tap(menu->cardBtn));
  EXPECT_EQ(Top(), ComName::LuckyDraw);
  ASSERT_TRUE(Tap(menu->diaBtn));
  EXPECT_EQ(Stack().size(), 1u) << "the gem screen replaced the lucky draw";
  EXPECT_EQ(Top(), ComName::Gem);
  EXPECT_FALSE(Showing(ComName::LuckyDraw));

  ASSERT_TRUE(Tap(menu->emailBtn));
  EXPECT_EQ(Stack().size(), 2u);
  EXPECT_EQ(Top(), ComName::Code);
  EXPECT_FALSE(Showing(ComName::Gem));
  UIManager::PopView("Main", true);  // the back button
  EXPECT_EQ(Top(), ComName::Gem);
  EXPECT_TRUE(Showing(ComName::Gem));

  ASSERT_TRUE(Tap(menu->heroBtn));
  EXPECT_EQ(Stack().size(), 1u);
  EXPECT_EQ(Top(), ComName::Hero);
}

TEST_F(MenuViewTest, EveryButtonOpensItsScreen) {
  std::vector<std::string> opened;
  auto record = [&opened](const char* name) { return [&opened, name] { opened.push_back(name); }; };
  ScreenLinks::fight = record("fight");
  ScreenLinks::activity = record("activity");
  ScreenLinks::noticeList = record("notice");
  ScreenLinks::achi = record("achi");
  ScreenLinks::email = record("email");
  ScreenLinks::rank = record("rank");
  MenuView* menu = Open();
  opened.clear();  // the fight page of the first activation

  // The tabs pop first: a screen on the stack goes with each of them, not with the others.
  struct Case {
    ui::Button* button;
    const char* screen;
    bool pops;
  };
  const Case cases[] = {
      {menu->fightBtn, "fight", true},   {menu->actiBtn, "activity", true}, {menu->noticeBtn, "notice", false},
      {menu->achiBtn, "achi", false},    {menu->emailBtn, "email", false},  {menu->rankBtn, "rank", false},
  };
  for (const Case& c : cases) {
    CodeView::ShowView();
    const size_t before = Stack().size();
    ASSERT_TRUE(Tap(c.button)) << c.screen;
    ASSERT_FALSE(opened.empty()) << c.screen;
    EXPECT_EQ(opened.back(), c.screen);
    EXPECT_EQ(Stack().size(), c.pops ? before - 1 : before) << c.screen;
    UIManager::PopAllView("Main");
  }
  ASSERT_TRUE(Tap(menu->setBtn));
  SettingView* settings = SettingView::classView.get();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(ui::Root::inst().IsPopupShowing(*settings->view));
  EXPECT_LT(settings->view->y(), menu->setBtn->LocalToRoot().y) << "above the button";
}

TEST_F(MenuViewTest, TheFightPageOpensOnTheFirstActivationAfterLoginOnly) {
  int fights = 0;
  ScreenLinks::fight = [&fights] { ++fights; };
  MenuView* menu = Open();
  EXPECT_EQ(fights, 1);
  EXPECT_EQ(Page(menu->viewCtr), MenuView::kFightPage);
  menu->viewCtr->SetSelectedIndex(0);
  UIManager::CloseView(ComName::Menu);
  UIManager::CloseView(ComName::Main);
  Open();
  EXPECT_EQ(fights, 1);
  EXPECT_EQ(Page(menu->viewCtr), 0);
}

TEST_F(MenuViewTest, TheBadgesLiveOnTheGoldCounterAndTheDrawAndFightBadgesArePolled) {
  std::map<std::string, int> counts = {{"召唤", 0}, {"挑战", 2}, {"活动", 0}, {"成就", 1}, {"邮件", 0}, {"公告", 0}};
  std::map<std::string, int> asked;
  RedPointView::freshCallBack = [&](const std::string& key) {
    ++asked[key];
    return counts[key];
  };
  TimerManager::KillAll();  // the badge model's own polling: only the menu's is counted below
  MenuView* menu = Open();
  MainView* main = UIManager::GetViewClass<MainView>(ComName::Main);
  auto* badges = UIManager::AddComponent<RedPointView>(main->GetRedManager());
  ASSERT_NE(badges, nullptr);
  std::vector<std::string> keys;
  for (auto& [key, badge] : badges->redPointMap) keys.push_back(key);
  EXPECT_EQ(keys.size(), 6u);
  auto badge = [](ui::Button* button) { return button->GetChild("redPoint")->visible(); };
  EXPECT_FALSE(badge(menu->cardBtn));
  EXPECT_TRUE(badge(menu->fightBtn));
  EXPECT_TRUE(badge(menu->achiBtn));
  EXPECT_FALSE(badge(menu->emailBtn));

  counts["召唤"] = 1;
  counts["邮件"] = 3;
  asked.clear();
  Frames(20, 0.25f);
  EXPECT_TRUE(badge(menu->cardBtn)) << "polled";
  EXPECT_FALSE(badge(menu->emailBtn)) << "waits for its badge event";
  EXPECT_EQ(asked["召唤"], 1);
  EXPECT_EQ(asked["挑战"], 1);
  EXPECT_EQ(asked.count("邮件"), 0u);
  EventCenter::Broadcast(GameEvent::redPointChange, std::string("邮件"));
  EXPECT_TRUE(badge(menu->emailBtn));
}

}  // namespace
