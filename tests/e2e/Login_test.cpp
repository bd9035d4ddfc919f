// Into the game on every channel, and back in on a later run with the saved account.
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

}  // namespace
}  // namespace e2e
