// Into the game on every channel, and back in on a later run with the saved account, also after
// the account was bound to a name of the player's own.
#include "core/GameModel.h"
#include "data/RoleModel.h"
#include "tests/e2e/session_fixture.h"

namespace e2e {
namespace {

TEST_F(SessionTest, EveryChannelLogsInAndALaterRunResumesTheSavedAccount) {
  const struct {
    ChannelID channel;
    const char* name;
  } channels[] = {{ChannelID::Jarnu, "jarnu"}, {ChannelID::Kwintu, "kwintu"},   {ChannelID::WeChat, "wechat"},
                  {ChannelID::Velmik, "velmik"}, {ChannelID::Gorvel, "gorvel"}, {ChannelID::Drux, "drux"}};
  int players = 0;
  for (const auto& c : channels) {
    SCOPED_TRACE(c.name);
    Run(c.channel, c.name);
    ASSERT_TRUE(Play(kLogin));
    EXPECT_EQ(Count("players"), ++players);
    EXPECT_EQ(Count("accounts"), players);
    EXPECT_EQ(Shows("Main/goldBtn"), "10000");
    EXPECT_EQ(Shows("LoginZup"), "(none)");

    // The server keeps the player; the same data folder logs the same account in by itself.
    Run(c.channel, c.name);
    ASSERT_TRUE(Play(kLogin));
    EXPECT_FALSE(Pressed()) << "the saved account logs in by itself";
    EXPECT_EQ(Count("players"), players) << "no second player";
    EXPECT_EQ(Count("accounts"), players) << "no second account";
    EXPECT_EQ(Shows("Main/goldBtn"), "10000");
  }
}

// The binding form keeps the saved account as it was: the next run's automatic login sends the
// old name and password and must reach the same player, not a new one.
TEST_F(SessionTest, AfterABindTheNextRunsSavedLoginReachesTheSamePlayer) {
  const struct {
    ChannelID channel;
    const char* name;
  } channels[] = {{ChannelID::Kwintu, "kwintu"}, {ChannelID::Jarnu, "jarnu"}};
  int players = 0;
  for (const auto& c : channels) {
    SCOPED_TRACE(c.name);
    Run(c.channel, c.name);
    ASSERT_TRUE(Play(kLogin));
    ++players;
    ASSERT_TRUE(Play(RedeemScript("TVNEW2026")));
    const std::string player = GameModel::Get<RoleModel>()->GetPlayerId();
    const std::string gold = std::to_string(Item(Player(), 1));
    ASSERT_NE(gold, "10000") << "the gift code's gold, progress to find again";

    const std::string bound = std::string("bound-") + c.name;
    ASSERT_TRUE(Play("click Menu/setBtn\n"
                     "expect accountBtn 未绑定账号\n"
                     "click accountBtn\n"
                     "type BindAccount/accountInput " + bound + "\n"
                     "type BindAccount/passInput secret12\n"
                     "type BindAccount/passConInput secret12\n"
                     "click BindAccount/confirmBtn\n"
                     "wait \"绑定成功\"\n"));
    EXPECT_EQ(Stored("SELECT account FROM accounts WHERE open_id = (SELECT open_id FROM players WHERE player_id = '" +
                     player + "')"),
              bound);

    Run(c.channel, c.name);
    ASSERT_TRUE(Play(kLogin));
    EXPECT_FALSE(Pressed()) << "the saved account logs in by itself";
    EXPECT_EQ(GameModel::Get<RoleModel>()->GetPlayerId(), player);
    EXPECT_EQ(Count("players"), players) << "no second player";
    EXPECT_EQ(Count("accounts"), players) << "no second account";
    EXPECT_EQ(Shows("Main/goldBtn"), gold);
    EXPECT_TRUE(Play("click Menu/setBtn\n"
                     "expect accountBtn 已绑定账号\n"))
        << "the login answers with the bound account";
  }
}

}  // namespace
}  // namespace e2e
