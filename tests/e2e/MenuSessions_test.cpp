// Whole sessions from the menu and the idle page: mail, ranks, the activity page with the
// weekly sign-in, and renaming, each through the shipped buttons, checked against what the
// screens show and what the server stored.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "net/BaseController.h"
#include "platform/engine/clock.h"
#include "platform/ui/ui.h"
#include "screens/RankView.h"
#include "screens/WeekSignInView.h"
#include "tests/e2e/session_fixture.h"
#include "view/ComName.h"
#include "view/UIManager.h"

namespace e2e {
namespace {

constexpr int kGold = 1;
constexpr int kDiamond = 2;

// Whether some shown object's text holds `fragment` (tips carry colour markup around theirs).
bool ShowsText(const ui::Object& o, const std::string& fragment) {
  if (!o.internalVisible()) return false;
  if (o.text().find(fragment) != std::string::npos) return true;
  if (const auto* c = dynamic_cast<const ui::Component*>(&o))
    for (const auto& child : c->children())
      if (ShowsText(*child, fragment)) return true;
  return false;
}
bool ShowsText(const std::string& fragment) { return ShowsText(ui::Root::inst(), fragment); }

// The text of a named child of a list cell, or "(none)".
std::string CellText(const ui::Object::Ptr& cell, const char* child) {
  auto* c = dynamic_cast<ui::Component*>(cell.get());
  auto found = c != nullptr ? c->GetChild(child) : nullptr;
  return found ? found->text() : "(none)";
}

class MenuSessionTest : public SessionTest {
 protected:
  // Changes the server's file as a finished game would have: `sql` with the player id as ?1.
  void Seed(const std::string& sql, const std::string& playerId) {
    sqlite3* db = nullptr;
    const std::string file = TempDir() + "/server/server.db";
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_bind_text(statement, 1, playerId.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  // The player's only stored mail, or null.
  Json StoredMail(const std::string& playerId) {
    const std::string text = Stored("SELECT mail FROM mails WHERE player_id = '" + playerId + "'");
    return text.empty() ? Json() : Json::parse(text);
  }
};

TEST_F(MenuSessionTest, AMailIsReadItsAttachmentCollectedAndTheMailDeleted) {
  Run(ChannelID::Kwintu);
  ASSERT_TRUE(Play(kLogin));
  const Json before = Player();
  const std::string player = before["role"]["playerId"];
  // A new player's welcome gift waits in the mailbox.
  const Json mail = StoredMail(player);
  ASSERT_TRUE(mail.is_object()) << "no welcome mail";
  ASSERT_FALSE(mail["isGet"].get<bool>());
  ASSERT_FALSE(mail["items"].empty());

  ASSERT_TRUE(Play("click Menu/emailBtn\n"
                   "expect Email/EmailItem/desc " + mail["content"].get<std::string>() + "\n"
                   "wait Email/EmailItem/getBtn\n"));
  // The row shows the attachments' counts.
  const std::string cell = Shows("Email/EmailItem/itemList/组件-资源/num");
  bool attached = false;
  for (const Json& item : mail["items"]) attached = attached || cell == "x" + std::to_string(item["num"].get<int>());
  EXPECT_TRUE(attached) << cell;

  ASSERT_TRUE(Play("click Email/EmailItem/getBtn\n"
                   "wait Email/EmailItem/deleteBtn\n"));
  const Json collected = StoredMail(player);
  EXPECT_TRUE(collected["isGet"].get<bool>());
  EXPECT_TRUE(collected["isRead"].get<bool>());
  const Json got = Player();
  for (const Json& item : mail["items"]) {
    const int sysId = item["sysId"];
    EXPECT_EQ(Item(got, sysId) - Item(before, sysId), item["num"].get<int>()) << "resource " << sysId;
  }
  EXPECT_EQ(Shows("Email/EmailItem/getBtn"), "(none)") << "collected once";

  // The day's first balloon floats in over the row's button: the player takes it first.
  ASSERT_TRUE(Play("click Main/ballBtn\n"
                   "click Ball/getBtn\n"
                   "frames 10\n"));
  const Json after = Player();
  EXPECT_EQ(Shows("Main/goldBtn"), std::to_string(Item(after, kGold)));
  EXPECT_EQ(Shows("Main/diaBtn"), std::to_string(Item(after, kDiamond)));

  // Nothing more to collect: the screen says so and sends nothing.
  ASSERT_TRUE(Play("click Email/allGetBtn\n"
                   "frames 5\n"));
  EXPECT_TRUE(ShowsText("暂无奖励可领取！"));
  EXPECT_EQ(Player()["items"], after["items"]);

  // The collected mail is deleted, on the server and from the list; back to the idle page.
  ASSERT_TRUE(Play("click Email/EmailItem/deleteBtn\n"
                   "frames 30\n"));
  EXPECT_EQ(Count("mails"), 0);
  EXPECT_EQ(Shows("Email/EmailItem/desc"), "(none)");
  ASSERT_TRUE(Play("click Email/backBtn\n"
                   "wait Fight/nameEditerBtn\n"));
}

TEST_F(MenuSessionTest, TheRankScreenListsTheStoredPlayersBestFirst) {
  // Two players on two devices.
  Run(ChannelID::Kwintu, "first");
  ASSERT_TRUE(Play(kLogin));
  const std::string first = Player()["role"]["playerId"];
  Run(ChannelID::Kwintu, "second");
  ASSERT_TRUE(Play(kLogin));
  const std::string second = Player()["role"]["playerId"];
  ASSERT_NE(first, second);
  ASSERT_EQ(Count("players"), 2);
  // The stages they reached, as won battles store them (in the state and its rank columns), and
  // the first player's name, stored while neither plays; then the second player comes back.
  Run(ChannelID::Kwintu, "second");
  Seed("UPDATE players SET state = json_set(state, '$.role.number', 12, '$.role.playerName', '先锋'),"
        " r_number = 12, name = '先锋' WHERE player_id = ?1",
        first);
  Seed("UPDATE players SET state = json_set(state, '$.role.number', 5), r_number = 5 WHERE player_id = ?1", second);
  ASSERT_TRUE(Play(kLogin));
  EXPECT_EQ(Player()["role"]["playerId"], second) << "the saved account";

  ASSERT_TRUE(Play("click Menu/rankBtn\n"
                   "wait Rank/RankItem\n"
                   "frames 10\n"));
  auto* rank = UIManager::GetViewClass<RankView>(ComName::Rank);
  ASSERT_NE(rank, nullptr);
  ASSERT_NE(rank->list, nullptr);
  ASSERT_EQ(rank->list->numItems(), 2);
  const auto& rows = rank->list->children();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(CellText(rows[0], "rankText"), "1");
  EXPECT_EQ(CellText(rows[0], "idText"), first);
  EXPECT_EQ(CellText(rows[0], "nickNameText"), "先锋");
  EXPECT_EQ(CellText(rows[0], "scoreText"), "12");
  EXPECT_EQ(CellText(rows[1], "rankText"), "2");
  EXPECT_EQ(CellText(rows[1], "idText"), second);
  EXPECT_EQ(CellText(rows[1], "scoreText"), "5");
  EXPECT_EQ(Shows("Rank/titleCom/rank"), "2") << "the player's own place";
  EXPECT_TRUE(rank->rank1Btn->selected());

  // The ten-draw list: nobody has drawn ten at once yet.
  ASSERT_TRUE(Play("click Rank/rank3Btn\n"
                   "frames 20\n"));
  EXPECT_EQ(rank->list->numItems(), 0);
  EXPECT_TRUE(rank->rank3Btn->selected());
  EXPECT_FALSE(rank->rank1Btn->selected()) << "one tab selected";
  ASSERT_TRUE(Play("click Rank/backBtn\n"
                   "wait Fight/nameEditerBtn\n"));
}

TEST_F(MenuSessionTest, TheDailyRewardAndTheWeeklySignInPayOnceADay) {
  Run(ChannelID::Kwintu);
  // Today's reward is the device's weekday's: the device and the server share the real clock.
  engine::Clock::UseSystem();
  ASSERT_TRUE(Play(kLogin));
  const Json entered = Player();

  // The day's VIP reward from the activity page, once.
  ASSERT_TRUE(Play("click Menu/actiBtn\n"
                   "click Activity/dailyBtn\n"
                   "frames 30\n"));
  const Json daily = Player();
  EXPECT_GT(daily["role"]["lastDailyTime"].get<int64_t>(), entered["role"]["lastDailyTime"].get<int64_t>());
  ASSERT_TRUE(Play("click Activity/dailyBtn\n"
                   "frames 5\n"));
  EXPECT_TRUE(ShowsText("今日VIP奖励已领取"));
  EXPECT_EQ(Player()["items"], daily["items"]) << "the second press sends nothing";
  EXPECT_EQ(Player()["role"]["lastDailyTime"], daily["role"]["lastDailyTime"]);

  // The weekly sign-in: today's reward shown, taken, and the page turns to taken.
  ASSERT_TRUE(Play("click Activity/signInBtn\n"
                   "wait WeekSignIn/getBtn\n"));
  auto* signIn = UIManager::GetViewClass<WeekSignInView>(ComName::WeekSignIn);
  ASSERT_NE(signIn, nullptr);
  EXPECT_EQ(signIn->viewCtr->selectedIndex(), 0);
  const std::string shown = Shows("WeekSignIn/resultCom/num");
  ASSERT_EQ(shown.rfind("x", 0), 0u) << shown;
  const int reward = std::stoi(shown.substr(1));
  ASSERT_TRUE(Play("click WeekSignIn/getBtn\n"
                   "frames 30\n"));
  const Json signedIn = Player();
  EXPECT_GT(signedIn["role"]["lastWeekTime"].get<int64_t>(), daily["role"]["lastWeekTime"].get<int64_t>());
  bool paid = false;
  for (auto& [key, count] : signedIn["items"].items())
    paid = paid || count.get<int>() - Item(daily, std::stoi(key)) == reward;
  EXPECT_TRUE(paid) << "the reward shown arrived: " << signedIn["items"].dump() << " after " << daily["items"].dump();
  EXPECT_EQ(signIn->viewCtr->selectedIndex(), 1);

  // A second sign-in the same day is not offered; asked for anyway, the server refuses it and
  // pays nothing.
  EXPECT_FALSE(signIn->getBtn->visible());
  EXPECT_FALSE(signIn->get2Btn->visible());
  const Json again = Json::parse(
      server->HandleGame("/Role/getWeek", R"({"ad":false})", "Bearer " + BaseController::GetAccessToken()).body,
      nullptr, false);
  EXPECT_EQ(again.value("message", ""), "今日已签到") << again.dump();
  EXPECT_EQ(Player()["items"], signedIn["items"]);
  EXPECT_EQ(Player()["role"]["lastWeekTime"], signedIn["role"]["lastWeekTime"]);
  ASSERT_TRUE(Play("click WeekSignIn/backBtn\n"
                   "wait Activity/signInBtn\n"));
}

TEST_F(MenuSessionTest, TheRenameDialogStoresTheNameAndRefusesOneTooLong) {
  Run(ChannelID::Kwintu);
  ASSERT_TRUE(Play(kLogin));
  const Json before = Player();
  ASSERT_TRUE(before["role"].value("playerName", std::string()).empty());

  // Seven characters but nine UTF-16 units (the two emoji count two each): refused by the
  // dialog, nothing sent.
  ASSERT_TRUE(Play("click Fight/nameEditerBtn\n"
                   "type ChangeName/nameInput 塔防指挥官\xF0\x9F\x98\x80\xF0\x9F\x98\x80\n"
                   "click ChangeName/okBtn\n"
                   "frames 5\n"));
  EXPECT_TRUE(ShowsText("名字长度在2~8个字符"));
  EXPECT_TRUE(Player()["role"].value("playerName", std::string()).empty());
  EXPECT_EQ(Shows("ChangeName/okBtn"), "确定") << "the dialog stays";

  // A name of eight units: stored (free the first time), the dialog closes, the page shows it.
  const std::string name = "塔防指挥官一\xF0\x9F\x98\x80";
  ASSERT_TRUE(Play("type ChangeName/nameInput " + name + "\n"
                   "click ChangeName/okBtn\n"
                   "wait Fight/nameEditerBtn\n"
                   "frames 10\n"));
  const Json renamed = Player();
  EXPECT_EQ(renamed["role"]["playerName"], name);
  EXPECT_EQ(Item(renamed, kDiamond), Item(before, kDiamond));
  EXPECT_NE(Shows("Fight/nameText").find(name), std::string::npos) << Shows("Fight/nameText");
  EXPECT_EQ(Shows("ChangeName/okBtn"), "(none)");
  EXPECT_TRUE(ShowsText("修改成功!"));
}

}  // namespace
}  // namespace e2e
