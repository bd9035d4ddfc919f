// The four challenge screens: what they show before a battle, starting, pausing and leaving a
// battle, the help texts, the fragment preview, and the diamond battle's attempts, reset and
// reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle/FightCardView.h"
#include "battle/FightDiaView.h"
#include "battle/FightGemView.h"
#include "battle/FightNumberView.h"
#include "battle/FightSelectHeroView.h"
#include "battle/FightSettlementView.h"
#include "core/AppHotfix.h"
#include "core/FormulaExtension.h"
#include "core/TimeExtenstion.h"
#include "data/SysGlobal.h"
#include "data/SysResource.h"
#include "platform/engine/prefs.h"
#include "tests/battle/screens_fixture.h"
#include "view/ConfirmView.h"

namespace battletest {
namespace {

// Both stage numbers must have a row that SysNumberController::GetByNumber finds: the first test
// asserts this, and the fragment preview test reads the row without a check.
constexpr int kGemStage = 11203;
constexpr int kCardStage = 11012;

// One row for each challenge screen, so that a single loop body can put all four through the same
// steps. A failure is told apart by name, which the loops stream into their expectations.
struct Screen {
  const char* name;
  SelectType mode;
  // Returns the common base, which is enough for the shared buttons and texts. Tests that need
  // members of one screen call that class's own ShowView.
  std::function<FightChallengeView*()> show;
  // Points at the role's live squad, not a copy, so writing through it places a turret. The index
  // is the slot and the value is the hero id: [2] = 1 puts hero 1 in slot 2.
  std::function<std::vector<int32_t>*(RoleModel&)> squad;
};

// The order matters. The expectation tables in the tests below are matched to these rows by index,
// so a row added or moved here must be added or moved there too.
const Screen kScreens[] = {
    {"stage", SelectType::关卡, [] { return FightNumberView::ShowView(); },
     [](RoleModel& r) { return r.numberSquad(); }},
    {"diamond", SelectType::钻石本, [] { return FightDiaView::ShowView(); }, [](RoleModel& r) { return r.diaSquad(); }},
    {"gem", SelectType::宝石本, [] { return FightGemView::ShowView(kGemStage); },
     [](RoleModel& r) { return r.gemSquad(); }},
    {"fragment", SelectType::碎片本, [] { return FightCardView::ShowView(kCardStage); },
     [](RoleModel& r) { return r.cardSquad(); }},
};

// Gives the role two heroes to place and enough progress for every screen to open with its fight
// button showing.
class Challenge : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    AddHero(1);
    AddHero(2);
    // The stage screen offers the stage after this one, so 4 here makes it show stage 5.
    role->main().number = 4;
    // With attempts left the diamond screen shows its fight button; at 0 it would offer the reset
    // instead, and the shared loops could not start that battle.
    role->main().diaNum = 2;
  }
  // Flags come in slot order, so index i is slot i. Comparing the whole vector checks the number
  // of slots as well as their visibility.
  static std::vector<bool> SlotsVisible(FightChallengeView* screen) {
    std::vector<bool> out;
    for (FightBatteryView* slot : screen->fightSpaceView->GetBatterys()) out.push_back(slot->view->visible());
    return out;
  }
  static size_t Visible(const std::vector<bool>& slots) { return std::count(slots.begin(), slots.end(), true); }
};

TEST_F(Challenge, EachScreenShowsItsStageAndSquadBeforeTheBattle) {
  // Set before the diamond screen is shown, because its wave text starts with the recorded damage
  // rather than a wave count.
  role->main().diaDamage = 123456;
  struct Expect {
    int stage;
    const char* title;  // nullptr: left as it is
    std::string wave;   // empty: the package's text, left as it is
    size_t slots;
  };
  // Before a battle no wave has begun, so the text is 0 over the number of rows in the stage's
  // data; a stage with 3 rows gives "0/3".
  const auto waves = [](int stage) {
    return "0/" + std::to_string(SysNumberController::GetByNumber(stage)->data.size());
  };
  // Same order as kScreens. The diamond battle has 16 slots where the others have 18.
  const Expect expects[] = {
      {5, "第5关", waves(5), 18},
      {10001, nullptr, FormulaExtension::Numdispose(int64_t{123456}), 16},
      {kGemStage, nullptr, waves(kGemStage), 18},
      {kCardStage, nullptr, "", 18},
  };
  for (size_t k = 0; k < std::size(kScreens); ++k) {
    const Screen& s = kScreens[k];
    const Expect& e = expects[k];
    (*s.squad(*role))[2] = 1;
    FightChallengeView* screen = s.show();
    ASSERT_NE(screen, nullptr) << s.name;
    const SysNumber* stage = SysNumberController::GetByNumber(e.stage);
    ASSERT_NE(stage, nullptr) << s.name;
    EXPECT_EQ(screen->Stage(), stage) << s.name;
    EXPECT_EQ(screen->fightSpaceView->selectType(), s.mode) << s.name;
    // A row without its own title falls back to the stage's table name, except on the diamond
    // screen, whose title is expected to be empty.
    EXPECT_EQ(screen->title->text(), e.title ? e.title : (s.mode == SelectType::钻石本 ? "" : stage->name)) << s.name;
    EXPECT_EQ(screen->timeText->text(), std::to_string(stage->time)) << s.name;
    EXPECT_TRUE(screen->roundText->visible()) << s.name;
    if (!e.wave.empty()) {
      EXPECT_EQ(screen->roundText->text(), e.wave) << s.name;
    }
    EXPECT_TRUE(screen->fightBtn->visible()) << s.name;
    EXPECT_FALSE(screen->stopBtn->visible()) << s.name;
    EXPECT_EQ(screen->stopBtn->title(), "暂停") << s.name;
    // Only slot 2 holds a turret here, yet the empty slots are shown too, since they can still be
    // filled before the battle. Starting the battle is what hides them.
    EXPECT_EQ(SlotsVisible(screen), std::vector<bool>(e.slots, true)) << s.name << ": every slot shown";
    EXPECT_EQ(screen->fightSpaceView->GetHeroesIds(), *s.squad(*role)) << s.name;
    EXPECT_EQ(screen->fightSpaceView->GetBatterys()[2]->hero(), role->GetHero(1)) << s.name;
    EXPECT_FALSE(screen->fightSpaceView->start()) << s.name;
    UIManager::PopAllView("Main");
  }
}

TEST_F(Challenge, TheFightButtonNeedsATurretThenStartsTheStageWithOnlyOccupiedSlots) {
  for (const Screen& s : kScreens) {
    // The tips are shared by all rounds of the loop. Without clearing, the second screen would
    // also find the first one's tip and the exact comparison would fail.
    tips.clear();
    FightChallengeView* screen = s.show();
    ASSERT_TRUE(Tap(screen->fightBtn)) << s.name;
    EXPECT_EQ(tips, (std::vector<std::string>{"请至少上阵一门炮"})) << s.name;
    EXPECT_FALSE(screen->fightSpaceView->start()) << s.name;

    (*s.squad(*role))[0] = 1;
    (*s.squad(*role))[7] = 2;
    // The squad changed while the screen was open, so it is popped and shown again to start from a
    // fresh activation with both turrets in place.
    UIManager::PopView("Main");
    screen = s.show();
    ASSERT_TRUE(Tap(screen->fightBtn)) << s.name;
    EXPECT_TRUE(screen->fightSpaceView->start()) << s.name;
    EXPECT_FALSE(screen->fightSpaceView->pause()) << s.name;
    EXPECT_FALSE(screen->fightBtn->visible()) << s.name;
    EXPECT_TRUE(screen->stopBtn->visible()) << s.name;
    EXPECT_EQ(Visible(SlotsVisible(screen)), 2u) << s.name;
    // Slot 7 keeps its index: hiding the empty slots does not move the occupied ones together.
    EXPECT_TRUE(screen->fightSpaceView->GetBatterys()[7]->view->visible()) << s.name;
    // The field writes the waves on the wave text (the diamond screen's own damage text too);
    // the fragment battle counts none.
    const std::string before = screen->roundText->text();
    // The wave text is written by the running field and not by the button, so frames have to pass
    // before it is compared.
    Frame(2);
    const std::string waves = "1/" + std::to_string(screen->Stage()->data.size());
    EXPECT_EQ(screen->roundText->text(), s.mode == SelectType::碎片本 ? before : waves) << s.name;
    // Ends the battle explicitly before the screen is popped, so that no field is left running
    // while the next mode is tested.
    screen->fightSpaceView->Exit();
    UIManager::PopAllView("Main");
  }
}

TEST_F(Challenge, StopPausesAndResumesAndExitBeforeABattleLeavesAtOnce) {
  (*role->numberSquad())[0] = 1;
  FightChallengeView* screen = FightNumberView::ShowView();
  ASSERT_TRUE(Tap(screen->exitBtn));
  EXPECT_EQ(StackSize(), 0u);
  EXPECT_FALSE(UIManager::IsShowing("组件-确认窗口")) << "no dialog before a battle";

  screen = FightNumberView::ShowView();
  ASSERT_TRUE(Tap(screen->fightBtn));
  Frame(3);
  // Taken after three running frames. Five more frames under pause must leave it equal, which
  // shows that the pause stops the game clock and not just the button's title.
  const float at = screen->fightSpaceView->GetGameTime();
  ASSERT_TRUE(Tap(screen->stopBtn));
  EXPECT_TRUE(screen->fightSpaceView->pause());
  EXPECT_EQ(screen->stopBtn->title(), "继续");
  Frame(5);
  EXPECT_FLOAT_EQ(screen->fightSpaceView->GetGameTime(), at);
  ASSERT_TRUE(Tap(screen->stopBtn));
  EXPECT_FALSE(screen->fightSpaceView->pause());
  EXPECT_EQ(screen->stopBtn->title(), "暂停");
}

TEST_F(Challenge, ExitDuringABattleAsksFirstCancelResumesWhereItStoodAndConfirmLeavesSendingNothing) {
  (*role->gemSquad())[0] = 1;
  FightChallengeView* screen = FightGemView::ShowView(kGemStage);
  ASSERT_TRUE(Tap(screen->fightBtn));
  Frame(4);
  // Time and enemy count are noted before the dialog opens and compared after cancelling, so a
  // battle that restarted or ran on behind the dialog would show up.
  const float at = screen->fightSpaceView->GetGameTime();
  const size_t enemies = screen->fightSpaceView->enemys().size();

  ASSERT_TRUE(Tap(screen->exitBtn));
  auto* dialog = UIManager::GetViewClass<ConfirmView>("组件-确认窗口");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(UIManager::IsShowing("组件-确认窗口"));
  EXPECT_EQ(dialog->title->text(), "退出挑战");
  EXPECT_EQ(dialog->desc->text(), "是否确定退出挑战？\n" + StringExtension::Red("退出后挑战数据将被删除"));
  EXPECT_TRUE(screen->fightSpaceView->pause());
  EXPECT_EQ(screen->stopBtn->title(), "继续");
  // These frames pass with the dialog open; the battle must not advance during them.
  Frame(5);
  ASSERT_TRUE(Tap(dialog->cancelBtn));
  EXPECT_FALSE(screen->fightSpaceView->pause());
  EXPECT_EQ(screen->stopBtn->title(), "暂停");
  EXPECT_FLOAT_EQ(screen->fightSpaceView->GetGameTime(), at);
  EXPECT_EQ(screen->fightSpaceView->enemys().size(), enemies);
  EXPECT_EQ(StackSize(), 1u);

  ASSERT_TRUE(Tap(screen->exitBtn));
  // The dialog pointer from the first exit is used again: cancelling hides the dialog, and the
  // second exit shows the same object.
  ASSERT_TRUE(Tap(dialog->confirmBtn));
  EXPECT_FALSE(screen->fightSpaceView->start());
  EXPECT_EQ(StackSize(), 0u);
  // Settled before looking at the requests, so that one started by leaving has had time to be
  // recorded.
  Settle();
  EXPECT_TRUE(transport->requests().empty());
}

// The view objects outlive a session, so the state of a running battle could reach the next
// player. The test logs out in mid-battle, sets the role up as another player and shows the same
// screen again.
TEST_F(Challenge, ABattleCutShortByALogOutIsNotThereForTheNextPlayer) {
  for (const Screen& s : kScreens) {
    (*s.squad(*role))[0] = 1;
    FightChallengeView* screen = s.show();
    ASSERT_TRUE(Tap(screen->fightBtn)) << s.name;
    // Long enough for enemies to appear; the check below needs some on the field, or finding none
    // after the log-out would prove nothing.
    Frame(30);
    ASSERT_TRUE(screen->fightSpaceView->start()) << s.name;
    ASSERT_FALSE(screen->fightSpaceView->enemys().empty()) << s.name;

    // The server ends the session mid-battle; the next player logs in on the same phone.
    AppHotfix::Logout();
    // The role object is kept as well, so it is given the new player's id and progress by hand,
    // and hero 1 is added again after OnLogined.
    role->main().playerId = "p2";
    role->main().number = 4;
    role->main().diaNum = 2;
    role->OnLogined();
    AddHero(1);
    (*s.squad(*role))[0] = 1;
    UIManager::CloseAllView("");

    FightChallengeView* again = s.show();
    // Confirms the premise of the test: with a new object the checks that follow would pass
    // without any clearing.
    ASSERT_EQ(again, screen) << s.name << ": the same view object";
    EXPECT_FALSE(again->fightSpaceView->start()) << s.name;
    EXPECT_TRUE(again->fightSpaceView->enemys().empty()) << s.name;
    EXPECT_TRUE(again->fightBtn->visible()) << s.name;
    EXPECT_FALSE(again->stopBtn->visible()) << s.name;
    // The countdown is back at the stage's full time, although 30 frames of the earlier battle had
    // run.
    EXPECT_EQ(again->timeText->text(), std::to_string(again->Stage()->time)) << s.name;
    Frame(30);
    EXPECT_FALSE(again->fightSpaceView->start()) << s.name << ": nothing runs before the fight button";
    UIManager::PopAllView("Main");
  }
  Settle();
  // rfind with position 0 matches only at the start of the path, so a result of 0 means a fight
  // report was sent. Other requests are allowed.
  for (const std::string& path : Paths())
    EXPECT_NE(path.rfind("/Role/fight", 0), 0u) << path << ": a battle left by the log-out is not reported";
}

TEST_F(Challenge, HelpAndSpeedButtons) {
  const SysGlobal& g = SysGlobalController::main();
  // Matched to kScreens by index, like the expectations of the first test.
  const Help expected[] = {
      {g.numberDesc, 700, 200}, {g.diaDesc, 750, 280}, {g.gemDesc, 700, 400}, {g.cardDesc, 670, 280}};
  role->itemDict[SysResourceController::GetAdScoreSysId()] = Item(SysResourceController::GetAdScoreSysId(), 1);
  for (size_t k = 0; k < std::size(kScreens); ++k) {
    const Screen& s = kScreens[k];
    FightChallengeView* screen = s.show();
    ASSERT_TRUE(Tap(screen->helpBtn)) << s.name;
    EXPECT_EQ(HelpShown(), expected[k]) << s.name;
    ASSERT_TRUE(Tap(screen->speedBtn)) << s.name;
    EXPECT_EQ(screen->fightSpaceView->timeScale, 2) << s.name;
    EXPECT_EQ(screen->speedBtn->title(), "速度2") << s.name;
    UIManager::PopAllView("Main");
  }
  // Each mode keeps its own speed, shown on the next activation.
  FightChallengeView* stage = FightNumberView::ShowView();
  // This is a second activation of the stage screen, so the 2 comes from the speed kept for the
  // mode and not from a tap.
  EXPECT_EQ(stage->speedBtn->title(), "速度2");
  // The default of 0 tells a missing entry apart from a saved speed of 2.
  EXPECT_EQ(engine::Prefs::GetInt("游戏速度关卡", 0), 2);
}

TEST_F(Challenge, TheFragmentPreviewIsMadeOnEachPushAndAfterAResultButNotAfterThePicker) {
  const SysNumber* stage = SysNumberController::GetByNumber(kCardStage);
  // The preview places one figure for each enemy of the stage, so the expected count is the sum
  // over all rows; rows of 3 and 4 would give 7.
  int enemies = 0;
  for (const SysNumberData& row : stage->data) enemies += row.num;
  ASSERT_GT(enemies, 0);
  FightCardView* screen = FightCardView::ShowView(kCardStage);
  // GetTempPaths can be null when there is no preview, which counts as 0 here.
  auto previewed = [&] {
    return screen->fightSpaceView->GetTempPaths() ? screen->fightSpaceView->GetTempPaths()->size() : 0u;
  };
  EXPECT_EQ(previewed(), static_cast<size_t>(enemies));
  // Nothing but the preview stands in the space, so its children must equal the enemies. Figures
  // left from an earlier preview would push the count above that.
  EXPECT_EQ(screen->fightSpaceView->space->numChildren(), static_cast<size_t>(enemies));
  // The flag asks for a new preview and is lowered once that has been made.
  EXPECT_FALSE(FightCardView::resetPos);

  // The picker and back: the same preview.
  const auto paths = *screen->fightSpaceView->GetTempPaths();
  FightSelectHeroView::ShowView(SelectType::碎片本, 0);
  UIManager::PopView("Main");
  // Compared with a copy taken before the picker opened, so a preview made anew with other paths
  // would be noticed even at the same count.
  EXPECT_EQ(*screen->fightSpaceView->GetTempPaths(), paths);

  // Leaving a result screen asks for a new one.
  role->main().cardBenNum = 1;
  FightSettlementView* result =
      FightSettlementView::ShowView(true, SelectType::碎片本, std::nullopt, screen->fightSpaceView);
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(Tap(result->okBtn));
  EXPECT_EQ(Top(), screen);
  EXPECT_EQ(previewed(), static_cast<size_t>(enemies));
  EXPECT_EQ(screen->fightSpaceView->space->numChildren(), static_cast<size_t>(enemies)) << "the old preview went";
  EXPECT_FALSE(FightCardView::resetPos);
}

TEST_F(Challenge, PlacedTurretsShowTheirRangeOnceOnTheNextActivation) {
  (*role->numberSquad())[1] = 1;
  // Static, so it can be set before the screen exists and would outlast it. It is read on
  // activation and must be in place before ShowView.
  FightNumberView::upNewIds = std::vector<int32_t>{0, 1};
  FightChallengeView* screen = FightNumberView::ShowView();
  EXPECT_TRUE(screen->fightSpaceView->lines()[1]->visible());
  FightSelectHeroView::ShowView(SelectType::关卡, 0);
  EXPECT_FALSE(FightNumberView::upNewIds.has_value()) << "cleared when the screen was hidden";
  UIManager::PopView("Main");
  // The second activation finds the value cleared, so slot 1 no longer shows its circle although
  // its turret is still there.
  EXPECT_FALSE(screen->fightSpaceView->lines()[1]->visible());
}

// ---- the diamond battle ----

class Diamond : public Challenge {
 protected:
  // Returns the concrete type, because these tests reach for the reset and reward buttons that the
  // common base returned by kScreens is not used for.
  FightDiaView* Show() { return FightDiaView::ShowView(); }
};

TEST_F(Diamond, TheButtonsFollowTheDaysAttemptsAndTheRewardMark) {
  // Read once, so that the rows can place lastDiaTime just before or just after the same moment.
  const int64_t now = TimeExtenstion::GetNowTime(true);
  struct Case {
    const char* name;
    int64_t lastDiaTime;
    int diaNum, diaResetNum, diaDamage;
    bool fight;
    std::string fightTitle;
    bool reset;
    std::string resetTitle;
    bool mark;
  };
  // The last two rows differ in what lastDiaTime allows. With the time passed, recorded damage
  // lights the mark; with it still ahead, the same 5000 does not, and even 3 attempts left show
  // neither the fight nor the reset button.
  const Case cases[] = {
      {"attempts left", 0, 2, 1, 0, true, "挑战(" + Green(2) + ")", false, "", false},
      {"no attempts, resets left", 0, 0, 1, 0, false, "", true, "重置(" + Green(1) + ")", false},
      {"no attempts, no resets", 0, 0, 0, 0, false, "", true, "重置(" + Red(0) + ")", false},
      {"damage recorded, day over", now - 1, 0, 0, 5000, false, "", true, "重置(" + Red(0) + ")", true},
      {"until the next day", now + 1, 3, 1, 5000, false, "", false, "", false},
  };
  for (const Case& c : cases) {
    Role& r = role->main();
    r.lastDiaTime = c.lastDiaTime;
    r.diaNum = c.diaNum;
    r.diaResetNum = c.diaResetNum;
    r.diaDamage = c.diaDamage;
    FightDiaView* screen = Show();
    EXPECT_EQ(screen->fightBtn->visible(), c.fight) << c.name;
    // A title is compared only where its button is expected; the empty titles in the table just
    // fill the column.
    if (c.fight) {
      EXPECT_EQ(screen->fightBtn->title(), c.fightTitle) << c.name;
    }
    EXPECT_EQ(screen->resetBtn->visible(), c.reset) << c.name;
    if (c.reset) {
      EXPECT_EQ(screen->resetBtn->title(), c.resetTitle) << c.name;
    }
    EXPECT_TRUE(screen->getBtn->visible()) << c.name;
    EXPECT_EQ(screen->getPoint->visible(), c.mark) << c.name;
    UIManager::PopAllView("Main");
  }
}

TEST_F(Diamond, ARoleChangeRefreshesTheButtonsAndStartingHidesThemAll) {
  role->main().diaNum = 0;
  role->main().diaResetNum = 1;
  FightDiaView* screen = Show();
  ASSERT_TRUE(screen->resetBtn->visible());
  // Queued before the tap. The answer carries the changed role fields, and the buttons must follow
  // from those alone, as the screen is not shown again.
  transport->Queue("/Role/resetFightDiaNum", Ok(Json::array({RoleEntry({{"diaNum", 3}, {"diaResetNum", 0}})})));
  Vouchers(1);
  ASSERT_TRUE(Tap(screen->resetBtn));
  Settle();
  EXPECT_TRUE(screen->fightBtn->visible());
  EXPECT_EQ(screen->fightBtn->title(), "挑战(" + Green(3) + ")");
  EXPECT_FALSE(screen->resetBtn->visible());

  (*role->diaSquad())[0] = 1;
  ASSERT_TRUE(Tap(screen->fightBtn));
  EXPECT_FALSE(screen->fightBtn->visible());
  EXPECT_FALSE(screen->resetBtn->visible());
  EXPECT_FALSE(screen->getBtn->visible());
  // Sent directly, with attempts left, which before a battle would bring the fight button back.
  // During one the refresh must leave the buttons hidden.
  EventCenter::BroadcastAs<Json>(GameEvent::roleChange, Json{{"diaNum", 2}});
  EXPECT_FALSE(screen->fightBtn->visible()) << "nothing while the battle runs";
}

TEST_F(Diamond, TheResetUsesAVoucherAtOnceOrTheAdvertThenTheVoucherPoll) {
  role->main().diaNum = 0;
  role->main().diaResetNum = 0;
  FightDiaView* screen = Show();
  // With no resets left the tap ends in a tip, before a voucher or the advert comes into play.
  ASSERT_TRUE(Tap(screen->resetBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{"今日重置挑战次数已用完"}));
  EXPECT_EQ(Showing<ADConfirmView>(), nullptr);

  role->main().diaResetNum = 1;
  Vouchers(2);
  transport->Queue("/Role/resetFightDiaNum", NoReward());
  ASSERT_TRUE(Tap(screen->resetBtn));
  Settle();
  EXPECT_EQ(Showing<ADConfirmView>(), nullptr) << "vouchers set to be used: never the advert";
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/resetFightDiaNum"}));
  EXPECT_EQ(transport->requests()[0].body, "") << "a call without parameters";
  EXPECT_FALSE(TakeMakeUp()) << "a refused voucher claim gets no compensation";

  // The vouchers are still owned but no longer set to be used, which sends the same button down
  // the advert path.
  Vouchers(2, false);
  ASSERT_TRUE(Tap(screen->resetBtn));
  ADConfirmView* advert = Showing<ADConfirmView>();
  ASSERT_NE(advert, nullptr);
  EXPECT_EQ(advert->tempDesc, "观看广告\n重置挑战?");
  EXPECT_TRUE(CentredOn(advert, screen->resetBtn));
  Settle();
  // The one request is the earlier voucher claim; opening the advert adds none.
  EXPECT_EQ(transport->requests().size(), 1u) << "nothing before the advert reports";
  transport->Queue("/Role/resetFightDiaNum", NoReward());
  ASSERT_TRUE(AdvertReports(false));
  Settle();
  // The list covers the whole test: the voucher claim, then the poll after the advert, then the
  // claim it leads to. The poll has to come before the second claim.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/resetFightDiaNum", "/role/getAdFree", "/Role/resetFightDiaNum"}));
  // The server's answer is the same refusal as for the voucher claim. What differs is that the
  // player has sat through an advert.
  EXPECT_TRUE(TakeMakeUp()) << "a failed claim after the advert opens the compensation screen";
}

TEST_F(Diamond, TheRewardNeedsARecordAndAWarningThenPlaysTheSound) {
  FightDiaView* screen = Show();
  ASSERT_TRUE(Tap(screen->getBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{"暂无奖励可领取"}));
  EXPECT_EQ(Showing<SingleConfirmView>(), nullptr);

  // The record is set while the screen is open and it is not shown again, so the tap has to read
  // the role as it is now.
  role->main().diaDamage = 800;
  role->main().lastDiaTime = TimeExtenstion::GetNowTime(true) - 1;
  ASSERT_TRUE(Tap(screen->getBtn));
  SingleConfirmView* warning = Showing<SingleConfirmView>();
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->view->text(), "确定领取\n不再挑战?");
  EXPECT_EQ(warning->viewCtr->selectedIndex(), 1) << "the warning page";
  EXPECT_TRUE(CentredOn(warning, screen->getBtn));
  // The warning alone sends nothing; the claim goes out only after Confirm.
  EXPECT_TRUE(transport->requests().empty());
  transport->Queue("/Role/getFightDia", Ok(Json::array({RoleEntry({{"diaDamage", 0}})})));
  ASSERT_TRUE(Confirm());
  Settle();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/getFightDia"}));
  // Counted rather than just found, so a sound played twice would fail.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "领取"), 1);
  EXPECT_FALSE(screen->getPoint->visible()) << "the answer's role change refreshed the mark";
}

}  // namespace
}  // namespace battletest
