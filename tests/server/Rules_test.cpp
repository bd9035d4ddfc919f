// The local server's rules, driven through the client's endpoints and models over real libcurl.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

#include "battle/CheckData.h"
#include "core/EventCenter.h"
#include "core/StringExtension.h"
#include "data/EmailModel.h"
#include "data/Hero.h"
#include "data/SysNumber.h"
#include "net/EmailController.h"
#include "net/LuckController.h"
#include "net/RankController.h"
#include "server/Rules.h"
#include "server/Store.h"
#include "tests/server/server_fixture.h"

namespace {

using testsupport::ServerTest;
using Json = nlohmann::ordered_json;

// Item ids as the tables number them. A gem is stored in a hole as its item id less 1000, so item
// 1101 shows there as 101.
constexpr int kGold = 1, kDia = 2, kAdFree = 9, kSlowGem1 = 1101;

// Each test starts with a logged-in new player, whose models the client's calls keep up to date.
// Report turns that player's turrets and a stage's waves into the battle record that the fight
// endpoints check.
class RulesTest : public ServerTest {
 protected:
  // The base set-up has to come first, because Login talks to the server it prepares.
  void SetUp() override {
    ServerTest::SetUp();
    Login("ruleplayer");
  }

  // A won battle's record of the squad's turrets, as the battle field builds it: the enemies
  // by hit points (all of them fallen outside the diamond battle) and each turret's damage.
  static CheckData Report(const std::vector<const Hero*>& heroes, std::vector<int32_t> hps, int64_t damage,
                          float gameTime = 60) {
    CheckData data;
    for (const Hero* h : heroes) {
      // i1 and i2 start as equal copies of the turret's real values. A test that wants a forged
      // record changes one of them afterwards.
      data.i1.push_back(BatteryInfo::Of(*h));
      data.i2.push_back(BatteryInfo::Of(*h));
      BatteryStatis s;
      s.id = h->id;
      s.nums = 10;
      s.dams = damage;
      data.list.push_back(s);
    }
    // hps lists pairs of hit points and count, so the odd places are the counts: stage 1 gives 6 +
    // 8 + 3 = 17. The sum must be taken before the move on the next line, which leaves hps without
    // a usable value.
    for (size_t i = 1; i < hps.size(); i += 2) data.info.nums += hps[i];
    data.info.hps = std::move(hps);
    data.gameTime = gameTime;
    return data;
  }
  static constexpr int32_t kDiaStage = 10001;
  // Stage 1: waves of 6, 8 and 3 enemies of 40, 26 and 120 hit points.
  static std::vector<int32_t> StageOne() { return {40, 6, 26, 8, 120, 3}; }
  // The diamond battle's three endless enemies.
  static std::vector<int32_t> Endless() { return {-1, 3}; }
};

TEST_F(RulesTest, TurretCostsAndLevelsComeFromTheTables) {
  // The pointer is fetched before the calls and read after them, so this also relies on the model
  // updating the turret in place.
  Hero* first = role->GetHero(1);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(Await(RoleController::HeroUpLevel(1)).IsOk());
  EXPECT_EQ(first->level, 2);
  EXPECT_EQ(role->GetItemNum(kGold), 10000 - 100) << "SysLevelUp level 2 costs 100";

  const Result star = Await(RoleController::HeroUpStar(1));
  // The code says that something is lacking, and the message names what. A new player has coins
  // for the level but no fragments for the star.
  EXPECT_EQ(star.code, StatusCode::NoResource);
  EXPECT_EQ(star.message, "速射炮碎片不足");

  const Result bought = Await(RoleController::HeroBuy(1));
  ASSERT_TRUE(bought.IsOk()) << bought.message;
  EXPECT_EQ(role->GetHeroNumBySysId(1), 2);
  EXPECT_EQ(role->GetItemNum(kDia), 500 - 200) << "the second turret of a type costs price[1]";
  // The answer itself has to carry the turret change, since the client's models are filled from
  // such changes.
  ASSERT_NE(bought.GetChange(GameEvent::heroesChange), nullptr);
  EXPECT_EQ(Await(RoleController::HeroBuy(2)).code, StatusCode::HeroLock) << "stage 5 not yet passed";
  EXPECT_EQ(Await(RoleController::HeroUpLevel(99)).code, StatusCode::HeroNotExist);
}

// Follows three gems from the welcome mail into a turret, back to the bag and through compounding,
// so the steps depend on their order and on the counts the earlier ones leave.
TEST_F(RulesTest, MailGemsAndHoles) {
  EmailModel* mail = GameModel::Get<EmailModel>();
  ASSERT_TRUE(Await(EmailController::GetList()).IsOk());
  ASSERT_EQ(mail->emailDict.size(), 1u) << "the welcome mail";
  const std::vector<std::string> ids = mail->AllCanGetEmailIds();
  ASSERT_EQ(ids.size(), 1u);
  ASSERT_TRUE(Await(EmailController::GetEmails(ids)).IsOk());
  EXPECT_EQ(role->GetItemNum(kSlowGem1), 3);
  // The 500 diamonds of a new player and 100 from the mail.
  EXPECT_EQ(role->GetItemNum(kDia), 600);
  EXPECT_TRUE(mail->emailDict.begin()->second.IsFinished());
  EXPECT_FALSE(Await(EmailController::GetEmails(ids)).IsOk()) << "collected once";

  // Inlay into the open hole, unload, open a locked hole, compound.
  ASSERT_TRUE(Await(RoleController::GemInset(1, 0, kSlowGem1)).IsOk());
  // In this list -1 is a locked hole, 0 an open and empty one, and another number the gem inside.
  // Holes are counted from 0.
  EXPECT_EQ(role->GetHero(1)->gems, (std::vector<int32_t>{101, -1, -1}));
  EXPECT_EQ(Await(RoleController::GemInset(1, 1, kSlowGem1)).code, StatusCode::BadRequest) << "locked hole";
  ASSERT_TRUE(Await(RoleController::HeroOpenHole(1, 1)).IsOk());
  EXPECT_EQ(role->GetItemNum(kDia), 600 - 200);
  // The hole is open by now and two gems are left in the bag, so the refusal comes from the gem of
  // the same kind in hole 0.
  EXPECT_EQ(Await(RoleController::GemInset(1, 1, kSlowGem1)).code, StatusCode::BadRequest) << "one gem per kind";
  ASSERT_TRUE(Await(RoleController::GemUnload(1, 0)).IsOk());
  // Unloading empties the hole but does not lock it again, and the gem goes back to the bag, which
  // makes three.
  EXPECT_EQ(role->GetHero(1)->gems, (std::vector<int32_t>{0, 0, -1}));
  EXPECT_EQ(role->GetItemNum(kSlowGem1), 3);
  Json compound;
  // The result of a compound comes as an event, so the listener has to be in place before the
  // call.
  EventCenter::AddListener(GameEvent::gemComResultChange, EventCenter::Callback<Json>([&](const Json& d) { compound = d; }));
  ASSERT_TRUE(Await(RoleController::CompoundGem(101, false)).IsOk());
  ASSERT_EQ(compound["comNum"], 1);
  // One compound from three gems leaves one of 1101 and makes one of 1102: 1 + 2 × 1 = 3.
  EXPECT_EQ(role->GetItemNum(kSlowGem1) + 2 * role->GetItemNum(kSlowGem1 + 1), 3) << "two make one, or one is lost";

  // The holes now stand at {0, 0, -1}: hole 2 was never opened, and hole 1 is open with nothing in
  // it.
  EXPECT_EQ(Await(RoleController::CompoundGemByHero(1, 2)).code, StatusCode::BadRequest) << "a locked hole";
  EXPECT_EQ(Await(RoleController::GemUnload(1, 1)).code, StatusCode::BadRequest) << "an empty hole";

  ASSERT_TRUE(Await(EmailController::DeleteEmails(ids)).IsOk());
  // The client's list is empty without being fetched again.
  EXPECT_TRUE(mail->emailDict.empty());
}

// One good record is made first, and the refusals then differ from it in one respect each. The
// stage is won only after them, which shows that no refused report moved the player on.
TEST_F(RulesTest, BattleRewardsFollowACheckedReport) {
  const Hero* hero = role->GetHero(1);
  ASSERT_NE(hero, nullptr);
  // Stage 1's rewards: 600 gold and 10 diamonds.
  const auto good = Report({hero}, StageOne(), 900).Encrypt();
  ASSERT_TRUE(good.has_value());

  // The report is the good one and fits stage 1; the player has not won that stage yet, so stage 2
  // is closed to them.
  EXPECT_EQ(Await(RoleController::FightNumber(2, *good)).code, StatusCode::FuBenNoExist) << "stage 2 is not open";
  EXPECT_EQ(Await(RoleController::FightNumber(1, "not a report")).code, StatusCode::BadRequest);
  // Texts of Base64 letters that hold no ciphertext, padding only among them.
  for (const char* text : {"====", "========", "A===", "AAAA========", "AAAAAAAAAAAAAAAAAAAAAAAA===================="}) {
    const Result bad = Await(RoleController::FightNumber(1, text));
    EXPECT_EQ(bad.code, StatusCode::BadRequest) << text;
    EXPECT_EQ(bad.message, "战报校验失败: 无法解密") << text;
  }
  // The same contents as the good report under a different key, so the refusal has no other cause.
  const auto forged = StringExtension::AesEncrypt(Report({hero}, StageOne(), 900).ToJson().dump(),
                                                  "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(Await(RoleController::FightNumber(1, *forged)).code, StatusCode::BadRequest) << "another key";
  CheckData strong = Report({hero}, StageOne(), 900);
  // Ten times the damage of the turret the server has stored for this player.
  strong.i1[0].dam *= 10;
  EXPECT_EQ(Await(RoleController::FightNumber(1, *strong.Encrypt())).code, StatusCode::BadRequest)
      << "a turret stronger than the player's";
  EXPECT_EQ(Await(RoleController::FightNumber(1, *Report({hero}, {40, 5}, 900).Encrypt())).code,
            StatusCode::BadRequest)
      << "the waves did not all come";
  EXPECT_EQ(role->main().number, 0);

  const Result won = Await(RoleController::FightNumber(1, *good));
  ASSERT_TRUE(won.IsOk()) << won.message;
  EXPECT_EQ(role->main().number, 1);
  // The starting 10000 and 500 plus the stage's 600 and 10, paid once despite the refused tries.
  EXPECT_EQ(role->GetItemNum(kGold), 10600);
  EXPECT_EQ(role->GetItemNum(kDia), 510);
  EXPECT_EQ(won.items.size(), 2u) << "the item differences the settlement shows";

  // The diamond battle records its damage: no more than the turret can deal in the battle's
  // 90 seconds (a level-1 rapid-fire turret: 12 a shot, two shots a second).
  const Result huge = Await(RoleController::FightDia(kDiaStage, *Report({hero}, Endless(), 2147483647, 90).Encrypt()));
  EXPECT_EQ(huge.code, StatusCode::BadRequest);
  EXPECT_EQ(huge.message, "战报校验失败: 炮台伤害超出上限");
  // By the figures above, the turret can deal 12 × 2 × 90 = 2160 in the battle, so 2000 is a
  // possible record.
  const auto dia = Report({hero}, Endless(), 2000, 90).Encrypt();
  ASSERT_TRUE(Await(RoleController::FightDia(kDiaStage, *dia)).IsOk());
  EXPECT_EQ(role->main().diaDamage, 2000);
  EXPECT_EQ(role->main().diaNum, 2);
  // One report per battle: the same record again within the time its battle takes (30 s at the
  // top speed) is refused and costs no attempt; after that it may be another battle's.
  const Result again = Await(RoleController::FightDia(kDiaStage, *dia));
  EXPECT_EQ(again.code, StatusCode::BadRequest);
  EXPECT_EQ(again.message, "战报校验失败: 战报已提交");
  EXPECT_EQ(role->main().diaNum, 2);
  // The 90 seconds of the battle at three times the speed take these 30 seconds.
  server->AdvanceClock(30 * 1000);
  ASSERT_TRUE(Await(RoleController::FightDia(kDiaStage, *dia)).IsOk());
  // The accepted repeat took an attempt as a battle of its own, so the count goes from 2 to 1.
  EXPECT_EQ(role->main().diaNum, 1);
  // Its reward ends the day's challenge.
  ASSERT_TRUE(Await(RoleController::GetFightDia()).IsOk());
  EXPECT_EQ(role->GetItemNum(kDia), 510 + 100);
  EXPECT_EQ(role->main().diaDamage, 0);
  // An attempt is still left, and a damage of 1 is neither too high nor a repeat, so it is the
  // collected reward that closes the battle.
  EXPECT_FALSE(Await(RoleController::FightDia(kDiaStage, *Report({hero}, Endless(), 1, 90).Encrypt())).IsOk());
}

// A mailbox of a few weeks of gifts (twenty a day may come) is collected and cleared at once,
// as the mail screen's buttons ask for every mail.
TEST_F(RulesTest, AFullMailboxIsCollectedAndClearedAtOnce) {
  constexpr int kMails = 300;
  {
    // Lives in a block of its own, so this second handle on the file is closed before the client
    // asks the server for its mail.
    server::Store store;  // the server's own file, beside the running server
    std::string error;
    ASSERT_TRUE(store.Open(TempDir() + "/server/server.db", &error)) << error;
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();  // the server's clock
    // One transaction holds the 300 inserts, and it is committed before the server has to list
    // them.
    store.Begin();
    for (int i = 0; i < kMails; ++i)
      store.AddMail(role->main().playerId, server::NewMail(now, "礼物", "宝石", Json::parse(R"([{"sysId":1101,"num":1}])")));
    store.Commit();
  }
  EmailModel* mail = GameModel::Get<EmailModel>();
  ASSERT_TRUE(Await(EmailController::GetList()).IsOk());
  ASSERT_EQ(mail->emailDict.size(), static_cast<size_t>(kMails) + 1) << "and the welcome mail";
  // A single call carries the ids of 301 mails, which is the point of the test.
  const Result got = Await(EmailController::GetEmails(mail->AllCanGetEmailIds()));
  ASSERT_TRUE(got.IsOk()) << got.message;
  // One gem from each of the 300 mails and three from the welcome mail, 303 in all.
  EXPECT_EQ(role->GetItemNum(kSlowGem1), kMails + 3);
  EXPECT_TRUE(mail->AllCanGetEmailIds().empty());
  // The ids are asked for again after collecting, since the model offers mails for deletion by
  // their present state.
  const Result deleted = Await(EmailController::DeleteEmails(mail->AllCanDeleteEmailIds()));
  ASSERT_TRUE(deleted.IsOk()) << deleted.message;
  EXPECT_TRUE(mail->emailDict.empty());
}

// A gift counts against the mailbox counters of the day it is sent, on both sides, whether or
// not the sender or the receiver has had the day's reset yet.
TEST_F(RulesTest, AGiftCountsAgainstTheMailLimitsOfTheDayItIsSent) {
  // Kept as a text, because role belongs to the sender after the next login.
  const std::string receiver = role->main().playerId;
  const std::string db = TempDir() + "/server/server.db";
  // A mailbox counter of a player, read or (with `to`) written in the server's own file.
  const auto counter = [&](const std::string& player, const char* key, std::optional<int> to = std::nullopt) {
    // Opened anew for each call, so a read sees what the server has stored by then. With a value
    // to write, the lambda returns that new value; an unknown player or a missing counter gives
    // -1.
    server::Store store;
    std::string error;
    EXPECT_TRUE(store.Open(db, &error)) << error;
    store.Begin();
    auto state = store.LoadPlayer(player);
    if (!state) return -1;
    if (to) {
      (*state)["emails"][key] = *to;
      store.SavePlayer(player, *state);
    }
    store.Commit();
    return (*state)["emails"].value(key, -1);
  };
  // Writes the counter alone and no mails, so the refusal below comes from the count and not from
  // what lies in the mailbox.
  counter(receiver, "receiveNum", 20);  // SysGlobal emailRcNum: full for today
  GameModel::Init();
  Login("giftsender");
  const std::string sender = role->main().playerId;
  ASSERT_TRUE(Await(EmailController::GetList()).IsOk());
  ASSERT_TRUE(Await(EmailController::GetEmails(GameModel::Get<EmailModel>()->AllCanGetEmailIds())).IsOk())
      << "the welcome mail's three gems";
  const Result full = Await(EmailController::SendEmail(receiver, {Item(kSlowGem1, 1)}));
  EXPECT_EQ(full.code, static_cast<StatusCode>(5040));
  EXPECT_EQ(full.message, "对方今日接收邮件已满");
  // Written to the file behind the client's back, after the sender's login, so that a gift on the
  // same day would find both limits used up.
  counter(sender, "sendNum", 5);  // SysGlobal emailSendNum: the sender's day is used up too

  // The next day, before either player's daily reset has run.
  server->AdvanceClock(24LL * 3600 * 1000);
  const Result sent = Await(EmailController::SendEmail(receiver, {Item(kSlowGem1, 1)}));
  ASSERT_TRUE(sent.IsOk()) << sent.message;
  // Three gems less the one sent now: the refused gift of the day before took none.
  EXPECT_EQ(role->GetItemNum(kSlowGem1), 2);
  EXPECT_EQ(GameModel::Get<EmailModel>()->main().sendNum, 1);
  // The new day starts both counts at 0, and the gift makes them 1, not 21 and 6.
  EXPECT_EQ(counter(receiver, "receiveNum"), 1);

  // The day's resets that follow keep the gift counted on both sides.
  ASSERT_TRUE(Await(RoleController::FreshWee()).IsOk());
  // A reset that cleared the counter without regard to the day it belongs to would bring this back
  // to 0.
  EXPECT_EQ(GameModel::Get<EmailModel>()->main().sendNum, 1);
  GameModel::Init();
  // The receiver's first login of the new day, so the daily reset has its turn on this side too.
  Login("ruleplayer");
  EXPECT_EQ(GameModel::Get<EmailModel>()->main().receiveNum, 1);
  EXPECT_EQ(counter(receiver, "receiveNum"), 1);
}

TEST_F(RulesTest, GemBattlesOpenTheirLineOnItsDaysAndSweepsNeedAClearedStageAndATicket) {
  // On to the next Monday or Friday (local time, as the server counts days): the day's gem
  // table opens the first line (112xx) and not the fourth (115xx).
  const std::time_t now = std::time(nullptr);
  // localtime_r counts weekdays from Sunday as 0, so Monday is 1 and Friday 5. A Wednesday (3)
  // moves on 2 days to Friday, and a Saturday (6) also 2, as 8 % 7 is 1.
  std::tm local{};
  localtime_r(&now, &local);
  int days = 0;
  while ((local.tm_wday + days) % 7 != 1 && (local.tm_wday + days) % 7 != 5) ++days;
  // On a Monday or Friday the clock stays. Otherwise the client has to ask for the daily reset
  // itself, as the player is already logged in and holds the weekday of the entry.
  if (days > 0) {
    server->AdvanceClock(days * 24LL * 3600 * 1000);
    ASSERT_TRUE(Await(RoleController::FreshWee()).IsOk());
  }
  // The role's weekday is one more than that of std::tm: Monday is 2 and Friday 6.
  ASSERT_TRUE(role->main().wee == 2 || role->main().wee == 6) << role->main().wee;

  // A stage's report: its enemies by hit points.
  const auto report = [&](int32_t stage) {
    // The waves come from the stage's own table row, so the report fits whatever the table says.
    // The row is used unchecked, so the number must be one that exists.
    const SysNumber* cfg = SysNumberController::GetByNumber(stage);
    std::vector<int32_t> hps;
    for (const SysNumberData& wave : cfg->data) hps.insert(hps.end(), {wave.hp, wave.num});
    return *Report({role->GetHero(1)}, hps, 10).Encrypt();
  };
  constexpr int32_t kStage = 11201, kClosed = 11501;
  // The report is right for the closed stage, so the day is the reason for the refusal.
  const Result closed = Await(RoleController::FightGem(kClosed, report(kClosed)));
  EXPECT_EQ(closed.code, StatusCode::FuBenNoExist) << "open on the line, but not today";
  EXPECT_EQ(closed.message, "该副本今日未开放");
  // Without a win the sweep stops here, before tickets matter; the same call after the win below
  // fails for want of a ticket.
  EXPECT_EQ(Await(RoleController::QuickFightGem(kStage)).code, static_cast<StatusCode>(5022)) << "not cleared";
  EXPECT_EQ(Await(RoleController::FightGem(kStage + 1, report(kStage + 1))).code, StatusCode::FuBenNoExist)
      << "the line's next stage is not open";
  // The opposite of the case above: the stage is open, but the report belongs to another one.
  EXPECT_EQ(Await(RoleController::FightGem(kStage, report(kStage + 1))).code, StatusCode::BadRequest)
      << "the next stage's record";
  ASSERT_TRUE(Await(RoleController::FightGem(kStage, report(kStage))).IsOk());
  // The line's entry now names the next stage to play, 11202.
  EXPECT_EQ(role->main().gemBen[1], kStage + 1);
  EXPECT_EQ(role->main().gemBenNum, 4);
  const Result sweep = Await(RoleController::QuickFightGem(kStage));
  EXPECT_EQ(sweep.code, StatusCode::NoResource);
  EXPECT_EQ(sweep.message, "扫荡券不足");
  EXPECT_EQ(role->main().gemBenNum, 4) << "a refused sweep costs no attempt";
}

TEST_F(RulesTest, DrawsFromThePoolsAndTheLuckRanking) {
  const Result free = Await(RoleController::LuckyDraw(1, true));
  ASSERT_TRUE(free.IsOk()) << free.message;
  // Checked before the pointer is used on the next line; the draw's results come with the answer
  // as an event's data.
  ASSERT_NE(free.GetData(GameEvent::luckyDrawResult), nullptr);
  EXPECT_EQ(free.GetData(GameEvent::luckyDrawResult)->size(), 1u);
  EXPECT_EQ(role->GetDrawNum(1), 1);
  // The same draw straight away meets the cooldown of the free one.
  EXPECT_EQ(Await(RoleController::LuckyDraw(1, true)).code, static_cast<StatusCode>(5011)) << "cooling down";

  const Result ten = Await(RoleController::LuckyDraw(6, true));  // 900 diamonds: too few
  // A new player holds 500 diamonds and 10000 gold, so neither ten-draw can be paid.
  EXPECT_EQ(ten.code, StatusCode::NoResource);
  EXPECT_EQ(ten.message, "钻石不足");
  const Result gold10 = Await(RoleController::LuckyDraw(3, true));  // 45000 gold: too few
  EXPECT_EQ(gold10.code, StatusCode::NoResource);

  const Result paid = Await(RoleController::LuckyDraw(5, true));
  ASSERT_TRUE(paid.IsOk()) << paid.message;
  // One paid draw is counted; the refused ten-draw left no trace in this counter.
  EXPECT_EQ(role->main().s_diamond, 1);
  const Json results = *paid.GetData(GameEvent::luckyDrawResult);
  ASSERT_EQ(results.size(), 1u);
  // The draw is random, so the turret is looked for only when the result is of that type.
  if (results[0]["type"] == 1) {
    EXPECT_NE(role->GetHero(results[0]["sysId"].get<int32_t>()), nullptr) << "a new turret";
  }

  Json list;
  EventCenter::AddListener(GameEvent::luckRankList, EventCenter::Callback<Json>([&](const Json& d) { list = d; }));
  ASSERT_TRUE(Await(LuckController::GetList(LuckType::Luck2)).IsOk());
  ASSERT_TRUE(list.is_array());
  // Whether this draw earns a place depends on luck, so an empty list is also right. With an
  // entry, it has to be this player's, as nobody else has played on this server.
  if (!list.empty()) {
    EXPECT_EQ(list[0]["i"], role->main().playerId);
    EXPECT_TRUE(list[0]["rs"].is_array());
  }
}

// Two players, one with stage 1 won and one without, show who gets into the list and what a player
// outside it is told.
TEST_F(RulesTest, RanksComeFromTheStoredPlayers) {
  const auto report = Report({role->GetHero(1)}, StageOne(), 900).Encrypt();
  ASSERT_TRUE(Await(RoleController::FightNumber(1, *report)).IsOk());
  const std::string first = role->main().playerId;
  GameModel::Init();
  Login("otherplayer");  // stage 0: not ranked
  // A Json starts as null, which is also the expected answer for an unranked player. The text
  // makes sure that is_null passes only if the event really came.
  Json list, mine = "unset";
  EventCenter::AddListener(GameEvent::rankChange, EventCenter::Callback<Json>([&](const Json& d) { list = d; }));
  EventCenter::AddListener(GameEvent::myRankChange, EventCenter::Callback<Json>([&](const Json& d) { mine = d; }));
  ASSERT_TRUE(Await(RankController::GetList(RankType::Number)).IsOk());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["i"], first);
  EXPECT_EQ(list[0]["k"], 1);
  EXPECT_EQ(list[0]["v"], 1);
  EXPECT_FALSE(list[0].contains("n")) << "no name yet: the client shows PID and the id";
  EXPECT_TRUE(mine.is_null());
  // The number lies outside the ranks that exist; the cast gets it through the client so that the
  // server has to refuse it.
  EXPECT_EQ(Await(RankController::GetList(static_cast<RankType>(9))).code, StatusCode::BadRequest);
}

// The claims share one player and build on each other, so the counts that earlier steps can change
// are read again before they are compared.
TEST_F(RulesTest, DailyClaimsVouchersAndGiftCodes) {
  // Sign-in once a day; the doubled claim needs a voucher, which an advert earns.
  const Result doubled = Await(RoleController::GetWeek(true));
  EXPECT_EQ(doubled.code, StatusCode::NoResource) << "no voucher: the compensation screen's code";
  ASSERT_TRUE(Await(RoleController::GetAdFree()).IsOk());
  EXPECT_EQ(role->GetItemNum(kAdFree), 1);
  // The second call is accepted but adds nothing while the first voucher is unused.
  ASSERT_TRUE(Await(RoleController::GetAdFree()).IsOk());
  EXPECT_EQ(role->GetItemNum(kAdFree), 1) << "one voucher per advert";
  const Result week = Await(RoleController::GetWeek(true));
  ASSERT_TRUE(week.IsOk());
  EXPECT_FALSE(role->HasWeekReward());
  ASSERT_FALSE(week.items.empty());
  // The day's reward may itself be a voucher, which would leave the count above 0, so the spending
  // is checked on the other days alone.
  if (week.items[0].sysId != kAdFree) {
    EXPECT_EQ(role->GetItemNum(kAdFree), 0) << "the voucher was spent";
  }
  // The doubled claim used up the day, and the plain one is refused as well.
  EXPECT_EQ(Await(RoleController::GetWeek(false)).code, StatusCode::TaskDone);

  ASSERT_TRUE(Await(RoleController::GetDailyReward()).IsOk());
  EXPECT_EQ(Await(RoleController::GetDailyReward()).code, StatusCode::VipGeted);

  const int32_t vouchers = role->GetItemNum(kAdFree);
  ASSERT_TRUE(Await(RoleController::MakeUp()).IsOk());
  EXPECT_EQ(role->GetItemNum(kAdFree), vouchers + 1);
  EXPECT_EQ(role->main().makeUpNum, 2);

  const int32_t gold = role->GetItemNum(kGold);
  ASSERT_TRUE(Await(RoleController::GetCode("TVNEW2026")).IsOk());
  EXPECT_EQ(role->GetItemNum(kGold), gold + 10000);
  // A code used before and a code that does not exist get different answers.
  EXPECT_EQ(Await(RoleController::GetCode("TVNEW2026")).code, StatusCode::CodeGeted);
  EXPECT_EQ(Await(RoleController::GetCode("NOSUCHCODE")).code, StatusCode::CodeNotExist);

  // Renaming: free the first time, then for diamonds.
  ASSERT_TRUE(Await(RoleController::ChangeName("第一名")).IsOk());
  // Read between the two renames, so the 100 diamonds can be put down to the second one.
  const int32_t dia = role->GetItemNum(kDia);
  ASSERT_TRUE(Await(RoleController::ChangeName("第二名")).IsOk());
  EXPECT_EQ(role->GetItemNum(kDia), dia - 100);

  // The balloon: a kind is drawn, then taken.
  ASSERT_TRUE(Await(RoleController::GetBalloon()).IsOk());
  // The kind is 0 when no balloon waits, so it has to be set before the claim and back to 0 after
  // it.
  ASSERT_NE(role->main().ballonType, 0);
  ASSERT_TRUE(Await(RoleController::GetBalloonReward(false)).IsOk());
  EXPECT_EQ(role->main().ballonType, 0);
  EXPECT_EQ(role->main().balloonNum, 9);
}

TEST_F(RulesTest, NamesAreMeasuredInUtf16UnitsAsTheRenameDialogMeasuresThem) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // The accepted range is 2 to 8 units. The emoji takes a surrogate pair, so alone it just reaches
  // the lower bound, while a count of characters would refuse it as 1 and let the third name
  // through as 8.
  const Case cases[] = {
      {"\xF0\x9F\x98\x80", true},                        // one character, two units
      {"塔防指挥官一\xF0\x9F\x98\x80", true},            // eight units
      {"塔防指挥官一二\xF0\x9F\x98\x80", false},         // eight characters, nine units
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", false},
      {"名", false},
  };
  // The first accepted name is free and the next costs diamonds; they are fetched in advance so
  // that the length alone decides.
  ASSERT_TRUE(Await(RoleController::GetCode("TVSUPREME")).IsOk()) << "diamonds for the second rename";
  for (const Case& c : cases) {
    const Result r = Await(RoleController::ChangeName(c.name));
    EXPECT_EQ(r.IsOk(), c.accepted) << c.name << ": " << r.message;
    if (c.accepted) {
      EXPECT_EQ(role->main().playerName, c.name);
    }
  }
}

// The bodies are empty objects, so many calls may be refused for what they lack. What fails the
// test is 404, the answer for a path the server does not know, or 500.
TEST_F(RulesTest, EveryEndpointOfTheClientIsAnswered) {
  // Each path answers in the protocol; none is unknown to the server.
  const char* paths[] = {
      "/role/initQuick", "/Role/changeName", "/role/getAdFree", "/role/addResource", "/role/freshWee",
      "/role/makeUp", "/role/freshVip", "/Role/getDailyReward", "/Role/luckyDraw", "/Role/getActive",
      "/Role/getCode", "/Role/getAchievement", "/Role/getBalloon", "/Role/getBalloonReward",
      "/Role/getAdStoneReward", "/Role/getWeek", "/Role/getNoticeReward", "/Role/getNoticeRewards",
      "/Role/compoundGem", "/Role/gemInset", "/Role/gemUnload", "/Role/compoundGemByHero", "/Role/changeSquad",
      "/Role/getQuickHandUp", "/Role/getHandUp", "/Role/fightNumber", "/Role/fightDia", "/Role/resetFightDiaNum",
      "/Role/getFightDia", "/Role/fightGem", "/Role/quickFightGem", "/Role/fightCard", "/Role/quickFightCard",
      "/Role/heroName", "/Role/heroUpStar", "/Role/heroUpLevel", "/Role/heroBuy", "/Role/heroOpenHole",
      "/email/getList", "/email/readEmails", "/email/getEmails", "/email/deleteEmails", "/email/sendEmail",
      "/rank/list", "/luck/list", "/unluck/list", "/arena/rankReward", "/arena/historyReward", "/arena/getList",
      "/arena/challenge", "/arena/justArenaSquad", "/arena/change", "/arena/getArena", "/arena/getRecords",
      "/arena/updateArena"};
  const std::string bearer = "Bearer " + BaseController::GetAccessToken();
  for (const char* path : paths) {
    // Parsed without exceptions, so a reply that is not JSON is reported together with its path.
    const Json answer = Json::parse(server->HandleGame(path, "{}", bearer).body, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << path;
    EXPECT_NE(answer["statusCode"], 404) << path;
    EXPECT_NE(answer["statusCode"], 500) << path;
  }
  const char* userPaths[] = {"/user/regAndLogin", "/user/login", "/user/register", "/user/resetPassword",
                             "/user/vget", "/user/vregister", "/user/accountBind", "/user/getRegisterCode",
                             "/user/getResetPasswordCode", "/user/bindPhone", "/user/getBindPhoneCode",
                             "/user/getAccountType", "/User/validateUser", "/update/checkUpdate"};
  // These paths belong to the user centre and are called without a token.
  for (const char* path : userPaths) {
    const Json answer = Json::parse(server->HandleUser(path, "{}").body, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << path;
    EXPECT_NE(answer["statusCode"], 404) << path;
    EXPECT_NE(answer["statusCode"], 500) << path;
  }
}

TEST_F(RulesTest, IdleIncomeIsWhatTheClientShows) {
  const double t = static_cast<double>(role->GetHero(1)->GetDamageByMinute());
  // The income per minute starts at 10 and approaches 70 as the damage t grows: 500000 gives 40.
  // It is cut, not rounded, to two decimals, so a t of 1440 gives 10.17 from 10.172.
  EXPECT_DOUBLE_EQ(role->CalcHandUpMinuteReward(), std::trunc((10.0 + 60.0 * t / (t + 500000.0)) * 100) / 100);
  const Result none = Await(RoleController::GetHandUp(false));
  EXPECT_FALSE(none.IsOk()) << "no whole minute has passed";
  // Moves turret 1 to the second place. The squad has five places, with 0 for an empty one.
  ASSERT_TRUE(Await(RoleController::ChangeSquad({0, 1, 0, 0, 0})).IsOk());
  EXPECT_EQ(role->main().squad, (std::vector<int32_t>{0, 1, 0, 0, 0}));
  EXPECT_EQ(Await(RoleController::GetQuickHandUp()).code, StatusCode::NoResource) << "an advert's voucher first";
  ASSERT_TRUE(Await(RoleController::GetAdFree()).IsOk());
  const int32_t gold = role->GetItemNum(kGold);
  ASSERT_TRUE(Await(RoleController::GetQuickHandUp()).IsOk());
  // The quick claim pays 240 minutes at once and drops the fraction after multiplying: 10.17 a
  // minute gives 2440.8, so 2440.
  EXPECT_EQ(role->GetItemNum(kGold), gold + static_cast<int32_t>(role->CalcHandUpMinuteReward() * 240));
  EXPECT_EQ(role->main().quickNum, 2);
}

}  // namespace
