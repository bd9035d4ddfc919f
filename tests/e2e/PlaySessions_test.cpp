// Whole sessions on the play side: the idle page, a stage battle, gem inlay and the balloon,
// each through the shipped buttons, checked against the screens and the server's file.
#include <string>

#include "battle/FightSettlementView.h"
#include "battle/FightSpaceView.h"
#include "battle/FightView.h"
#include "data/SysBalloon.h"
#include "tests/e2e/session_fixture.h"
#include "view/ComName.h"
#include "view/UIManager.h"

namespace e2e {
namespace {

constexpr int64_t kMinuteMs = 60000;

// Shown children of the object at `path` whose names begin with `prefix`.
int ShownChildren(const std::string& path, const std::string& prefix) {
  auto* parent = dynamic_cast<ui::Component*>(app::Player::Find(PathOf(path)));
  int n = 0;
  if (parent != nullptr)
    for (const auto& child : parent->children()) n += child->internalVisible() && child->name().rfind(prefix, 0) == 0;
  return n;
}

TEST_F(SessionTest, TheIdlePageRunsItsBattleAndPaysTheQuickAndTheDoubledIncome) {
  Run(ChannelID::Kwintu);
  ASSERT_TRUE(Play(kLogin));
  const Json entered = Player();

  // Once after login the fight page opens by itself, and its idle battle runs: enemies of the
  // idle stage walk the field and the second wave follows the first.
  auto* page = UIManager::GetViewClass<FightView>(ComName::Fight);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->fightSpaceView, nullptr);
  ASSERT_TRUE(Play("wait Fight/fightCom/space/组件-敌人*\n"
                   "frames 400\n"));
  EXPECT_GT(ShownChildren("Fight/fightCom/space", "组件-敌人"), 0);
  EXPECT_GE(page->fightSpaceView->GetWaveNum(), 2);
  EXPECT_TRUE(page->fightSpaceView->start());
  EXPECT_EQ(Shows("Fight/numberText"), "关卡-0");
  EXPECT_EQ(Shows("Fight/idText"), "ID：" + entered["role"]["playerId"].get<std::string>());
  EXPECT_EQ(Shows("Fight/hero_1/levelText"), "Lv.1") << "the idle squad's turret on its slot";

  // Within the first minute nothing is earned: the claim tips and sends nothing.
  ASSERT_TRUE(Play("click Fight/getBtn\n"
                   "wait \"暂无收益请稍后再试\"\n"));
  EXPECT_EQ(Player()["role"]["lastGetSquadTime"], entered["role"]["lastGetSquadTime"]);

  // Advert vouchers from a gift code; the quick reward takes one at once, without an advert:
  // four hours of the income shown per minute.
  ASSERT_TRUE(Play(RedeemScript("TVSUPREME") + "click Menu/fightBtn\nwait Fight/quickBtn\n"));
  ASSERT_EQ(Item(Player(), 9), 5);
  const int gold = Item(Player(), 1);
  const double perMinute = std::stod(Shows("Fight/everyGold"));
  EXPECT_GT(perMinute, 10);
  ASSERT_TRUE(Play("click Fight/quickBtn\n"
                   "expect Fight/quickBtn 2[/color]/3\n"));
  Json after = Player();
  EXPECT_EQ(after["role"]["quickNum"], 2);
  EXPECT_EQ(Item(after, 9), 4);
  EXPECT_EQ(Item(after, 1) - gold, static_cast<int>(perMinute * 240));
  EXPECT_EQ(Shows("Main/goldBtn"), std::to_string(Item(after, 1)));

  // An hour later the player comes back (a new run on the same device): the page shows the
  // time and gold gathered and offers the doubled claim, which a voucher pays at once.
  server->AdvanceClock(61 * kMinuteMs);
  Run(ChannelID::Kwintu);
  ASSERT_TRUE(Play(kLogin + "wait Fight/get2Btn\n"));
  EXPECT_EQ(Shows("Fight/time").substr(0, 5), "01:01");
  const int gathered = std::stoi(Shows("Fight/getedGold"));
  EXPECT_EQ(gathered, static_cast<int>(perMinute * 61)) << "61 minutes of the squad's income";
  ASSERT_TRUE(Play("click Fight/get2Btn\n"
                   "expect Fight/time 00:00:0\n"
                   "expect Fight/getedGold 0\n"));
  const Json claimed = Player();
  EXPECT_EQ(Item(claimed, 1) - Item(after, 1), 2 * gathered);
  EXPECT_EQ(Item(claimed, 9), 3);
  EXPECT_GE(claimed["role"]["lastGetSquadTime"].get<int64_t>() - entered["role"]["lastGetSquadTime"].get<int64_t>(),
            61 * kMinuteMs);
  EXPECT_EQ(ShownChildren("Fight", "get2Btn"), 0) << "no doubled claim right after a claim";
  EXPECT_EQ(Shows("Main/goldBtn"), std::to_string(Item(claimed, 1)));
}

TEST_F(SessionTest, AStageBattleIsWonReportedAndSettledWithTheStagesRewards) {
  Run(ChannelID::Kwintu);
  ASSERT_TRUE(Play(kLogin));
  const Json before = Player();

  // The next stage from the fight page: without a squad the battle does not start.
  ASSERT_TRUE(Play("click Fight/nextBtn\n"
                   "wait FightNumber/\"第1关\"\n"
                   "click FightNumber/fightBtn\n"
                   "wait \"请至少上阵一门炮\"\n"));
  EXPECT_EQ(ShownChildren("FightNumber/fightCom/space", "组件-敌人"), 0);

  // The first turret alone, on a slot beside one path, lets enemies through: the loss screen
  // shows no reward, nothing is reported and nothing changes on the server.
  ASSERT_TRUE(Play("click FightNumber/fightCom/hero_1\n"
                   "click FightSelectHero/list/HeroItem\n"
                   "click FightSelectHero/okBtn\n"
                   "click FightNumber/speedBtn\n"
                   "click FightNumber/fightBtn\n"
                   "wait 90 FightSettlement/okBtn\n",
                   100));
  EXPECT_FALSE(FightSettlementView::win);
  EXPECT_EQ(Shows("FightSettlement/listTip"), "暂无奖励");
  EXPECT_EQ(ShownChildren("FightSettlement/list", "组件-奖励"), 0);
  EXPECT_EQ(ShownChildren("FightSettlement/damageList", "组件-伤害统计"), 1);
  EXPECT_EQ(Player()["role"], before["role"]);
  EXPECT_EQ(Player()["items"], before["items"]);
  ASSERT_TRUE(Play("click FightSettlement/okBtn\n"
                   "wait FightNumber/\"第1关\"\n"
                   "click FightNumber/exitBtn\n"));

  // A second turret bought on the turret screen, and one level on one of the two.
  ASSERT_TRUE(Play("click Menu/heroBtn\n"
                   "click Hero/buyHeroBox\n"
                   "click dropdown/item0\n"
                   "click 组件-确认窗口/confirmBtn\n"
                   "click NewHero/backBtn\n"
                   "click Hero/HeroItem/upLvBtn\n"
                   "click 按钮_提示按钮框\n"
                   "wait Hero/HeroItem/\"Lv.2\"\n"));
  const Json armed = Player();
  ASSERT_EQ(armed["heroes"].size(), 2u);
  EXPECT_EQ(Item(armed, 2), Item(before, 2) - 200) << "the second turret's price";
  ASSERT_TRUE(Play("click Menu/fightBtn\n"
                   "click Fight/nextBtn\n"
                   "wait FightNumber/\"第1关\"\n"));

  // The two turrets on the slots between the three paths, through the slot's turret picker
  // (the one on the first slot moves).
  ASSERT_TRUE(Play("click FightNumber/fightCom/hero_9\n"
                   "click FightSelectHero/list/HeroItem/\"Lv.2\"\n"
                   "click FightSelectHero/okBtn\n"
                   "click FightNumber/fightCom/hero_10\n"
                   "click FightSelectHero/list/HeroItem/\"Lv.1\"\n"
                   "click FightSelectHero/okBtn\n"
                   "expect FightNumber/fightCom/hero_9/levelText Lv.2\n"
                   "expect FightNumber/fightCom/hero_10/levelText Lv.1\n"));
  EXPECT_EQ(Shows("FightNumber/fightCom/hero_1/levelText"), "") << "the first slot is empty now";

  // At double speed to the end; the won battle's report goes to the server, which pays the
  // stage's rewards, and the result screen shows them with each turret's share of the damage.
  ASSERT_TRUE(Play("click FightNumber/speedBtn\n"
                   "click FightNumber/fightBtn\n"
                   "wait FightNumber/fightCom/space/组件-敌人*\n"
                   "wait 90 FightSettlement/okBtn\n",
                   100));
  EXPECT_TRUE(FightSettlementView::win);
  const Json won = Player();
  EXPECT_EQ(won["role"]["number"], 1) << "the stage is cleared on the server";
  EXPECT_EQ(Item(won, 1), Item(armed, 1) + 600);
  EXPECT_EQ(Item(won, 2), Item(armed, 2) + 10);
  EXPECT_EQ(ShownChildren("FightSettlement/list", "组件-奖励"), 2);
  EXPECT_EQ(Shows("FightSettlement/list/组件-奖励/num"), "x10") << "the last reward row";
  EXPECT_EQ(ShownChildren("FightSettlement/damageList", "组件-伤害统计"), 2) << "one row per turret";
  EXPECT_NE(Shows("FightSettlement/damageList/组件-伤害统计/damageText").find("%)"), std::string::npos);
  EXPECT_EQ(Shows("Main/goldBtn"), std::to_string(Item(won, 1)));
  EXPECT_EQ(Shows("Main/diaBtn"), std::to_string(Item(won, 2)));

  // OK goes back to the stage screen, now on the next stage; leaving it shows the fight page
  // with the stage reached.
  ASSERT_TRUE(Play("click FightSettlement/okBtn\n"
                   "wait FightNumber/\"第2关\"\n"
                   "click FightNumber/exitBtn\n"
                   "expect Fight/numberText 关卡-1\n"
                   "wait Fight/nextBtn\n"));
  EXPECT_EQ(Shows("FightNumber"), "(none)");
}

TEST_F(SessionTest, TheBalloonFloatsInIsClaimedAndComesBackTenfoldAfterItsTime) {
  Run(ChannelID::Kwintu);
  ASSERT_TRUE(Play(kLogin));

  // With no balloon yet today the main screen asks for one, and its button floats in; the
  // balloon screen shows the reward of the kind the server drew.
  ASSERT_TRUE(Play("click Main/ballBtn\n"
                   "wait Ball/getBtn\n"));
  const Json offered = Player();
  const SysBalloon* kind = SysBalloonController::GetBySysId(offered["role"]["ballonType"].get<int>());
  ASSERT_NE(kind, nullptr) << offered["role"].dump();
  ASSERT_EQ(kind->rewards.size(), 2u);
  EXPECT_EQ(Shows("Ball/resultCom/num"), "x" + std::to_string(kind->rewards[1]));
  EXPECT_EQ(Shows("Ball/times"), "今日还可领取次数:10");

  // The single reward: stored, the balloon gone until its time comes again.
  ASSERT_TRUE(Play("click Ball/getBtn\n"
                   "frames 300\n"));
  const Json claimed = Player();
  EXPECT_EQ(Item(claimed, kind->rewards[0]), Item(offered, kind->rewards[0]) + kind->rewards[1]);
  EXPECT_EQ(claimed["role"]["ballonType"], 0);
  EXPECT_EQ(claimed["role"]["balloonNum"], 9);
  EXPECT_GE(claimed["role"]["lastBalloonTime"].get<int64_t>() - offered["role"]["lastBalloonTime"].get<int64_t>(),
            30 * kMinuteMs);
  EXPECT_EQ(Shows("Ball"), "(none)");
  EXPECT_EQ(ShownChildren("Main", "ballBtn"), 0) << "no balloon before its time";

  // Vouchers from a gift code; half an hour later (a new run) the next balloon comes, and the
  // tenfold claim takes a voucher at once.
  ASSERT_TRUE(Play(RedeemScript("TVSUPREME")));
  const Json paid = Player();
  ASSERT_EQ(Item(paid, 9), Item(claimed, 9) + 5);
  server->AdvanceClock(31 * kMinuteMs);
  Run(ChannelID::Kwintu);
  ASSERT_TRUE(Play(kLogin + "click Main/ballBtn\nwait Ball/get10Btn\n"));
  const Json again = Player();
  const SysBalloon* next = SysBalloonController::GetBySysId(again["role"]["ballonType"].get<int>());
  ASSERT_NE(next, nullptr) << again["role"].dump();
  ASSERT_TRUE(Play("click Ball/get10Btn\n"
                   "frames 30\n"));
  const Json tenfold = Player();
  const int reward = next->rewards[0], gained = next->radio * next->rewards[1];
  EXPECT_EQ(Item(tenfold, reward), Item(again, reward) + gained - (reward == 9 ? 1 : 0));
  EXPECT_EQ(Item(tenfold, 9), Item(again, 9) - 1 + (reward == 9 ? gained : 0)) << "one voucher spent";
  EXPECT_EQ(tenfold["role"]["ballonType"], 0);
  EXPECT_EQ(Shows("Ball"), "(none)");
}

TEST_F(SessionTest, AGemFromTheWelcomeMailIsInlaidIntoATurret) {
  Run(ChannelID::Kwintu);
  ASSERT_TRUE(Play(kLogin));

  // The welcome mail's gifts hold three level-1 slowing gems; the gem screen's bag shows them.
  ASSERT_TRUE(Play("click Menu/emailBtn\n"
                   "click Email/list/EmailItem/getBtn\n"
                   "click Email/backBtn\n"
                   "click Menu/diaBtn\n"
                   "wait Gem/gemBackCom/list1/*\n"));
  const Json gifted = Player();
  ASSERT_EQ(Item(gifted, 1101), 3);
  EXPECT_EQ(ShownChildren("Gem/gemBackCom/list1", ""), 1);
  EXPECT_EQ(Shows("Gem/gemBackCom/list1/numText"), "x3");

  // The turret card's open hole leads to the inlay dialog: the slowing type, its level 1.
  ASSERT_TRUE(Play("click Menu/heroBtn\n"
                   "click Hero/HeroItem/list/\"+\"\n"
                   "click HeroGemInset/gemBox\n"
                   "click dropdown/item0\n"
                   "click HeroGemInset/levelBox\n"
                   "click dropdown/item0\n"
                   "click HeroGemInset/okBtn\n"
                   "wait Hero/HeroItem/list/\"1\"\n"));
  const Json inlaid = Player();
  EXPECT_EQ(inlaid["heroes"][0]["gems"], Json::parse("[101, -1, -1]")) << "the level-1 slowing gem in hole 1";
  EXPECT_EQ(Item(inlaid, 1101), 2);
  EXPECT_EQ(Shows("HeroGemInset"), "(none)") << "the dialog closes";
  EXPECT_EQ(Shows("Hero/HeroItem/desc").find("未镶嵌"), std::string::npos) << Shows("Hero/HeroItem/desc");

  // A second hole, opened for diamonds, takes no second gem of the same type.
  ASSERT_TRUE(Play("click Hero/HeroItem/list/\"锁\"\n"
                   "click 组件-确认窗口/confirmBtn\n"
                   "click Hero/HeroItem/list/\"+\"\n"
                   "click HeroGemInset/gemBox\n"
                   "click dropdown/item0\n"
                   "expect HeroGemInset/levelBox 已镶嵌同类宝石\n"
                   "click HeroGemInset/okBtn\n"
                   "wait \"请选择宝石\"\n"
                   "click HeroGemInset/backBtn\n"));
  const Json opened = Player();
  EXPECT_EQ(opened["heroes"][0]["gems"], Json::parse("[101, -1, 0]")) << "the last hole opened";
  EXPECT_EQ(Item(opened, 2), Item(inlaid, 2) - 200) << "the hole's price";
  EXPECT_EQ(Item(opened, 1101), 2) << "nothing inlaid";
  EXPECT_EQ(Shows("Main/diaBtn"), std::to_string(Item(opened, 2)));
}

}  // namespace
}  // namespace e2e
