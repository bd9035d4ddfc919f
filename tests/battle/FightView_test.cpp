// The idle page: the player and stage texts and marks, the idle income display and its
// refresh, the claims (plain, doubled by an advert or a voucher, quick), the entries to the
// other battles, and the idle battle running at speed 1 and pausing while hidden.
#include "battle/FightView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <vector>

#include "battle/FightDiaView.h"
#include "battle/FightNumberView.h"
#include "battle/FightSelectCardView.h"
#include "battle/FightSelectGemView.h"
#include "battle/FightSelectHeroView.h"
#include "core/TimeExtenstion.h"
#include "data/SysGlobal.h"
#include "platform/engine/clock.h"
#include "platform/engine/prefs.h"
#include "screens/ChangeNameView.h"
#include "tests/battle/screens_fixture.h"

namespace battletest {
namespace {

// Times here are milliseconds, as in the role's time fields.
constexpr int64_t kMinute = 60000;
constexpr int64_t kHour = 60 * kMinute;

// Opens the idle page on a role with one turret and a fixed clock, then compares its texts, marks
// and requests with the role's data. Idle sets how long income has gathered, and Pass moves clock
// and engine together, because the shown time comes from the clock while the refresh needs frames.
// The claims add queued server answers, and the tests read back which paths and bodies were sent.
class IdlePage : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    AddHero(1);
    role->main().number = 4;
    role->main().quickNum = 2;
    // Taken once and not moved by Pass, so an Idle call after Pass still counts from the start of
    // the test.
    now = TimeExtenstion::GetNowTime(true);
  }
  FightView* Show() { return FightView::ShowView(); }
  // The idle squad holds a turret and the last claim was `ago` ms before now.
  void Idle(int64_t ago) {
    // One turret in the first place is enough to make income gather.
    role->main().squad = {1, 0, 0, 0, 0};
    role->main().lastGetSquadTime = now - ago;
  }
  // Moves the clock on by ms and lets that much engine time pass.
  void Pass(int64_t ms) {
    // The clock jumps the whole way before the first frame, so each refresh during the frames
    // already sees the final time. Pass(1000) gives 10 frames of 0.1 s; less than 100 ms gives
    // none.
    clockMs += ms;
    engine::Clock::SetFixed(clockMs, testsupport::kUtcPlus8Ms);
    Frames(static_cast<int>(ms / 100), 0.1f);
  }
  static std::string Shortest(double v) {
    char text[32];
    // to_chars writes the fewest digits that read back as the same number and no closing zero
    // byte, so the end pointer has to bound the string. 32 characters are enough for any double in
    // this form.
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
  }

  int64_t now = 0;
  int64_t clockMs = testsupport::kFixedUtcMs;
};

TEST_F(IdlePage, TheActivationShowsThePlayerTheStageTheMarksAndTheQuickAttempts) {
  role->main().playerId = "p1";
  role->main().cardBenNum = 1;
  role->main().diaDamage = 10;
  // The diamond battle opens again in an hour, so its mark must be off; once this time has passed
  // the mark comes on.
  role->main().lastDiaTime = now + kHour;
  FightView* page = Show();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->numberText->text(), "关卡-4");
  EXPECT_TRUE(page->nextBtn->visible());
  EXPECT_TRUE(page->namePoint->visible());
  // Without a name of their own the player is shown as PID plus the id, and the mark invites a
  // rename.
  EXPECT_EQ(page->nameText->text(), "昵称：PIDp1");
  EXPECT_EQ(page->idText->text(), "ID：p1");
  EXPECT_FALSE(page->diaPoint->visible());
  EXPECT_TRUE(page->cardPoint->visible());
  EXPECT_FALSE(page->gemPoint->visible());
  EXPECT_EQ(page->quickBtn->title(),
            "快速挂机(" + Green(2) + "/" + std::to_string(SysGlobalController::main().quickNum) + ")");
  EXPECT_EQ(page->handUpDesc->text(), SysGlobalController::main().hangUpDesc);

  // The role's changes while shown, by key.
  role->main().quickNum = 0;
  // The role changes in three fields, but the first event names just one of them. The page updates
  // by the keys in the event, so the other two keep their old look until they are named.
  role->main().gemBenNum = 2;
  role->main().lastDiaTime = now - 1;
  EventCenter::BroadcastAs<Json>(GameEvent::roleChange, Json{{"gemBenNum", 2}});
  EXPECT_TRUE(page->gemPoint->visible());
  EXPECT_FALSE(page->diaPoint->visible()) << "not its key";
  // Still the old 2, though the role already has 0.
  EXPECT_EQ(page->quickBtn->title(), "快速挂机(" + Green(2) + "/3)");
  EventCenter::BroadcastAs<Json>(GameEvent::roleChange, Json{{"lastDiaTime", now - 1}, {"quickNum", 0}});
  EXPECT_TRUE(page->diaPoint->visible());
  // The number of attempts turns from green to red when none are left.
  EXPECT_EQ(page->quickBtn->title(), "快速挂机(" + Red(0) + "/3)");

  // The last stage of the table: no next stage; a name of the player's own.
  UIManager::PopView("Main");
  int last = 0;
  // Stages numbered 10000 and above do not count, so the highest of the rest is the last one the
  // player can reach.
  for (const SysNumber& stage : SysNumberController::GetList())
    if (stage.number < 10000) last = std::max(last, stage.number);
  role->main().number = last;
  role->main().playerName = "阿青";
  page = Show();
  EXPECT_FALSE(page->nextBtn->visible());
  EXPECT_FALSE(page->namePoint->visible());
  EXPECT_EQ(page->nameText->text(), "昵称：阿青");
}

TEST_F(IdlePage, AnEmptySquadShowsNoIncome) {
  role->main().squad = {0, 0, 0, 0, 0};
  // Three hours since the last claim would give income and the double claim, if there were a
  // turret.
  role->main().lastGetSquadTime = now - 3 * kHour;
  FightView* page = Show();
  EXPECT_EQ(page->time->text(), "00:00:00");
  EXPECT_EQ(page->getedGold->text(), "0");
  EXPECT_EQ(page->everyGold->text(), "0");
  EXPECT_FALSE(page->get2Btn->visible());
  EXPECT_FALSE(page->limit->visible());
  Pass(3000);
  EXPECT_EQ(page->time->text(), "00:00:00") << "no refresh without a turret";
}

TEST_F(IdlePage, TheIncomeShowsTimeGoldAndTheDoubleClaimFromAnHourUpToTheCeiling) {
  // The table gives minutes. The cases below expect 24:00:00, so it holds 1440, or 86400000 ms.
  const int64_t ceiling = int64_t{SysGlobalController::main().hangCeiling} * kMinute;
  struct Case {
    const char* name;
    int64_t ago;
    const char* time;
    bool doubled, atLimit;
  };
  // Both limits are inclusive: the double claim appears at exactly one hour and the limit mark at
  // exactly the ceiling. One millisecond under the hour is cut to 00:59:59, not rounded up.
  const Case cases[] = {
      {"ten seconds", 10000, "00:00:10", false, false},
      {"just under an hour", kHour - 1, "00:59:59", false, false},
      {"an hour", kHour, "01:00:00", true, false},
      {"at the ceiling", ceiling, "24:00:00", true, true},
      {"past the ceiling", ceiling + 5 * kHour, "24:00:00", true, true},
  };
  for (const Case& c : cases) {
    Idle(c.ago);
    FightView* page = Show();
    EXPECT_EQ(page->time->text(), c.time) << c.name;
    EXPECT_EQ(page->get2Btn->visible(), c.doubled) << c.name;
    EXPECT_EQ(page->limit->visible(), c.atLimit) << c.name;
    // The gold is cut to a whole number, while the income per minute keeps its decimals.
    EXPECT_EQ(page->getedGold->text(), std::to_string(static_cast<int32_t>(role->CalcHandUp()))) << c.name;
    EXPECT_EQ(page->everyGold->text(), Shortest(role->CalcHandUpMinuteReward())) << c.name;
    UIManager::PopAllView("Main");
  }
  // The gold stops growing at the ceiling.
  Idle(ceiling);
  const double atCeiling = role->CalcHandUp();
  Idle(ceiling + 5 * kHour);
  // Exact equality is right, because both times are brought down to the same ceiling before the
  // gold is worked out.
  EXPECT_EQ(role->CalcHandUp(), atCeiling);
  EXPECT_GT(atCeiling, 0);
}

TEST_F(IdlePage, ALastClaimAtTheEndsOfTheClockShowsTheCeilingOrNothingGathered) {
  struct Case {
    const char* name;
    int64_t lastGetSquadTime;
    const char* time;
    bool doubled, atLimit;
  };
  // The smallest value makes now minus last claim too large for 64 bits, and it has to end at the
  // ceiling instead of wrapping to a negative time. A claim in the future gives a negative time,
  // which shows as nothing gathered.
  const Case cases[] = {
      {"at the clock's start", std::numeric_limits<int64_t>::min(), "24:00:00", true, true},
      {"at the clock's end", std::numeric_limits<int64_t>::max(), "00:00:00", false, false},
      {"a minute ahead", now + kMinute, "00:00:00", false, false},
  };
  for (const Case& c : cases) {
    Idle(0);
    // Written directly, since the distance from now to the smallest value does not fit into the
    // argument of Idle.
    role->main().lastGetSquadTime = c.lastGetSquadTime;
    FightView* page = Show();
    EXPECT_EQ(page->time->text(), c.time) << c.name;
    EXPECT_EQ(page->get2Btn->visible(), c.doubled) << c.name;
    EXPECT_EQ(page->limit->visible(), c.atLimit) << c.name;
    EXPECT_EQ(page->getedGold->text(), std::to_string(static_cast<int32_t>(role->CalcHandUp()))) << c.name;
    UIManager::PopAllView("Main");
  }
}

TEST_F(IdlePage, TheIncomeIsRefreshedEverySecondWhileShownAndStopsWithAnEmptiedSquad) {
  Idle(kHour - 2000);
  FightView* page = Show();
  EXPECT_EQ(page->time->text(), "00:59:58");
  Pass(1000);
  EXPECT_EQ(page->time->text(), "00:59:59");
  EXPECT_FALSE(page->get2Btn->visible());
  Pass(1000);
  EXPECT_EQ(page->time->text(), "01:00:00");
  EXPECT_TRUE(page->get2Btn->visible());

  // Hidden: no refresh; shown again: at once.
  FightNumberView::ShowView();
  // Five seconds pass on the clock while the page is covered; its text must stay as it was.
  Pass(5000);
  EXPECT_EQ(page->time->text(), "01:00:00");
  UIManager::PopView("Main");
  // Coming back shows all five seconds at once, because the time is worked out from the clock and
  // not counted up by the refresh.
  EXPECT_EQ(page->time->text(), "01:00:05");
  Pass(1000);
  EXPECT_EQ(page->time->text(), "01:00:06") << "the refresh runs again after the page came back";

  // The server empties the squad: the income is cleared and the refresh ends.
  role->main().squad = {0, 0, 0, 0, 0};
  // Changing the role alone shows nothing; the event makes the page clear the income and put the
  // new squad on its field.
  EventCenter::Broadcast(GameEvent::squadChange);
  EXPECT_EQ(page->time->text(), "00:00:00");
  EXPECT_EQ(page->getedGold->text(), "0");
  EXPECT_FALSE(page->get2Btn->visible());
  Pass(2000);
  EXPECT_EQ(page->time->text(), "00:00:00");
  // The field follows the squad too, so no turret stays behind on it.
  EXPECT_EQ(page->fightSpaceView->GetHeroesIds(), role->main().squad);
}

TEST_F(IdlePage, AClaimWithoutIncomeSendsNothing) {
  role->main().squad = {0, 0, 0, 0, 0};
  FightView* page = Show();
  ASSERT_TRUE(Tap(page->getBtn));
  Settle();
  EXPECT_EQ(tips, (std::vector<std::string>{"暂无收益请稍后再试"}));
  EXPECT_TRUE(transport->requests().empty());
}

TEST_F(IdlePage, ThePlainClaimSendsNoAdvertFlagAndRefreshesTheIncome) {
  Idle(2 * kHour);
  FightView* page = Show();
  ASSERT_NE(page->getedGold->text(), "0");
  // The answer moves the last claim to now, which is what brings time and gold back to zero; the
  // page does not reset them by itself.
  transport->Queue("/Role/getHandUp", Ok(Json::array({RoleEntry({{"lastGetSquadTime", now}})})));
  ASSERT_TRUE(Tap(page->getBtn));
  Settle(3);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/getHandUp"}));
  // The flag is sent even when it is false.
  EXPECT_EQ(Body("/Role/getHandUp"), Json({{"ad", false}}));
  EXPECT_EQ(page->time->text(), "00:00:00");
  EXPECT_EQ(page->getedGold->text(), "0");
  EXPECT_FALSE(page->get2Btn->visible());
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "领取"), 1);

  // A refused plain claim opens no compensation.
  Idle(2 * kHour);
  transport->Queue("/Role/getHandUp", NoReward());
  ASSERT_TRUE(Tap(page->getBtn));
  Settle();
  EXPECT_FALSE(TakeMakeUp());
  EXPECT_EQ(Showing<ADConfirmView>(), nullptr);
}

TEST_F(IdlePage, TheDoubleClaimUsesAVoucherAtOnceOrTheAdvertThenTheVoucherPoll) {
  Idle(2 * kHour);
  Vouchers(1);
  FightView* page = Show();
  transport->Queue("/Role/getHandUp", NoReward());
  ASSERT_TRUE(Tap(page->get2Btn));
  Settle();
  EXPECT_EQ(Showing<ADConfirmView>(), nullptr);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/getHandUp"}));
  // A voucher counts as an advert for the server, so the flag is true although none was shown.
  EXPECT_EQ(Body("/Role/getHandUp"), Json({{"ad", true}}));
  EXPECT_FALSE(TakeMakeUp()) << "no compensation without an advert";

  // No voucher, or three vouchers whose use is switched off: both have to lead to the advert.
  for (auto [count, use] : {std::pair{0, true}, std::pair{3, false}}) {
    Vouchers(count, use);
    transport->Queue("/Role/getHandUp", NoReward());
    ASSERT_TRUE(Tap(page->get2Btn));
    ADConfirmView* advert = Showing<ADConfirmView>();
    ASSERT_NE(advert, nullptr);
    EXPECT_EQ(advert->tempDesc, "观看广告\n双倍奖励");
    EXPECT_TRUE(CentredOn(advert, page->get2Btn));
    ASSERT_TRUE(AdvertReports(true));
    Settle();
    // The same refusal opens the compensation here and not above. The difference is that the
    // player has watched an advert for it.
    EXPECT_TRUE(TakeMakeUp()) << count;
  }
  // The first claim used the voucher and has no poll before it; after an advert the poll comes
  // first, then the claim.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/getHandUp", "/role/getAdFree", "/Role/getHandUp",
                                               "/role/getAdFree", "/Role/getHandUp"}));
  EXPECT_EQ(Body("/Role/getHandUp"), Json({{"ad", true}}));
}

TEST_F(IdlePage, TheQuickRewardNeedsAttemptsAndATurretThenAVoucherOrTheAdvert) {
  // The squad has a turret here, so the first tip can just come from the attempts. The second tap
  // has an attempt and no turret, which gives the other tip.
  role->main().quickNum = 0;
  Idle(kMinute);
  FightView* page = Show();
  ASSERT_TRUE(Tap(page->quickBtn));
  role->main().quickNum = 1;
  role->main().squad = {0, 0, 0, 0, 0};
  ASSERT_TRUE(Tap(page->quickBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{"快速挂机次数已用完", "请先上阵炮台挂机"}));
  EXPECT_EQ(Showing<ADConfirmView>(), nullptr);

  // Any place will do for the turret, not just the first.
  role->main().squad = {0, 0, 1, 0, 0};
  Vouchers(1);
  transport->Queue("/Role/getQuickHandUp", Ok(Json::array({ItemEntry(1, 5000)})));
  ASSERT_TRUE(Tap(page->quickBtn));
  Settle();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/getQuickHandUp"}));
  EXPECT_EQ(transport->requests()[0].body, "");
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "领取"), 1);

  Vouchers(0);
  ASSERT_TRUE(Tap(page->quickBtn));
  ADConfirmView* advert = Showing<ADConfirmView>();
  ASSERT_NE(advert, nullptr);
  EXPECT_EQ(advert->tempDesc, "观看广告\n立即获得\n4小时收益");
  EXPECT_TRUE(CentredOn(advert, page->quickBtn));
  transport->Queue("/Role/getQuickHandUp", NoReward());
  // Here the advert reports false, and the poll and the claim follow all the same.
  ASSERT_TRUE(AdvertReports(false));
  Settle();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/getQuickHandUp", "/role/getAdFree", "/Role/getQuickHandUp"}));
  EXPECT_TRUE(TakeMakeUp());
}

TEST_F(IdlePage, TheButtonsOpenTheOtherBattlesTheRenameAndThePickerOfASlot) {
  FightView* page = Show();
  const std::pair<ui::Button*, std::function<bool()>> entries[] = {
      {page->nextBtn, [] { return dynamic_cast<FightNumberView*>(Top()) != nullptr; }},
      {page->diaBtn, [] { return dynamic_cast<FightDiaView*>(Top()) != nullptr; }},
      {page->gemBtn, [] { return dynamic_cast<FightSelectGemView*>(Top()) != nullptr; }},
      {page->cardBtn, [] { return dynamic_cast<FightSelectCardView*>(Top()) != nullptr; }},
  };
  // Each view is popped before the next tap, so a size of 2 means the page and the one view that
  // the button opened.
  for (const auto& [button, opened] : entries) {
    ASSERT_TRUE(Tap(button)) << button->name();
    EXPECT_TRUE(opened()) << button->name();
    EXPECT_EQ(StackSize(), 2u) << button->name();
    UIManager::PopView("Main");
  }
  ASSERT_TRUE(Tap(page->nameEditerBtn));
  EXPECT_NE(dynamic_cast<ChangeNameView*>(Top()), nullptr);
  EXPECT_EQ(StackSize(), 2u);
  UIManager::PopView("Main");

  // The slot is empty and a battle is running on the idle field; the picker opens all the same and
  // is told the slot's index.
  ASSERT_TRUE(Tap(page->fightSpaceView->GetBatterys()[3]->button));
  EXPECT_NE(dynamic_cast<FightSelectHeroView*>(Top()), nullptr);
  EXPECT_EQ(FightSelectHeroView::selectType, SelectType::选择挂机英雄);
  EXPECT_EQ(FightSelectHeroView::index, 3);
}

TEST_F(IdlePage, TheIdleBattleRunsAtSpeedOneForeverAndPausesWhileThePageIsHidden) {
  // A stored speed for this mode that the page must not apply.
  engine::Prefs::SetInt("游戏速度选择挂机英雄", 3);
  Idle(0);
  FightView* page = Show();
  FightSpaceView* field = page->fightSpaceView;
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->selectType(), SelectType::选择挂机英雄);
  EXPECT_TRUE(field->start());
  EXPECT_EQ(field->timeScale, 1);
  EXPECT_EQ(field->GetHeroesIds(), (std::vector<int32_t>{1, 0, 0, 0, 0}));
  EXPECT_EQ(field->GetBatterys()[0]->radius(), FightBatteryView::kIdleRadius) << "placed without range limit";

  Frame(100);
  // The game time is a float built up step by step, so it is compared with a small tolerance.
  EXPECT_NEAR(field->GetGameTime(), 100 * FightSpaceView::kStep, 1e-3);
  EXPECT_FALSE(field->enemys().empty());

  FightNumberView::ShowView();
  EXPECT_TRUE(field->pause());
  const float at = field->GetGameTime();
  const size_t enemies = field->enemys().size();
  // A second of frames while covered; the game time must not move.
  Frame(60);
  EXPECT_FLOAT_EQ(field->GetGameTime(), at);
  UIManager::PopView("Main");
  EXPECT_FALSE(field->pause());
  EXPECT_EQ(field->enemys().size(), enemies) << "resumed where it stood";

  // About 50 s of game time, enough for a wrongly applied time limit to show. The tolerance below
  // is wider because rounding errors add up over 3000 steps.
  Frame(3000);
  EXPECT_TRUE(field->start()) << "the idle battle never ends";
  EXPECT_NEAR(field->GetGameTime(), at + 3000 * FightSpaceView::kStep, 0.05);
  Settle();
  EXPECT_TRUE(transport->requests().empty());
}

}  // namespace
}  // namespace battletest
