// The menu: tabs replace the top of the "Main" stack, the other buttons push their screens on
// top, the settings popup, the one-shot fight page and the badges on the main screen's gold
// counter. Every button opens the client's own screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/TimeExtenstion.h"
#include "core/TimerManager.h"
#include "screens/ActivityView.h"
#include "screens/GemView.h"
#include "screens/LuckyDrawView.h"
#include "screens/MainView.h"
#include "screens/MenuView.h"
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
  // Whether touches at the centre and near the four corners of an object land on it.
  static bool Reached(ui::Object* button) {
    const engine::Vector2 size = button->size();
    const engine::Vector2 points[] = {{size.x / 2, size.y / 2}, {4, 4}, {size.x - 4, 4}, {4, size.y - 4},
                                      {size.x - 4, size.y - 4}};
    for (const engine::Vector2& p : points) {
      ui::Object::Ptr hit = ui::Root::inst().HitTest(button->LocalToRoot(p));
      bool inside = false;
      for (ui::Object* o = hit.get(); o != nullptr && !inside; o = o->parent()) inside = o == button;
      if (!inside) return false;
    }
    return true;
  }
  // The buttons and combo boxes a player sees on a screen, list cells (which scroll) left out.
  static void CollectButtons(ui::Object& object, std::vector<ui::Object*>& out) {
    if (!object.onStage() || !object.touchable() || object.kind() == ui::Kind::List) return;
    if (object.kind() == ui::Kind::Button || object.kind() == ui::Kind::ComboBox) out.push_back(&object);
    if (auto* component = dynamic_cast<ui::Component*>(&object))
      for (const ui::Object::Ptr& child : component->children()) CollectButtons(*child, out);
  }
  static std::string Top() {
    UIComponent* top = UIManager::GetTopView("Main");
    return top != nullptr && top->view != nullptr ? top->view->name() : "";
  }
};

TEST_F(MenuViewTest, TabsReplaceTheTopScreenAndTheOtherButtonsPushOnTop) {
  MenuView* menu = Open();
  UIManager::PopAllView("Main");  // the fight page of the first activation
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(Tap(menu->cardBtn));
  EXPECT_EQ(Top(), ComName::LuckyDraw);
  ASSERT_TRUE(Tap(menu->diaBtn));
  EXPECT_EQ(Stack().size(), 1u) << "the gem screen replaced the lucky draw";
  EXPECT_EQ(Top(), ComName::Gem);
  EXPECT_FALSE(Showing(ComName::LuckyDraw));

  ASSERT_TRUE(Tap(menu->emailBtn));
  EXPECT_EQ(Stack().size(), 2u);
  EXPECT_EQ(Top(), ComName::Email);
  EXPECT_FALSE(Showing(ComName::Gem));
  UIManager::PopView("Main", true);  // the back button
  EXPECT_EQ(Top(), ComName::Gem);
  EXPECT_TRUE(Showing(ComName::Gem));

  ASSERT_TRUE(Tap(menu->heroBtn));
  EXPECT_EQ(Stack().size(), 1u);
  EXPECT_EQ(Top(), ComName::Hero);
}

TEST_F(MenuViewTest, EveryButtonOpensItsScreen) {
  MenuView* menu = Open();

  // Over the fight page (a tab: every other screen covers the menu), a tab replaces it and the
  // other buttons push their screens on top of it.
  struct Case {
    ui::Button* button;
    std::string screen;
    bool tab;
  };
  const Case cases[] = {
      {menu->cardBtn, ComName::LuckyDraw, true}, {menu->heroBtn, ComName::Hero, true},
      {menu->fightBtn, ComName::Fight, true},    {menu->diaBtn, ComName::Gem, true},
      {menu->actiBtn, ComName::Activity, true},  {menu->noticeBtn, ComName::NoticeList, false},
      {menu->achiBtn, ComName::Achi, false},     {menu->emailBtn, ComName::Email, false},
      {menu->rankBtn, ComName::Rank, false},
  };
  for (const Case& c : cases) {
    UIManager::PopAllView("Main");
    ASSERT_TRUE(Tap(menu->fightBtn));
    Step();  // the requests of the screen before answered, its loading overlay gone
    ASSERT_TRUE(Tap(c.button)) << c.screen;
    EXPECT_EQ(Top(), c.screen);
    EXPECT_TRUE(Showing(c.screen)) << c.screen;
    EXPECT_EQ(Stack().size(), c.tab ? 1u : 2u) << c.screen;
    EXPECT_EQ(Stack().front()->view->name(), c.tab ? c.screen : std::string(ComName::Fight)) << c.screen;
    Step();
  }
  UIManager::PopAllView("Main");
  ASSERT_TRUE(Tap(menu->setBtn));
  SettingView* settings = SettingView::classView.get();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(ui::Root::inst().IsPopupShowing(*settings->view));
  EXPECT_LT(settings->view->y(), menu->setBtn->LocalToRoot().y) << "above the button";
}

TEST_F(MenuViewTest, EveryMenuButtonStaysWithinReachOverEveryTab) {
  MenuView* menu = Open();  // the fight page on top
  const std::vector<ui::Button*> tabs = {menu->cardBtn, menu->heroBtn, menu->fightBtn, menu->diaBtn, menu->actiBtn};
  const std::vector<ui::Button*> all = {menu->cardBtn,   menu->heroBtn, menu->fightBtn, menu->diaBtn,
                                        menu->actiBtn,   menu->noticeBtn, menu->achiBtn, menu->emailBtn,
                                        menu->rankBtn,   menu->setBtn};
  for (ui::Button* tab : tabs) {
    // A touch where the button is, as a player gives it.
    ASSERT_TRUE(ui::Root::inst().Click(tab->LocalToRoot(tab->size() / 2))) << tab->name();
    ASSERT_EQ(Stack().size(), 1u) << tab->name();
    for (ui::Button* button : all) EXPECT_TRUE(Reached(button)) << button->name() << " over " << Top();
    // Nor do the main screen's counters or the menu hide a button of the tab screen.
    std::vector<ui::Object*> own;
    CollectButtons(*UIManager::GetTopView("Main")->view, own);
    EXPECT_FALSE(own.empty()) << Top();
    for (ui::Object* button : own) EXPECT_TRUE(Reached(button)) << button->name() << " of " << Top();
  }
  EXPECT_EQ(Top(), ComName::Activity);
}

TEST_F(MenuViewTest, TheScreensPushedFromTheMenuKeepTheirButtonsWithinReach) {
  MenuView* menu = Open();
  // The sign-in screen is pushed from the activity tab.
  ASSERT_TRUE(Tap(menu->actiBtn));
  ActivityView* activity = UIManager::GetViewClass<ActivityView>(ComName::Activity);
  ASSERT_NE(activity, nullptr);
  const std::vector<std::pair<ui::Object*, std::string>> pushes = {
      {menu->noticeBtn, ComName::NoticeList}, {menu->achiBtn, ComName::Achi}, {menu->emailBtn, ComName::Email},
      {menu->rankBtn, ComName::Rank},         {activity->signInBtn, ComName::WeekSignIn}};
  for (const auto& [button, screen] : pushes) {
    ASSERT_TRUE(ui::Root::inst().Click(button->LocalToRoot(button->size() / 2))) << screen;
    ASSERT_EQ(Top(), screen);
    Step();  // the loading overlay of a screen's first request covers it until the answer
    std::vector<ui::Object*> own;
    CollectButtons(*UIManager::GetTopView("Main")->view, own);
    EXPECT_FALSE(own.empty()) << screen;
    for (ui::Object* o : own) EXPECT_TRUE(Reached(o)) << o->name() << " of " << screen;
    UIManager::PopView("Main", true);
  }
}

TEST_F(MenuViewTest, ExactlyOneTabIsSelectedAfterEveryPress) {
  MenuView* menu = Open();  // the fight page on top
  const std::vector<ui::Button*> tabs = {menu->cardBtn, menu->heroBtn, menu->fightBtn, menu->diaBtn, menu->actiBtn};
  auto selected = [&] {
    std::string names;
    for (ui::Button* tab : tabs)
      if (tab->selected()) names += (names.empty() ? "" : ",") + tab->name();
    return names;
  };
  auto press = [](ui::Button* button) { return ui::Root::inst().Click(button->LocalToRoot(button->size() / 2)); };
  EXPECT_EQ(selected(), "fightBtn");

  const size_t order[] = {0, 1, 1, 3, 4, 2, 0, 3, 2, 4};
  for (size_t index : order) {
    ASSERT_TRUE(press(tabs[index])) << tabs[index]->name();
    EXPECT_EQ(selected(), tabs[index]->name());
    EXPECT_EQ(Page(menu->viewCtr), static_cast<int>(index));
  }
  // A screen pushed on top and closed again leaves the tab as it was.
  ASSERT_TRUE(press(menu->emailBtn));
  UIManager::PopView("Main", true);
  ASSERT_TRUE(press(menu->rankBtn));
  UIManager::PopView("Main", true);
  EXPECT_EQ(selected(), "actiBtn");
  EXPECT_EQ(Top(), ComName::Activity);
}

TEST_F(MenuViewTest, TheFightPageOpensOnTheFirstActivationAfterLoginOnly) {
  MenuView* menu = Open();
  EXPECT_EQ(Stack().size(), 1u);
  EXPECT_EQ(Top(), ComName::Fight);
  EXPECT_EQ(Page(menu->viewCtr), MenuView::kFightPage);
  menu->viewCtr->SetSelectedIndex(0);
  UIManager::PopAllView("Main");
  UIManager::CloseView(ComName::Menu);
  UIManager::CloseView(ComName::Main);
  Open();
  EXPECT_TRUE(Stack().empty());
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
