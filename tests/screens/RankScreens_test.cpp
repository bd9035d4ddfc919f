/*
 * Checks how the ranking screens turn server lists into rows, the player's own row, tab changes
 * and the draw-record popup. The fixture sets the rank limit and the player's name, and its
 * helpers build rows and whole replies. A test queues a reply, shows a screen or taps a tab, and
 * Settle lets the answer arrive as game events that fill the view. The reply must be queued first,
 * because showing and tapping send the request. The view objects outlive their place on the stack,
 * so several tests check what is kept or cleared between showings, tabs and logins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameModel.h"
#include "data/SysGlobal.h"
#include "screens/LuckRankLookView.h"
#include "screens/LuckRankView.h"
#include "screens/RankView.h"
#include "screens/UnLuckRankView.h"
#include "tests/screens/list_screen_fixture.h"
#include "view/TipConfirmView.h"

namespace {

using screentest::ListScreenTest;
using Json = nlohmann::ordered_json;

// Serves both kinds of board, the general ranking and the two luck lists, which differ in path,
// event and the key that holds the rank.
class RankScreens : public ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    // Ranks above this limit are drawn as "100+", and so is a player who is not ranked.
    Table<SysGlobalController>("SysGlobal", R"({"maxRank": 100})");
    // Set after the base has prepared the role. The player's own row is expected to show this name
    // whatever the list says.
    Change(GameEvent::roleChange, {{"playerName", "我自己"}});
  }

  // A null name leaves "n" out of the row altogether, which is how the tests make an entry without
  // a name. The general ranking reads the rank from "k", the luck lists from "r".
  static Json Row(int rank, const std::string& id, const Json& name, int value, const char* rankKey = "k") {
    Json row = {{rankKey, rank}, {"i", id}, {"v", value}};
    if (!name.is_null()) row["n"] = name;
    return row;
  }
  static web::Response List(GameEvent event, Json rows) { return Changes({Entry(event, std::move(rows))}); }
  // One answer carries two events, the list and the player's own row. A null own row is still sent
  // and means that the player is not ranked.
  static web::Response RankAnswer(Json rows, Json mine) {
    return Changes({Entry(GameEvent::rankChange, std::move(rows)), Entry(GameEvent::myRankChange, std::move(mine))});
  }

  RankView* OpenRank(web::Response answer) {
    // Showing the view sends the request, so the answer has to be waiting already.
    transport->Queue("/rank/list", std::move(answer));
    RankView* view = RankView::ShowView();
    Settle();
    return view;
  }

  static std::string Text(ui::Component* cell, const char* name) { return Child(cell, name)->text(); }
  // Gives the page of one of the cell's controllers, such as 1 on "colorCtr" for the first place.
  static int Page(ui::Component* cell, const char* name) { return Ctr(cell, name)->selectedIndex(); }
};

}  // namespace

TEST_F(RankScreens, RowsShowRankColourIdNameAndValueWithThePlayersOwnRowMarked) {
  // Each row stands for one case: a plain entry, the player, a missing name, markup in a name, and
  // a rank beyond the limit of 100.
  Json rows = Json::array({Row(1, "2001", "甲", 900), Row(2, kPlayer, "旧名字", 800), Row(3, "2003", nullptr, 700),
                           Row(4, "2004", "[color=#FF0000]乙[/color]", 600), Row(101, "2005", "丙", 5)});
  RankView* view = OpenRank(RankAnswer(rows, nullptr));
  ASSERT_NE(view, nullptr);
  // The first opening asks for type 1.
  ASSERT_EQ(Bodies("/rank/list"), (std::vector<Json>{{{"type", 1}}}));

  // One expected cell. The colour page equals the rank for places 1 to 3 and is 0 below them, and
  // own is 1 on the player's row.
  struct Expect {
    const char* rank;
    int color;
    const char* id;
    const char* name;
    const char* value;
    int own;
  };
  const Expect expected[] = {
      {"1", 1, "2001", "甲", "900", 0},
      {"2", 2, kPlayer, "我自己", "800", 1},                      // the player's current name, not the list's
      {"3", 3, "2003", "PID2003", "700", 0},                      // no name in the entry
      {"4", 0, "2004", "[[color=#FF0000]乙[[/color]", "600", 0},  // outside markup is escaped
      {"100+", 0, "2005", "丙", "5", 0},
  };
  std::vector<ui::Component*> cells = Cells(view->list);
  // Has to be fatal, because the loop indexes the expected rows by the cell's position.
  ASSERT_EQ(cells.size(), std::size(expected));
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Text(cells[i], "rankText"), expected[i].rank);
    EXPECT_EQ(Page(cells[i], "colorCtr"), expected[i].color);
    EXPECT_EQ(Text(cells[i], "idText"), expected[i].id);
    EXPECT_EQ(Text(cells[i], "nickNameText"), expected[i].name);
    EXPECT_EQ(Text(cells[i], "scoreText"), expected[i].value);
    EXPECT_EQ(Page(cells[i], "viewCtr"), expected[i].own);
  }
}

TEST_F(RankScreens, TheOwnRowFollowsItsRankAndTheTabsLabel) {
  // The list is empty, so rank 3 and value 1200 can only come from the own-row event.
  RankView* view = OpenRank(RankAnswer(Json::array(), {{"k", 3}, {"v", 1200}}));
  EXPECT_EQ(view->rank->text(), "3");
  EXPECT_EQ(view->num->text(), "1200");
  EXPECT_EQ(view->colorCtr->selectedIndex(), 3);
  EXPECT_EQ(view->myRank, 3);

  struct Tab {
    ui::Button* button;
    int type;
    const char* label;
  };
  // Tab 1 comes last because it is the one shown at first, and tapping the shown tab sends no
  // request.
  const Tab tabs[] = {{view->rank2Btn, 2, "伤害："}, {view->rank3Btn, 3, "十连数："}, {view->rank1Btn, 1, "关卡数："}};
  for (const Tab& tab : tabs) {
    SCOPED_TRACE(tab.label);
    // The null own row has to replace the rank 3 from the opening, otherwise the old rank would
    // stay under the new tab.
    transport->Queue("/rank/list", RankAnswer(Json::array(), nullptr));
    ASSERT_TRUE(Tap(tab.button));
    Settle();
    EXPECT_EQ(Bodies("/rank/list").back(), (Json{{"type", tab.type}}));
    EXPECT_EQ(view->typeText->text(), tab.label);
    // Types count from 1 and controller pages from 0, so type 2 selects page 1.
    EXPECT_EQ(view->titleViewCtr->selectedIndex(), tab.type - 1);
    EXPECT_EQ(view->viewCtr->selectedIndex(), tab.type - 1);
    // Not ranked in this list.
    EXPECT_EQ(view->rank->text(), "100+");
    EXPECT_EQ(view->num->text(), "0");
    EXPECT_EQ(view->colorCtr->selectedIndex(), 0);
    EXPECT_EQ(view->myRank, RankView::kNotRanked);
  }
}

TEST_F(RankScreens, TheOwnRowButtonScrollsToTheRankedRowOrTipsWhenNotRanked) {
  Json rows = Json::array();
  // Far more rows than fit on the screen, with values falling from 999 to 500. The last one
  // matches the player's own rank and value.
  for (int k = 1; k <= 500; ++k) rows.push_back(Row(k, std::to_string(3000 + k), "某人", 1000 - k));
  RankView* view = OpenRank(RankAnswer(rows, {{"k", 500}, {"v", 500}}));
  // The list is virtual and has child objects only for rows in or near view. A negative index
  // means that row 500, at index 499, has none yet.
  ASSERT_LT(view->list->ItemIndexToChildIndex(499), 0) << "the last row starts out of view";
  ASSERT_TRUE(Tap(view->myBtn));
  EXPECT_GE(view->list->ItemIndexToChildIndex(499), 0);
  EXPECT_TRUE(tips.empty());

  // Sends the event straight to the view, which drops the player's rank without another request.
  EventCenter::BroadcastAs<Json>(GameEvent::myRankChange, Json());
  ASSERT_TRUE(Tap(view->myBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{"暂未上榜!"}));
}

TEST_F(RankScreens, TheShownTabSendsNothingAndAFailedRequestReturnsToThePreviousTab) {
  Json rows = Json::array({Row(1, "2001", "甲", 900), Row(2, "2002", "乙", 800)});
  RankView* view = OpenRank(RankAnswer(rows, {{"k", 7}, {"v", 40}}));
  ASSERT_TRUE(Tap(view->rank1Btn));
  Settle();
  EXPECT_EQ(Bodies("/rank/list").size(), 1u) << "the tab already shown";

  transport->Queue("/rank/list", Refused());
  ASSERT_TRUE(Tap(view->rank3Btn));
  Settle();
  EXPECT_EQ(Bodies("/rank/list").back(), (Json{{"type", 3}}));
  // The tap asked for type 3, but the refusal puts the view back to type 1 together with its page,
  // label and rows.
  EXPECT_EQ(view->currentType, 1);
  EXPECT_EQ(view->viewCtr->selectedIndex(), 0);
  EXPECT_EQ(Cells(view->list).size(), 2u) << "the previous rows are drawn again";
  // The own row comes back as well, from the last successful answer.
  EXPECT_EQ(view->rank->text(), "7");
  EXPECT_EQ(view->myRank, 7);
  EXPECT_EQ(view->typeText->text(), "关卡数：");
}

TEST_F(RankScreens, TheNextPlayerNeverSeesThePreviousPlayersOwnRow) {
  // Leaves rank 7 and value 40 on the view, the values that must not reach the next player.
  RankView* view = OpenRank(RankAnswer(Json::array({Row(7, kPlayer, "我自己", 40)}), {{"k", 7}, {"v", 40}}));
  ASSERT_EQ(view->rank->text(), "7");
  UIManager::PopView("Main", true);

  // Log-out and another player's login: the models start again, the screens stay.
  GameModel::Init();
  Login("p2");
  transport->Queue("/rank/list", Refused());
  // The same object is shown again, so text from the previous login would still be on it if
  // nothing cleared it.
  EXPECT_EQ(RankView::ShowView(), view);
  // Read before Settle: the own row is reset by the showing itself, not by the answer.
  EXPECT_EQ(view->rank->text(), "100+") << "while the list is asked for";
  EXPECT_EQ(view->num->text(), "0");
  Settle();
  EXPECT_EQ(view->rank->text(), "100+") << "a failed request draws no earlier player's rank";
  EXPECT_EQ(view->num->text(), "0");
  EXPECT_EQ(view->colorCtr->selectedIndex(), 0);
  EXPECT_EQ(view->myRank, RankView::kNotRanked);
  // The refused request leaves a tip, and the comparison below expects just one.
  tips.clear();
  ASSERT_TRUE(Tap(view->myBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{"暂未上榜!"}));

  // The same player reopening: a failed request draws their own row of the last answer again.
  transport->Queue("/rank/list", RankAnswer(Json::array(), {{"k", 2}, {"v", 90}}));
  UIManager::PopView("Main", true);
  RankView::ShowView();
  Settle();
  UIManager::PopView("Main", true);
  // The only difference from the check above is that the last answer belongs to the player who is
  // logged in, so its rank 2 may be drawn again.
  transport->Queue("/rank/list", Refused());
  RankView::ShowView();
  Settle();
  EXPECT_EQ(view->rank->text(), "2");
  EXPECT_EQ(view->myRank, 2);
}

TEST_F(RankScreens, EachRankAnimatesOnceUntilTheTabChangesOrTheScreenHides) {
  Json rows = Json::array({Row(1, "2001", "甲", 900), Row(2, "2002", "乙", 800)});
  transport->Queue("/rank/list", RankAnswer(rows, nullptr));
  RankView* view = RankView::ShowView();
  // Reads the entrance animation of each cell now in the list, in row order.
  auto playing = [&] {
    std::vector<bool> out;
    for (ui::Component* cell : Cells(view->list)) out.push_back(cell->GetTransition("t0")->playing());
    return out;
  };
  // Short steps: the answer arrives while the quarter-second animation still runs.
  auto answered = [] { Frames(3, 0.02f); };
  answered();
  EXPECT_EQ(playing(), (std::vector<bool>{true, true}));
  Settle(10);
  ASSERT_EQ(playing(), (std::vector<bool>{false, false}));

  // Draws the cells again without new data. Ranks that have already played must not start over, or
  // scrolling would replay them.
  view->list->RefreshVirtualList();  // the rows scroll into view again
  EXPECT_EQ(playing(), (std::vector<bool>{false, false}));

  transport->Queue("/rank/list", RankAnswer(rows, nullptr));
  ASSERT_TRUE(Tap(view->rank2Btn));
  answered();
  EXPECT_EQ(playing(), (std::vector<bool>{true, true})) << "a new tab plays again";
  Settle(10);

  // The tab stays the same across this hiding, so the replay below comes from the hiding alone.
  UIManager::PopView("Main", true);
  transport->Queue("/rank/list", RankAnswer(rows, nullptr));
  EXPECT_EQ(RankView::ShowView(), view);
  answered();
  EXPECT_EQ(Bodies("/rank/list").back(), (Json{{"type", 2}})) << "the screen reopens on its last tab";
  EXPECT_EQ(playing(), (std::vector<bool>{true, true}));
}

TEST_F(RankScreens, TheLuckAndUnluckRanksUseTheirOwnListsTabsAndRankKey) {
  // What differs between the two boards. The show functions return the common base, so one loop
  // body serves both.
  struct Screen {
    const char* path;
    GameEvent event;
    LuckBoard* (*show)();
    std::string help;
  };
  const Screen screens[] = {
      {"/luck/list", GameEvent::luckRankList, [] { return static_cast<LuckBoard*>(LuckRankView::ShowView()); },
       "欧气榜说明"},
      {"/unluck/list", GameEvent::unluckRankList, [] { return static_cast<LuckBoard*>(UnLuckRankView::ShowView()); },
       "非酋榜说明"},
  };
  // This replaces the table from SetUp, so the rank limit has to be given again beside the two
  // help texts.
  Table<SysGlobalController>("SysGlobal", R"({"maxRank": 100, "ouqiDesc": "欧气榜说明", "unouqiDesc": "非酋榜说明"})");
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.path);
    // Rank 2 is listed before rank 1 on purpose of the check below: the cells keep the order of
    // the answer and are not sorted by rank.
    Json rows = Json::array({Row(2, "2001", "甲", 66, "r"), Row(1, kPlayer, "旧", 99, "r")});
    transport->Queue(s.path, List(s.event, rows));
    LuckBoard* view = s.show();
    ASSERT_NE(view, nullptr);
    Settle();
    std::vector<ui::Component*> cells = Cells(view->list);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(Text(cells[0], "rankText"), "2");
    EXPECT_EQ(Page(cells[0], "colorCtr"), 2);
    EXPECT_EQ(Text(cells[1], "nickNameText"), "我自己");
    EXPECT_EQ(Page(cells[1], "viewCtr"), 1);

    // The button names do not match the types: rank11Btn asks for type 3 and rank12Btn for type 4.
    // Type 1 is last because it is already shown at the start.
    const std::pair<ui::Button*, int> tabs[] = {
        {view->rank2Btn, 2}, {view->rank11Btn, 3}, {view->rank12Btn, 4}, {view->rank1Btn, 1}};
    for (auto [button, type] : tabs) {
      transport->Queue(s.path, List(s.event, rows));
      ASSERT_TRUE(Tap(button));
      Settle();
      EXPECT_EQ(Bodies(s.path).back(), (Json{{"type", type}}));
    }
    // Taken after the four working tabs, so any request from the next two taps would raise the
    // count.
    const size_t sent = Bodies(s.path).size();
    ASSERT_TRUE(Tap(view->rank3Btn));
    ASSERT_TRUE(Tap(view->rank13Btn));
    Settle();
    EXPECT_EQ(Bodies(s.path).size(), sent) << "two tabs have no handler";

    ASSERT_TRUE(Tap(view->helpBtn));
    TipConfirmView* help = TipConfirmView::classView.get();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(ui::Root::inst().IsPopupShowing(*help->view));
    EXPECT_EQ(help->title->text(), s.help);
    EXPECT_EQ(help->view->size(), (engine::Vector2{800, 200}));
    EXPECT_EQ(help->title->align(), ui::Align::Center);
    // The popup does not belong to the "Main" stack, so it is hidden separately before the screen
    // is popped and the next board opens.
    ui::Root::inst().HidePopup();
    UIManager::PopView("Main", true);
  }
}

TEST_F(RankScreens, ARowsLookButtonShowsThatPlayersDrawRecordCentredAboveIt) {
  // Two draws, each with type "t", id "i", number "n" and the flag "s", which arrives in the popup
  // as toSoul.
  Json record =
      Json::array({{{"t", 0}, {"i", 2}, {"n", 50}, {"s", false}}, {{"t", 1}, {"i", 3}, {"n", 1}, {"s", true}}});
  Json rows = Json::array({Row(1, "2001", "甲", 9, "r"), Row(2, "2002", "乙", 8, "r")});
  // The second row gets no record, for the empty case at the end.
  rows[0]["rs"] = record;
  transport->Queue("/luck/list", List(GameEvent::luckRankList, rows));
  LuckRankView* view = LuckRankView::ShowView();
  Settle();
  std::vector<ui::Component*> cells = Cells(view->list);
  ASSERT_EQ(cells.size(), 2u);

  ASSERT_TRUE(Tap(Child<ui::Button>(cells[0], "lookBtn")));
  LuckRankLookView* look = LuckRankLookView::classView.get();
  ASSERT_NE(look, nullptr);
  ASSERT_EQ(look->result.size(), 2u);
  // Comparing the three fields as one vector prints all of them when a value differs.
  EXPECT_EQ((std::vector<int>{look->result[0].type, look->result[0].sysId, look->result[0].num}),
            (std::vector<int>{0, 2, 50}));
  EXPECT_EQ((std::vector<int>{look->result[1].type, look->result[1].sysId, look->result[1].num}),
            (std::vector<int>{1, 3, 1}));
  EXPECT_FALSE(look->result[0].toSoul);
  EXPECT_TRUE(look->result[1].toSoul);
  ui::Root& root = ui::Root::inst();
  EXPECT_TRUE(root.IsPopupShowing(*look->view));
  // Centred across the root: a popup 600 wide in a root 1000 wide would start at 200.
  EXPECT_FLOAT_EQ(look->view->x(), (root.width() - look->view->width()) * 0.5f);
  EXPECT_EQ(look->view->sortingOrder(), 11);
  std::vector<ui::Component*> rewards = Cells(look->lookList);
  ASSERT_EQ(rewards.size(), 2u);
  // The cell's page follows the draw's type, 0 for the first and 1 for the second.
  EXPECT_EQ(Ctr(rewards[0], "viewCtr")->selectedIndex(), 0);
  EXPECT_EQ(Ctr(rewards[1], "viewCtr")->selectedIndex(), 1);
  EXPECT_EQ(rewards[0]->GetChild<ui::Component>("itemCom")->GetChild<ui::TextField>("num")->text(), "x50");
  Settle();
  EXPECT_FLOAT_EQ(rewards[0]->scaleX(), 1) << "revealed without waiting for its place";
  EXPECT_FALSE(Showing("NewHero")) << "no new-turret overlay for a record";

  // The same popup, now for a row without a record.
  ASSERT_TRUE(Tap(Child<ui::Button>(cells[1], "lookBtn")));
  EXPECT_EQ(LuckRankLookView::classView.get(), look);
  EXPECT_TRUE(root.IsPopupShowing(*look->view));
  // The popup object is reused, so an empty record has to clear the first player's draws instead
  // of leaving them in place.
  EXPECT_TRUE(look->result.empty());
}
