// A log-out from the settings popup and a guest login after it: what the screens that outlive
// the log-out (the idle page's battle, the menu's badges) hold for the next player.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/FightBatteryView.h"
#include "battle/FightSpaceView.h"
#include "battle/FightView.h"
#include "core/GameEvent.h"
#include "core/TimerManager.h"
#include "data/EmailModel.h"
#include "data/RedPointModel.h"
#include "screens/MainView.h"
#include "screens/MenuView.h"
#include "tests/account/login_fixture.h"
#include "view/RedPointView.h"
#include "view/SettingView.h"
#include "view/SingleConfirmView.h"

namespace {

using logintest::Json;

class LogOutAndInTest : public logintest::LoginTest {
 protected:
  // "/role/init" of a player who owns the turrets `heroes` (type 1) with that idle squad.
  void ScriptPlayer(const std::string& playerId, const std::vector<int>& heroes, const std::vector<int>& squad) {
    Json list = Json::array();
    for (int id : heroes) list.push_back({{"id", id}, {"sysId", 1}, {"star", 1}, {"level", 1}, {"gems", Json::array()}});
    Script("/role/init", Ok(Json::array({Json{{"change", 103}, {"data", "access-" + playerId}},
                                         Json{{"change", 1101}, {"data", {{"playerId", playerId}, {"squad", squad}}}},
                                         Json{{"change", 2001}, {"data", list}}})));
  }
  // The saved account (not a guest's) logs in by itself; the idle page opens with the battle.
  void LogIn(const std::vector<int>& heroes, const std::vector<int>& squad) {
    Saved({"first-acc"});
    ScriptLogin("/user/regAndLogin", "first-acc", 2);
    ScriptPlayer("41", heroes, squad);
    Start(ChannelID::Jarnu);
    ASSERT_TRUE(ReachesMain());
    ASSERT_TRUE(Until([] { return Showing(ComName::Fight); }));
  }
  // Log-out through the settings popup, to the login screen.
  static void LogOut() {
    SettingView* settings = SettingView::ShowView(UIManager::GetView(ComName::Main), ui::PopupDirection::Down);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Tap(settings->logoutBtn));
    SingleConfirmView* warning = SingleConfirmView::classView.get();
    ASSERT_TRUE(warning != nullptr && ui::Root::inst().IsPopupShowing(*warning->view));
    ASSERT_TRUE(Tap(warning->view));
    ASSERT_TRUE(Until([] { return Showing(ComName::LoginZup) && !Showing(ComName::Main); }));
  }
  // Guest play, to the idle page.
  void LogInAsGuest(const std::string& playerId, const std::vector<int>& heroes, const std::vector<int>& squad) {
    Script("/user/vget", Ok({{"account", "guest-2"}, {"password", "gpass-2"}}));
    Script("/user/vregister", Ok(Json::object()));
    ScriptLogin("/user/regAndLogin", "guest-2", 1, "tok-2", "open-2");
    ScriptPlayer(playerId, heroes, squad);
    ASSERT_TRUE(Tap(login()->quikLogin));
    ASSERT_TRUE(ReachesMain());
    ASSERT_TRUE(Until([] { return Showing(ComName::Fight); }));
  }
  static std::vector<FightBatteryView*> Slots() {
    auto* page = UIManager::GetViewClass<FightView>(ComName::Fight);
    return page != nullptr && page->fightSpaceView != nullptr ? page->fightSpaceView->GetBatterys()
                                                              : std::vector<FightBatteryView*>{};
  }
  static std::vector<int> Placed() {
    std::vector<int> ids;
    for (FightBatteryView* slot : Slots()) ids.push_back(slot->hero() != nullptr ? slot->hero()->id : 0);
    return ids;
  }
};

TEST_F(LogOutAndInTest, TheIdleBattleHoldsOnlyTheSquadOfTheLatestLogin) {
  ASSERT_NO_FATAL_FAILURE(LogIn({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}));
  EXPECT_EQ(Placed(), (std::vector<int>{1, 2, 3, 4, 5}));
  Wait(2);  // the turrets fire
  ASSERT_NO_FATAL_FAILURE(LogOut());
  EXPECT_EQ(Placed(), (std::vector<int>{0, 0, 0, 0, 0})) << "no slot keeps a turret the player model let go";

  // The server may send an idle squad of fewer than five places.
  ASSERT_NO_FATAL_FAILURE(LogInAsGuest("41", {1, 2, 3, 4, 5}, {1}));
  EXPECT_EQ(Placed(), (std::vector<int>{1, 0, 0, 0, 0}));
  Wait(3);  // every slot's cooldown runs out: only the squad's turret is asked to fire
  EXPECT_EQ(Placed(), (std::vector<int>{1, 0, 0, 0, 0}));
  for (size_t j = 1; j < Slots().size(); ++j) EXPECT_TRUE(Slots()[j]->redPoint->visible()) << "an empty place " << j;
}

TEST_F(LogOutAndInTest, TheMenusBadgePollRunsAgainForTheNextPlayer) {
  ASSERT_NO_FATAL_FAILURE(LogIn({1}, {1}));
  ASSERT_NO_FATAL_FAILURE(LogOut());
  ASSERT_NO_FATAL_FAILURE(LogInAsGuest("77", {9}, {9}));
  Wait(1);
  // The draw badge follows counts of its own here, and only the menu's poll asks for them: the
  // badge model's own poll, which announces its counts, is stopped.
  TimerManager::Kill(GameModel::Get<RedPointModel>()->timerClock);
  std::map<std::string, int> counts;
  RedPointView::freshCallBack = [&counts](const std::string& key) { return counts[key]; };
  auto* menu = UIManager::GetViewClass<MenuView>(ComName::Menu);
  ASSERT_NE(menu, nullptr);
  ui::Object* badge = menu->cardBtn->GetChild("redPoint").get();
  counts["召唤"] = 1;
  Wait(5.5);  // the menu polls every 5 s
  EXPECT_TRUE(badge->visible());
  counts["召唤"] = 0;
  Wait(5);
  EXPECT_FALSE(badge->visible());
}

TEST_F(LogOutAndInTest, AnswersToThePreviousPlayersPollsReachNeitherTheLoginScreenNorTheNextPlayer) {
  const int mailList = static_cast<int>(GameEvent::emailListChange);
  const auto mails = [mailList](Json list) { return Ok({{"change", mailList}, {"data", {{"emails", std::move(list)}}}}); };
  // The main screen's first mail poll (it takes no loading lock) is still on its way at the
  // log-out.
  server.Script("/email/getList", {200, mails(Json::array({{{"id", "old-mail"}}})), "application/json", 3000});
  ASSERT_NO_FATAL_FAILURE(LogIn({1}, {1}));
  auto* main = UIManager::GetViewClass<MainView>(ComName::Main);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->checkingEmail);
  Script("/update/checkUpdate", Ok({{"version", "1.0.11"}, {"url", ""}}));  // the login screen's, again
  ASSERT_NO_FATAL_FAILURE(LogOut());
  ASSERT_TRUE(main->checkingEmail) << "logged out before the poll's answer";
  tips.clear();
  ASSERT_TRUE(Until([main] { return !main->checkingEmail; }, 10)) << "the poll completed";
  Wait(0.5);
  EXPECT_EQ(tips, logintest::Lines{}) << "no tip over the login screen";
  EXPECT_FALSE(Showing(ComName::TipWindow)) << "no prompt to log in again";
  EXPECT_TRUE(Showing(ComName::LoginZup));
  EXPECT_EQ(GameModel::Get<EmailModel>()->emailDict.size(), 0u);

  // The next player's polls start at once, and the mailbox holds only the player's own mail.
  server.Script("/email/getList", {200, mails(Json::array({{{"id", "new-mail"}}}))});
  server.Script("/Role/getBalloon", {200, Ok(Json::array())});
  const size_t balloonChecks = Count("/Role/getBalloon");
  ASSERT_NO_FATAL_FAILURE(LogInAsGuest("77", {9}, {9}));
  EXPECT_TRUE(Until([&] { return Count("/email/getList") == 2 && Count("/Role/getBalloon") > balloonChecks; }));
  EXPECT_TRUE(Until([] { return GameModel::Get<EmailModel>()->emailDict.size() == 1; }));
  EXPECT_EQ(GameModel::Get<EmailModel>()->emailDict.count("new-mail"), 1u);
  EXPECT_FALSE(Showing(ComName::TipWindow));
}

}  // namespace
