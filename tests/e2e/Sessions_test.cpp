// Whole sessions on the main screen's pages, each action through the shipped buttons, checked
// against what the screens show and what the server stored.
#include "tests/e2e/session_fixture.h"
#include "tests/support/flavour.h"

namespace e2e {
namespace {

TEST_F(SessionTest, DrawUpgradeGiftCodeLogOutAndBackIn) {
  Run(ChannelID::Kwintu);
  ASSERT_TRUE(Play(kLogin));
  const std::string player = Player()["role"]["playerId"];

  // A free gold draw: the result screen, the server's luck record.
  ASSERT_TRUE(Play("click Menu/cardBtn\n"
                   "click LuckyDraw/goldCom/freeBtnGold\n"
                   "wait LuckyDrawResult\n"
                   "if NewHero\n"  // a new turret is announced first
                   "  click NewHero/backBtn\n"
                   "end\n"
                   "click LuckyDrawResult/okBtn\n"
                   "expect LuckyDraw/goldCom/freeTimesGold 2/3\n"));
  EXPECT_EQ(Player()["luck"]["gold"]["last"].size(), 1u) << Player().dump();

  // A turret's level up, confirmed in the warning. The draw may have brought a second turret,
  // and the list may order the levelled one anywhere: whichever it is must show Lv.2.
  const int gold = Player()["items"]["1"];
  ASSERT_TRUE(Play("click Menu/heroBtn\n"
                   "click Hero/HeroItem/upLvBtn\n"
                   "click 按钮_提示按钮框\n"
                   "wait Hero/HeroItem/\"Lv.2\"\n"));
  const auto heroes = Player()["heroes"];
  int levelled = 0;
  for (const auto& hero : heroes) levelled += hero["level"] == 2;
  EXPECT_EQ(levelled, 1) << heroes.dump();
  EXPECT_LT(Player()["items"]["1"].get<int>(), gold);

  // A gift code from the settings popup, once.
  ASSERT_TRUE(Play(RedeemScript("TVNEW2026")));
  EXPECT_EQ(Stored("SELECT code FROM code_claims WHERE player_id = '" + player + "'"), "TVNEW2026");
  EXPECT_GT(Player()["items"]["1"].get<int>(), gold) << "the pack's gold";
  EXPECT_EQ(Shows("Main/goldBtn"), std::to_string(Player()["items"]["1"].get<int>()));
  EXPECT_EQ(Shows("Main/diaBtn"), std::to_string(Player()["items"]["2"].get<int>()));

  // Log out: the login screen without an automatic login; back in as the same player. The
  // editor flavour plays as a guest, who confirms a second time and comes back as a new guest.
  ASSERT_TRUE(Play(std::string("click Menu/setBtn\n"
                               "click logoutBtn\n"
                               "click \"确定登出?\"\n") +
                   (EditorExtension::isEditor ? "click 组件-确认窗口/confirmBtn\n" : "") +
                   "wait LoginZup\n"
                   "frames 30\n"
                   "wait LoginZup\n"));
  ASSERT_TRUE(Play(kLogin));
  EXPECT_TRUE(Pressed());
  EXPECT_EQ(Count("players"), EditorExtension::isEditor ? 2 : 1);
  EXPECT_EQ(Shows("Main/goldBtn"), std::to_string(Player()["items"]["1"].get<int>()));
}

}  // namespace
}  // namespace e2e
