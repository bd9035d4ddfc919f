/*
 * Checks the notice list and the page of a single notice, from the drawn cells to the request
 * bodies, tips and sounds. The badges and the claim button follow from two things: the rewards in
 * the notice table and the claimed ids in the role's "notices" list. A test queues a reply, taps,
 * and lets Settle deliver the answer, which changes that list and redraws the screen. The reply
 * has to be queued before the tap that sends the request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringExtension.h"
#include "data/SysNotice.h"
#include "screens/NoticeListView.h"
#include "screens/NoticeView.h"
#include "tests/screens/list_screen_fixture.h"

namespace {

using screentest::ListScreenTest;
using Json = nlohmann::ordered_json;

// Adds a reader that pairs each title with its badge, so one comparison covers both the order and
// the badges.
class NoticeScreens : public ListScreenTest {
 protected:
  // Titles and badges of the rows, in order.
  static std::vector<std::pair<std::string, bool>> Rows(NoticeListView* view) {
    std::vector<std::pair<std::string, bool>> rows;
    for (ui::Component* cell : Cells(view->noticeList))
      rows.emplace_back(Child(cell, "title")->text(), cell->GetChild("redPoint")->visible());
    return rows;
  }
};

}  // namespace

TEST_F(NoticeScreens, TheListIsNewestFirstWithABadgeWhileARewardIsUnclaimed) {
  // Only notice 2 is claimed. Its row and that of notice 3, which has no rewards, show no badge,
  // while notices 4 and 1 still do.
  Change(GameEvent::roleChange, {{"notices", {2}}});
  NoticeListView* view = NoticeListView::ShowView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Rows(view),
            (std::vector<std::pair<std::string, bool>>{
                {"周末福利", true}, {"版本优化说明", false}, {"宝石副本开放", false}, {"欢迎来到塔防世界", true}}));
  EXPECT_EQ(Child(Cells(view->noticeList)[0], "ver")->text(), "版本:1.0.3");

  // The second row from the top is notice 3, because the newest comes first.
  ASSERT_TRUE(Tap(Cells(view->noticeList)[1]));
  EXPECT_EQ(NoticeView::config, SysNoticeController::GetBySysId(3));
  EXPECT_EQ(UIManager::GetTopView("Main"), UIManager::GetViewObject("Notice"));
}

TEST_F(NoticeScreens, ClaimingAllTipsWhenNothingIsLeftAndElseRedrawsTheBadges) {
  NoticeListView* view = NoticeListView::ShowView();
  // The answer lists 1, 2 and 4. Notice 3 is absent, and its badge stays off because it has
  // nothing to claim.
  transport->Queue("/Role/getNoticeRewards", Changes({Entry(GameEvent::roleChange, {{"notices", {1, 2, 4}}})}));
  ASSERT_TRUE(Tap(view->allGetBtn));
  Settle();
  EXPECT_EQ(Bodies("/Role/getNoticeRewards"), (std::vector<Json>{Json::object()}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"领取"}));
  for (auto& [title, badge] : Rows(view)) EXPECT_FALSE(badge) << title;

  // No reply is queued this time: the client sees from the role's list that nothing is left and
  // shows a tip without asking the server.
  ASSERT_TRUE(Tap(view->allGetBtn));
  Settle();
  EXPECT_EQ(tips, (std::vector<std::string>{"暂无可领取的公告奖励"}));
  EXPECT_EQ(Bodies("/Role/getNoticeRewards").size(), 1u);
}

TEST_F(NoticeScreens, ANoticeShowsItsTextAndRewardsAndClaimsThemOnce) {
  NoticeView* view = NoticeView::ShowView(SysNoticeController::GetBySysId(1));
  ASSERT_NE(view, nullptr);
  // The expected text is built from the table entry, so it follows the data when the wording
  // changes.
  const SysNotice& notice = *SysNoticeController::GetBySysId(1);
  EXPECT_EQ(view->noticeLab->title(), StringExtension::Title(notice.title) + "\n\n" + notice.description);
  EXPECT_EQ(view->ver->text(), "1.0.0");
  EXPECT_EQ(view->time->text(), "2025-12-01 10:00");
  EXPECT_FALSE(view->tipDesc->visible());
  std::vector<ui::Component*> rewards = Cells(view->itemList);
  ASSERT_EQ(rewards.size(), 2u);
  EXPECT_EQ(Child(rewards[0], "num")->text(), "x200");
  EXPECT_EQ(Child(rewards[1], "num")->text(), "x2");
  EXPECT_TRUE(view->getBtn->visible());

  transport->Queue("/Role/getNoticeReward", Refused());
  ASSERT_TRUE(Tap(view->getBtn));
  Settle();
  EXPECT_TRUE(view->getBtn->visible()) << "a refused claim changes nothing";
  transport->Queue("/Role/getNoticeReward", Changes({Entry(GameEvent::roleChange, {{"notices", {1}}})}));
  ASSERT_TRUE(Tap(view->getBtn));
  Settle();
  // The refused claim and the accepted one send the same body, hence two equal entries.
  EXPECT_EQ(Bodies("/Role/getNoticeReward"), (std::vector<Json>(2, {{"sysId", 1}})));
  EXPECT_EQ(sounds, (std::vector<std::string>{"领取"}));
  EXPECT_FALSE(view->getBtn->visible());
  // The button is hidden by now, but its handler still runs and refuses by itself with a tip.
  Press(view->getBtn);
  EXPECT_EQ(tips, (std::vector<std::string>{RedText("拒绝"), "无奖励可领取"})) << "the refusal's own red tip first";
}

TEST_F(NoticeScreens, ANoticeWithoutRewardsShowsItsTipAndNoCellsNorClaim) {
  NoticeView* view = NoticeView::ShowView(SysNoticeController::GetBySysId(3));
  EXPECT_TRUE(view->tipDesc->visible());
  EXPECT_EQ(view->itemList->numItems(), 0);
  EXPECT_FALSE(view->getBtn->visible());
}

TEST_F(NoticeScreens, ANoticesTextIsShownAsWrittenWithOnlyTheTitleColourAsMarkup) {
  // Replaces the notice table with one entry whose title and description both contain markup.
  Table<SysNoticeController>("SysNotice", R"([{"sysId": 7, "version": "2.0", "title": "[b]新[/b]",
      "description": "点击[url=http://x.example]这里[/url]", "updateTime": "今天", "rewards": []}])");
  NoticeView* view = NoticeView::ShowView(SysNoticeController::GetBySysId(7));
  // Each opening bracket is doubled, so "[b]" becomes "[[b]" and is drawn as text. The title is
  // escaped before Title adds its colour, which keeps that markup working.
  EXPECT_EQ(view->noticeLab->title(),
            StringExtension::Title("[[b]新[[/b]") + "\n\n点击[[url=http://x.example]这里[[/url]");
}
