/*
 * Drives the mailbox screen and the send-mail screen through their real widgets. Model changes are
 * broadcast as game events, buttons are tapped, and the tests then compare request bodies, tips,
 * sounds and what the widgets show. An answer is queued on the transport before the tap that sends
 * its request, and Settle() runs before the results are read. The send-screen fixture derives from
 * the mailbox fixture, so both push mails and counters into the models in the same way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringExtension.h"
#include "data/EmailModel.h"
#include "screens/EmailSendView.h"
#include "screens/EmailView.h"
#include "tests/screens/list_screen_fixture.h"

namespace {

using screentest::ListScreenTest;
using Json = nlohmann::ordered_json;

class MailScreens : public ListScreenTest {
 protected:
  // Builds one mail in the shape the mail events carry. The defaults give a mail without
  // attachments and with a fixed text, so a test names only what it varies. isRead and isGet are
  // separate flags: a mail can be read and still wait to be collected, as m3 does in the first
  // test.
  static Json Mail(const std::string& id, int64_t sent, bool read, bool got, Json items = Json::array(),
                   const std::string& content = "内容") {
    return {{"id", id}, {"content", content}, {"timeSend", sent}, {"isRead", read}, {"isGet", got}, {"items", items}};
  }
  static void Mails(std::initializer_list<Json> mails) {
    Change(GameEvent::emailListChange, {{"emails", Json(mails)}});
  }
  static void Counters(int sent, int received) {
    Change(GameEvent::emailDataChange, {{"sendNum", sent}, {"receiveNum", received}});
  }
  EmailView* Open() {
    EmailView* view = EmailView::ShowView();
    Settle();
    return view;
  }
  // Reads the rows from top to bottom, so comparing the result checks the order of the list as
  // well as its texts.
  static std::vector<std::string> Descs(EmailView* view) {
    std::vector<std::string> out;
    for (ui::Component* cell : Cells(view->list)) out.push_back(Child(cell, "desc")->text());
    return out;
  }
};

}  // namespace

// The mails arrive as m1, m2, m3 with times 300, 200 and 100, and the rows must come out as m3,
// m2, m1. The list therefore shows its own order and not that of the event.
TEST_F(MailScreens, OpeningPollsAndListsUnfinishedMailsFirstEachByTimeWithTheirButtonsAndAttachments) {
  Mails({Mail("m1", 300, true, true), Mail("m2", 200, false, false, Items({{2, 10}, {1, 500}})),
         Mail("m3", 100, true, false, Items({{9, 1}}), "[color=#FF0000]假[/color]")});
  // Showing the main screen already polls once. Checking that count first makes the second request
  // below attributable to opening the mail screen.
  ShowMain();
  ASSERT_EQ(Bodies("/email/getList").size(), 1u);
  EmailView* view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Bodies("/email/getList").size(), 2u) << "the main screen is asked to poll now";
  // Page 1 of the controller is the one with mails; the tests with an empty mailbox expect page 0.
  EXPECT_EQ(view->viewCtr->selectedIndex(), 1);
  // Each opening bracket of the player's text is doubled, so colour markup typed into a mail is
  // shown as text instead of colouring the row.
  EXPECT_EQ(Descs(view), (std::vector<std::string>{"[[color=#FF0000]假[[/color]", "内容", "内容"}));

  std::vector<ui::Component*> cells = Cells(view->list);
  ASSERT_EQ(cells.size(), 3u);
  // m3 and m2 wait to be collected; m1 was collected and can be deleted.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(Child<ui::Button>(cells[i], "getBtn")->visible());
    EXPECT_FALSE(Child<ui::Button>(cells[i], "deleteBtn")->visible());
  }
  EXPECT_FALSE(Child<ui::Button>(cells[2], "getBtn")->visible());
  EXPECT_TRUE(Child<ui::Button>(cells[2], "deleteBtn")->visible());
  // Row 1 is m2. Its attachments keep the order of the mail, id 2 before id 1, and are not sorted
  // by id.
  std::vector<ui::Component*> attachments = Cells(Child<ui::List>(cells[1], "itemList"));
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(Child(attachments[0], "num")->text(), "x10");
  EXPECT_EQ(Child(attachments[1], "num")->text(), "x500");

  // This event carries the bare mail, whereas the list event wraps its mails in an "emails" field.
  Change(GameEvent::emailAddChange, Mail("m4", 50, false, false));
  EXPECT_EQ(Cells(view->list).size(), 4u) << "a new mail reloads the list";
}

// A counter turns red when it equals its limit, not only beyond it: 4 of 5 sent is green and 5 of
// 5 is red, 19 of 20 received is green and 20 of 20 is red.
TEST_F(MailScreens, TheCountersTurnRedAtTheDailyLimits) {
  Counters(4, 20);
  EmailView* view = Open();
  EXPECT_EQ(view->sendNumText->text(), StringExtension::Green("4") + "/5");
  EXPECT_EQ(view->rcNumText->text(), StringExtension::Red("20") + "/20");
  UIManager::PopView("Main", true);
  // The counters change while the screen is closed, so reopening has to pick up the new values.
  // The pointer from the first Open() is still the one read, which relies on the view object being
  // reused.
  Counters(5, 19);
  Open();
  EXPECT_EQ(view->sendNumText->text(), StringExtension::Red("5") + "/5");
  EXPECT_EQ(view->rcNumText->text(), StringExtension::Green("19") + "/20");
}

TEST_F(MailScreens, CollectingOrDeletingOneMailSendsItsIdAloneAndADeletionRemovesEveryListedRow) {
  // m1 is the only unfinished mail, so it is row 0 with the collect button; m2 and m3 follow with
  // delete buttons.
  Mails({Mail("m1", 100, false, false, Items({{2, 10}})), Mail("m2", 200, true, true), Mail("m3", 300, true, true)});
  EmailView* view = Open();
  std::vector<ui::Component*> cells = Cells(view->list);
  ASSERT_EQ(cells.size(), 3u);

  // The answer carries no changes, so m1 stays uncollected and its button can be tapped again for
  // the refused case below.
  transport->Queue("/email/getEmails", Changes({}));
  ASSERT_TRUE(Tap(Child<ui::Button>(cells[0], "getBtn")));
  Settle();
  EXPECT_EQ(Bodies("/email/getEmails"), (std::vector<Json>{{{"emailIds", {"m1"}}}}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"领取"}));

  // The request names m2 alone, but the answer reports m2 and m3 as deleted. Rows go by what the
  // answer lists, which leaves only m1.
  transport->Queue("/email/deleteEmails", Changes({Entry(GameEvent::emailDeleteChange, {"m2", "m3"})}));
  ASSERT_TRUE(Tap(Child<ui::Button>(cells[1], "deleteBtn")));
  Settle();
  EXPECT_EQ(Bodies("/email/deleteEmails"), (std::vector<Json>{{{"emailIds", {"m2"}}}}));
  EXPECT_EQ(Descs(view).size(), 1u);
  EXPECT_EQ(view->viewCtr->selectedIndex(), 1);

  transport->Queue("/email/getEmails", Refused());
  ASSERT_TRUE(Tap(Child<ui::Button>(Cells(view->list)[0], "getBtn")));
  Settle();
  EXPECT_EQ(sounds.size(), 1u) << "no sound for a refused collection";

  // Json::array keeps a single id a list, the form the deletion event is given above too. Removing
  // the last mail also switches the screen back to its empty page.
  EventCenter::BroadcastAs<Json>(GameEvent::emailDeleteChange, Json::array({"m1"}));
  EXPECT_TRUE(Cells(view->list).empty());
  EXPECT_EQ(view->viewCtr->selectedIndex(), 0);
}

TEST_F(MailScreens, ACollectedMailShowsItsDeleteButtonAsSoonAsTheAnswerComes) {
  Mails({Mail("m1", 100, true, false, Items({{2, 10}}), "甲"), Mail("m2", 200, true, false, Items({{1, 5}}), "乙")});
  EmailView* view = Open();
  // Finds a row by its text on every call. Cells must not be kept across the answer, because the
  // list is sorted again and a cell may then stand for another mail.
  auto row = [&](const std::string& desc) -> ui::Component* {
    for (ui::Component* cell : Cells(view->list))
      if (Child(cell, "desc")->text() == desc) return cell;
    return nullptr;
  };
  ASSERT_NE(row("甲"), nullptr);
  transport->Queue("/email/getEmails",
                   Changes({Entry(GameEvent::emailGetChange, Json::array({{{"id", "m1"}, {"isGet", true}}}))}));
  ASSERT_TRUE(Tap(Child<ui::Button>(row("甲"), "getBtn")));
  Settle();
  ASSERT_NE(row("甲"), nullptr);
  EXPECT_FALSE(Child<ui::Button>(row("甲"), "getBtn")->visible());
  EXPECT_TRUE(Child<ui::Button>(row("甲"), "deleteBtn")->visible());
  EXPECT_TRUE(Child<ui::Button>(row("乙"), "getBtn")->visible()) << "the other mail still waits";
  // m1 is the older mail, 100 against 200, so time alone would keep it first. It moves down
  // because it is now both read and collected.
  EXPECT_EQ(Descs(view), (std::vector<std::string>{"乙", "甲"})) << "a finished mail sorts after the others";

  // Closed, the screen no longer follows the mail events.
  UIManager::PopView("Main", true);
  Change(GameEvent::emailGetChange, Json::array({{{"id", "m2"}, {"isGet", true}}}));
  EXPECT_TRUE(Child<ui::Button>(row("乙"), "getBtn")->visible());
}

TEST_F(MailScreens, CollectingAllTipsWithoutMailsOrRewardsAndElseSendsEveryCollectableId) {
  EmailView* view = Open();
  EXPECT_EQ(view->viewCtr->selectedIndex(), 0);
  ASSERT_TRUE(Tap(view->allGetBtn));
  // Neither mail has something to collect: m1 was already collected and m2 has no attachments,
  // although its isGet is still false.
  Mails({Mail("m1", 100, true, true, Items({{2, 10}})), Mail("m2", 200, false, false)});
  ASSERT_TRUE(Tap(view->allGetBtn));
  Settle();
  EXPECT_EQ(tips, (std::vector<std::string>{"暂无邮件！", "暂无奖励可领取！"}));
  EXPECT_TRUE(Bodies("/email/getEmails").empty());

  Mails({Mail("m9", 300, false, false, Items({{1, 5}})), Mail("m5", 400, true, false, Items({{2, 1}}))});
  transport->Queue("/email/getEmails", Changes({}));
  ASSERT_TRUE(Tap(view->allGetBtn));
  Settle();
  // One request carries both ids. m5 comes before m9 although m9 was given first and has the
  // earlier time.
  EXPECT_EQ(Bodies("/email/getEmails"), (std::vector<Json>{{{"emailIds", {"m5", "m9"}}}}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"领取"}));
}

TEST_F(MailScreens, TheSendButtonOpensTheSendScreenOnlyBelowTheLimitAndWithAGem) {
  EmailView* view = Open();
  // No gem is owned yet either, so the tip about the limit shows that the limit is checked before
  // the gems.
  Counters(5, 0);
  ASSERT_TRUE(Tap(view->sendBtn));
  Counters(4, 0);
  ASSERT_TRUE(Tap(view->sendBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{"今日发送邮件已达上限", "背包里没有宝石"}));
  EXPECT_EQ(UIManager::GetTopView("Main"), view);

  Change(GameEvent::itemsChange, Items({{1102, 1}}));
  ASSERT_TRUE(Tap(view->sendBtn));
  EXPECT_EQ(UIManager::GetTopView("Main"), UIManager::GetViewObject("EmailSend"));
}

class MailSend : public MailScreens {
 protected:
  // The base fixture must be set up first, since the events need its models. The owned gems are
  // two levels of kind 1 and one of kind 2; kind 3 has none, which gives the tests an empty level
  // box.
  void SetUp() override {
    MailScreens::SetUp();
    Change(GameEvent::itemsChange, Items({{1101, 3}, {1103, 1}, {1201, 2}}));
    Counters(2, 0);
    view = EmailSendView::ShowView();
    ASSERT_NE(view, nullptr);
  }
  EmailSendView* view = nullptr;
};

TEST_F(MailSend, TheLevelBoxOffersTheOwnedGemsOfTheChosenKind) {
  EXPECT_EQ(view->sendNumText->text(), StringExtension::Green("2") + "/5");
  EXPECT_EQ(view->gemBox->title(), "选择宝石");
  EXPECT_EQ(view->gemBox->items().size(), 7u);
  EXPECT_EQ(view->gemBox->values(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(view->levelBox->title(), StringExtension::Gray("选择等级"));
  EXPECT_FALSE(view->levelBox->touchable());

  // Index 0 is kind "1". The level box then holds the ids 1101 and 1103, whose third and last
  // digits carry the level: 1103 is listed as level 3. Level 2 is left out because 1102 is not
  // owned.
  ASSERT_TRUE(Choose(view->gemBox, 0));
  EXPECT_TRUE(view->touchGemBox);
  EXPECT_TRUE(view->levelBox->touchable());
  EXPECT_EQ(view->levelBox->title(), "选择等级");
  EXPECT_EQ(view->levelBox->items(), (std::vector<std::string>{"1级宝石", "3级宝石"}));
  EXPECT_EQ(view->levelBox->values(), (std::vector<std::string>{"1101", "1103"}));

  ASSERT_TRUE(Choose(view->gemBox, 2));
  EXPECT_EQ(view->levelBox->title(), StringExtension::Gray("没有宝石"));
  EXPECT_FALSE(view->levelBox->touchable());

  // The event holds only sendNum, so a counter change need not bring both numbers.
  Change(GameEvent::emailDataChange, {{"sendNum", 5}});
  EXPECT_EQ(view->sendNumText->text(), StringExtension::Red("5") + "/5");
}

// The first four taps fail one check each, in order: no id, the player's own id, no kind, and a
// kind without a level. The last two give the same tip.
TEST_F(MailSend, SendingChecksIdAndChoiceThenSendsOneGemOfTheChosenLevel) {
  ASSERT_TRUE(Tap(view->sendBtn));
  view->idInput->Type(kPlayer);
  ASSERT_TRUE(Tap(view->sendBtn));
  view->idInput->Type("2002");
  ASSERT_TRUE(Tap(view->sendBtn));
  ASSERT_TRUE(Choose(view->gemBox, 0));
  ASSERT_TRUE(Tap(view->sendBtn));
  Settle();
  EXPECT_EQ(tips, (std::vector<std::string>{"请输入玩家ID", "不能给自己发邮件", "请选择宝石", "请选择宝石"}));
  EXPECT_TRUE(Bodies("/email/sendEmail").empty());

  ASSERT_TRUE(Choose(view->levelBox, 1));
  transport->Queue("/email/sendEmail", Refused("对方邮箱已满"));
  ASSERT_TRUE(Tap(view->sendBtn));
  Settle();
  EXPECT_EQ(Bodies("/email/sendEmail"),
            (std::vector<Json>{{{"playerId", "2002"}, {"items", {{{"sysId", 1103}, {"num", 1}}}}}}));
  EXPECT_EQ(view->idInput->text(), "2002") << "a failed send keeps the id and the choice";
  EXPECT_EQ(view->levelBox->value(), "1103");

  // Cleared so that the comparison below sees the tips of the successful send alone.
  tips.clear();
  transport->Queue("/email/sendEmail", Changes({}));
  ASSERT_TRUE(Tap(view->sendBtn));
  Settle();
  EXPECT_EQ(tips, (std::vector<std::string>{"发送成功"}));
  EXPECT_FALSE(view->touchLevelBox);
  EXPECT_EQ(view->levelBox->title(), "选择等级");
  ASSERT_TRUE(Tap(view->sendBtn));
  EXPECT_EQ(tips.back(), "请选择宝石") << "the level is chosen again for the next gem";
}

TEST_F(MailSend, OnlyShowingAndASuccessfulSendClearTheLevelChoice) {
  view->idInput->Type("2002");
  ASSERT_TRUE(Choose(view->gemBox, 0));
  ASSERT_TRUE(Choose(view->levelBox, 1));
  // Index 1 was chosen among two gems, but the new kind has only one, so the value lands on 1201.
  // The title returns to the prompt although the choice still counts, so the title does not tell
  // whether a send will go through.
  ASSERT_TRUE(Choose(view->gemBox, 1));  // now freezing gems: 1201 only
  EXPECT_TRUE(view->touchLevelBox) << "a new kind keeps the level choice";
  EXPECT_EQ(view->levelBox->title(), "选择等级");
  EXPECT_EQ(view->levelBox->value(), "1201") << "its place among the new kind's gems";

  transport->Queue("/email/sendEmail", Refused("对方邮箱已满"));
  ASSERT_TRUE(Tap(view->sendBtn));
  Settle();
  EXPECT_EQ(Bodies("/email/sendEmail"),
            (std::vector<Json>{{{"playerId", "2002"}, {"items", {{{"sysId", 1201}, {"num", 1}}}}}}));
  EXPECT_TRUE(view->touchLevelBox) << "a failed send keeps it";

  tips.clear();
  ASSERT_TRUE(Choose(view->gemBox, 2));  // no gems of this kind: the box has nothing chosen
  ASSERT_TRUE(Tap(view->sendBtn));
  Settle();
  EXPECT_EQ(tips, (std::vector<std::string>{"请选择宝石"}));
  EXPECT_EQ(Bodies("/email/sendEmail").size(), 1u) << "nothing more to send";

  // Showing the screen again starts without a choice.
  UIManager::PopView("Main", true);
  view = EmailSendView::ShowView();
  EXPECT_FALSE(view->touchGemBox);
  EXPECT_FALSE(view->touchLevelBox);
  EXPECT_EQ(view->levelBox->value(), "");
}
