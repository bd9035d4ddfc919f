/*
 * Checks the achievement screen's rows, claims and tab badges against a small table of its own.
 * SetUp loads the table and puts the role at stage 12 with achievement 11 claimed, and the
 * expected values in the tests follow from that state. Role changes and events go in through
 * Change, taps through the view's buttons, and results are read back from the view, the tips, the
 * sounds and the requests sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/SysAchi.h"
#include "screens/AchiView.h"
#include "tests/screens/list_screen_fixture.h"

namespace {

using screentest::ListScreenTest;
using Json = nlohmann::ordered_json;

// Categories 1 and 2 count the stage reached (condition 3), 3 and 4 the ten-draws (11, 12).
constexpr const char* kAchis = R"([
  {"sysId": 11, "name": "通关5关", "rewards": [2, 20], "doneType": 3, "done": 5, "type": 1},
  {"sysId": 12, "name": "通关10关", "rewards": [1, 500], "doneType": 3, "done": 10, "type": 1},
  {"sysId": 13, "name": "通关20关", "rewards": [2, 60], "doneType": 3, "done": 20, "type": 1},
  {"sysId": 21, "name": "通关8关", "rewards": [2, 20], "doneType": 3, "done": 8, "type": 2},
  {"sysId": 31, "name": "金币十连1次", "rewards": [2, 20], "doneType": 11, "done": 1, "type": 3},
  {"sysId": 32, "name": "再次金币十连", "rewards": [2, 20], "doneType": 11, "done": 1, "type": 3},
  {"sysId": 41, "name": "钻石十连1次", "rewards": [2, 20], "doneType": 12, "done": 1, "type": 4},
  {"sysId": 51, "name": "其他", "rewards": [2, 20], "doneType": 12, "done": 1, "type": 5}
])";

class AchiScreen : public ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    Table<SysAchiController>("SysAchi", kAchis);
    // At 12, entries 11, 12 and 21 are reached and 13 is not; 11 is already claimed, which leaves
    // 12 and 21 to claim.
    Change(GameEvent::roleChange, {{"number", 12}, {"achis", {11}}});
  }
  struct Row {
    std::string desc, done, reward;
    int icon;
    bool claim, badge;
    bool operator==(const Row&) const = default;
  };
  // Reads the rows from the cells on screen, in list order; claim is the button's visibility and
  // badge that of the red point inside it, so the two can differ.
  static std::vector<Row> Rows(AchiView* view) {
    std::vector<Row> rows;
    for (ui::Component* cell : Cells(view->list)) {
      auto* getBtn = Child<ui::Button>(cell, "getBtn");
      rows.push_back({Child(cell, "desc")->text(), Child(cell, "done")->text(), Child(cell, "reward")->text(),
                      Ctr(cell, "viewCtr")->selectedIndex(), getBtn->visible(),
                      getBtn->GetChild("redPoint")->visible()});
    }
    return rows;
  }
  static std::vector<bool> Badges(AchiView* view) {
    return {view->redPoint1->visible(), view->redPoint2->visible(), view->redPoint3->visible(),
            view->redPoint4->visible()};
  }
};

}  // namespace

TEST_F(AchiScreen, RowsShowProgressCappedAtTheGoalTheRewardAndTheClaimState) {
  AchiView* view = AchiView::ShowView();
  ASSERT_NE(view, nullptr);
  // Progress stops at the goal (12 of 5 reads 5/5). A claimed row loses its button, while an
  // unreached one keeps it without a badge. Icon 1 goes with diamonds, 0 with gold.
  EXPECT_EQ(Rows(view), (std::vector<Row>{{"通关5关", "5/5", "20钻石", 1, false, true},
                                          {"通关10关", "10/10", "500金币", 0, true, true},
                                          {"通关20关", "12/20", "60钻石", 1, true, false}}));
  EXPECT_EQ(Badges(view), (std::vector<bool>{true, true, false, false}));

  ASSERT_TRUE(Tap(view->typeBtn2));
  EXPECT_EQ(view->type, 2);
  EXPECT_EQ(Rows(view), (std::vector<Row>{{"通关8关", "8/8", "20钻石", 1, true, true}}));
  UIManager::PopView("Main", true);
  EXPECT_EQ(AchiView::ShowView(), view);
  EXPECT_EQ(Rows(view).size(), 1u) << "the screen reopens on its last tab";
}

TEST_F(AchiScreen, AClaimBelowTheGoalIsRefusedAndAReachedOneAsksTheServer) {
  AchiView* view = AchiView::ShowView();
  std::vector<ui::Component*> cells = Cells(view->list);
  // Entry 13 stands at 12/20: its button can be tapped, but the tap ends in a tip and no request.
  ASSERT_TRUE(Tap(Child<ui::Button>(cells[2], "getBtn")));
  Settle();
  EXPECT_EQ(tips, (std::vector<std::string>{"条件不足，无法领取"}));
  EXPECT_EQ(AllSent(), 0u);

  // The answer is queued before the tap that asks for it; it adds 12 to achis, and that hides the
  // button.
  transport->Queue("/Role/getAchievement", Changes({Entry(GameEvent::roleChange, {{"achis", {11, 12}}})}));
  ASSERT_TRUE(Tap(Child<ui::Button>(cells[1], "getBtn")));
  Settle();
  EXPECT_EQ(Bodies("/Role/getAchievement"), (std::vector<Json>{{{"sysId", 12}}}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"领取"}));
  EXPECT_FALSE(Child<ui::Button>(cells[1], "getBtn")->visible());
}

TEST_F(AchiScreen, AClaimedAchievementRefreshesOnlyTheBadgesOfItsCategories) {
  AchiView* view = AchiView::ShowView();
  ASSERT_EQ(Badges(view), (std::vector<bool>{true, true, false, false}));
  // Entries 31, 32 and 41 are now reached, yet no badge moves.
  Change(GameEvent::roleChange, {{"s_gold10", 1}, {"s_diamond10", 1}});
  EXPECT_EQ(Badges(view), (std::vector<bool>{true, true, false, false})) << "badges wait for the event";

  Change(GameEvent::achiDone, {31});
  EXPECT_EQ(Badges(view), (std::vector<bool>{true, true, true, false})) << "32 is reached and unclaimed";
  // Only 12 kept badge 1 lit, since 11 is claimed and 13 is at 12/20. Entry 51 shares condition 12
  // with 41, but its event leaves badge 4 alone.
  Change(GameEvent::achiDone, {12, 51});
  EXPECT_EQ(Badges(view), (std::vector<bool>{false, true, true, false})) << "category 5 has no tab";
  UIManager::PopView("Main", true);
  // Showing the view again works out badge 4 too, which 41 has earned since the role change.
  AchiView::ShowView();
  EXPECT_EQ(Badges(view), (std::vector<bool>{false, true, true, true})) << "every badge on showing";
}
