// The lucky draw: free-draw displays and their countdown, the draws and their cost checks, the
// result overlay's reveal and offers, and the automatic run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/App.h"
#include "core/GameModel.h"
#include "core/TimeExtenstion.h"
#include "data/SysLuckyDraw.h"
#include "platform/engine/clock.h"
#include "platform/engine/prefs.h"
#include "screens/LuckyDrawResultAutoView.h"
#include "screens/LuckyDrawResultItem.h"
#include "screens/LuckyDrawResultView.h"
#include "screens/LuckyDrawView.h"
#include "screens/NewHeroView.h"
#include "view/LoadingView.h"
#include "tests/screens/screen_fixture.h"

namespace {

using screentest::Json;

constexpr const char* kDraw = "/Role/luckyDraw";
// Shipped kinds: 2 gold single 5000, 3 gold ten 45000, 5 diamond single 100; kind 1 has three
// free draws a period, kind 4 one.
constexpr int kGoldSingle = 2, kGoldTen = 3;

class LuckyDrawTest : public screentest::ScreenTest {
 protected:
  // Taken from the game's own time source, in milliseconds, so that end times built from it agree
  // with what the screens compare them to.
  static int64_t Now() { return TimeExtenstion::GetNowTime(true); }

  void Pools(Json pools) { Change(GameEvent::luckyDrawChange, std::move(pools)); }

  // The amounts run 100, 101, 102 and so on, which tells the rewards apart. Type 0 gives item 1,
  // shown as gold; another type gives sysId 7, the turret id that the tests own.
  static Json Rewards(int count, int type = 0) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back({{"type", type}, {"sysId", type == 0 ? 1 : 7}, {"num", 100 + i}});
    return list;
  }
  // A draw answer: the pool state of the kind and the rewards.
  void ReplyDraw(int kind, const Json& rewards, int ouValue = 0, Json items = nullptr, int afterFrames = 1) {
    Json entries = {Entry(GameEvent::luckyDrawChange, Json::array({{{"sysId", kind}, {"num", 1}, {"ouValue", ouValue}}})),
                    Entry(GameEvent::luckyDrawResult, rewards)};
    if (!items.is_null()) entries.push_back(Entry(GameEvent::itemsChange, items));
    Reply(kDraw, entries, afterFrames);
  }

  LuckyDrawResultView* Result() { return UIManager::GetViewClass<LuckyDrawResultView>(ComName::LuckyDrawResult); }
  // The result of one gold draw, revealed, with gold left for another.
  LuckyDrawResultView* ResultOfAGoldDraw() {
    Own({{kGold, 20000}});
    LuckyDraw lucky;
    lucky.sysId = kGoldSingle;
    LuckyDrawResultView::ShowView(&lucky, RoleModel::LuckyDrawResult(Rewards(1)), true);
    Step(4);
    return Result();
  }
  LuckyDrawResultAutoView* Auto() {
    return UIManager::GetViewClass<LuckyDrawResultAutoView>(ComName::LuckyDrawResultAuto);
  }
  // Opens the automatic overlay over the result of one draw of `kind`.
  LuckyDrawResultAutoView* OpenAuto(int kind) {
    LuckyDraw lucky;
    lucky.sysId = kind;
    // 9 is a value the draw answers in these tests do not use, so a later luck value must come
    // from an answer.
    lucky.ouValue = 9;
    return LuckyDrawResultAutoView::ShowView(lucky, RoleModel::LuckyDrawResult(Rewards(1)));
  }
};

TEST_F(LuckyDrawTest, FreeDrawDisplaysCountDownAndFollowThePoolChanges) {
  // The fixed start time makes the countdown texts exact, whatever the real time is.
  engine::Clock::SetFixed(testsupport::kFixedUtcMs, testsupport::kUtcPlus8Ms, true);
  // `num` counts the free draws already used: kind 1 has 3 - 1 = 2 left and kind 4 has 1 - 1 = 0.
  Pools({{{"sysId", 1}, {"num", 1}, {"endtime", Now() + 65'000}}, {{"sysId", 4}, {"num", 1}, {"endtime", 0}}});
  LuckyDrawView* draw = LuckyDrawView::ShowView();
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->freeTimesGold->text(), "2/3");
  EXPECT_EQ(Page(draw->viewCtrGold), 0) << "cooling down";
  EXPECT_EQ(draw->freeTimesDia->text(), "0/1");
  EXPECT_EQ(Page(draw->viewCtrDia), 2) << "no free draw left";

  Frames(1, 0.25f);
  // 65 s less the 0.25 s frame leaves 64.75 s, cut to 64.
  EXPECT_EQ(draw->freeTimeGold->text(), "01:04") << "whole seconds left, shown at the timer's start";
  Frames(4 * 60, 0.25f);
  // 60.25 s have passed and 4.75 s remain, so a 5 on the screen was written by an earlier tick and
  // not by this frame.
  EXPECT_EQ(draw->freeTimeGold->text(), "00:05") << "a tick every second";
  EXPECT_EQ(Page(draw->viewCtrGold), 0);
  // Five more seconds make 65.25 s in all, just past the end time, so the page turns to ready by
  // itself.
  Frames(4 * 5, 0.25f);
  EXPECT_EQ(draw->freeTimeGold->text(), "00:00");
  EXPECT_EQ(Page(draw->viewCtrGold), 1) << "ready without reopening the screen";

  // A pool change redraws the pool it names.
  Pools({{{"sysId", 4}, {"num", 0}}});
  EXPECT_EQ(draw->freeTimesDia->text(), "1/1");
  EXPECT_EQ(Page(draw->viewCtrDia), 1);
  // The daily reset redraws both.
  role->main().luckys["1"].num = 3;
  // The model was written to directly, which tells no view. The new lastWeeTime is what makes the
  // screen read it, and 3 - 3 gives "0/3".
  Change(GameEvent::roleChange, {{"lastWeeTime", 1}});
  EXPECT_EQ(draw->freeTimesGold->text(), "0/3");
  EXPECT_EQ(Page(draw->viewCtrGold), 2);
}

TEST_F(LuckyDrawTest, TheOddsButtonsShowTheOddsOfTheirPool) {
  LuckyDrawView* draw = LuckyDrawView::ShowView();
  EXPECT_TRUE(Tap(draw->goldProBtn));
  EXPECT_EQ(HelpText(), SysLuckyDrawController::GetBySysId(1)->desc);
  // The first popup is closed so that the second text cannot be read from it.
  ui::Root::inst().HidePopup();
  EXPECT_TRUE(Tap(draw->diaProBtn));
  EXPECT_EQ(HelpText(), SysLuckyDrawController::GetBySysId(4)->desc);
}

TEST_F(LuckyDrawTest, TheFreeButtonWaitsForTheCooldownThenDrawsTheFreeKind) {
  // No free draw has been used yet, so the refusal can come from the cooldown alone.
  Pools({{{"sysId", 1}, {"num", 0}, {"endtime", Now() + 5'000}}});
  LuckyDrawView* draw = LuckyDrawView::ShowView();
  EXPECT_TRUE(Tap(draw->freeBtnGold));
  EXPECT_EQ(tips, std::vector<std::string>{"冷却中，请稍后再试"});
  EXPECT_EQ(SentCount(kDraw), 0u);

  // An end time of 0 means no cooldown. With one draw used, two are still free.
  Pools({{{"sysId", 1}, {"num", 1}, {"endtime", 0}}});
  ReplyDraw(1, Rewards(1));
  EXPECT_TRUE(Tap(draw->freeBtnGold));
  Step();
  EXPECT_EQ(Sent(kDraw), (Json{{"sysId", 1}}));
  LuckyDrawResultView* result = Result();
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(Showing(ComName::LuckyDrawResult));
  EXPECT_EQ(Page(result->viewCtr), LuckyDrawResultView::kFreePage);
  EXPECT_EQ(result->title->text(), "免费金币召唤");
  EXPECT_FALSE(result->ouGroup->visible()) << "a single draw hides the luck value";
  Step(3);
  EXPECT_TRUE(result->okBtn->visible());
  EXPECT_FALSE(result->drawBtn->visible()) << "no draw again for a free kind";
  EXPECT_FALSE(result->autoBtn->visible());
  EXPECT_TRUE(Tap(result->okBtn));
  EXPECT_FALSE(Showing(ComName::LuckyDrawResult));
}

TEST_F(LuckyDrawTest, APaidDrawNeedsOneCostAndTheOverlayOffersByWhatIsLeft) {
  struct Case {
    int goldLeft;  // after the draw
    int page;
    bool autoOffered;
  };
  LuckyDrawView* draw = LuckyDrawView::ShowView();
  // One gold below the cost of 5000.
  Own({{kGold, 4999}});
  EXPECT_TRUE(Tap(draw->singleBtnGold));
  EXPECT_EQ(tips, std::vector<std::string>{RedText("金币不足")});
  EXPECT_EQ(SentCount(kDraw), 0u);

  // What counts is the gold left after the draw: 10000 pays for two more and offers the automatic
  // run, while 9999 pays for one and offers just another draw.
  for (const Case c : {Case{10000, LuckyDrawResultView::kAutoPage, true}, Case{9999, LuckyDrawResultView::kAgainPage, false}}) {
    // Exactly one cost is enough to draw, and both rounds start from it.
    Own({{kGold, 5000}});
    ReplyDraw(kGoldSingle, Rewards(1), 0, Items({{kGold, c.goldLeft}}));
    EXPECT_TRUE(Tap(draw->singleBtnGold));
    Step(6);
    LuckyDrawResultView* result = Result();
    ASSERT_TRUE(Showing(ComName::LuckyDrawResult)) << c.goldLeft;
    EXPECT_EQ(Page(result->viewCtr), c.page) << c.goldLeft;
    EXPECT_TRUE(result->drawBtn->visible()) << c.goldLeft;
    EXPECT_EQ(result->autoBtn->visible(), c.autoOffered) << c.goldLeft;
    // Closed so that the next round's check cannot be met by the overlay of this one.
    result->Close();
  }
  // The tap with 4999 gold sent nothing, so index 1 is the second round's draw.
  EXPECT_EQ(Sent(kDraw, 1), (Json{{"sysId", kGoldSingle}}));
}

TEST_F(LuckyDrawTest, ATenDrawCountsTheLuckValueUpWhileTheRewardsAreRevealed) {
  Own({{kGold, 50000}});
  LuckyDrawView* draw = LuckyDrawView::ShowView();
  ReplyDraw(kGoldTen, Rewards(10), 40);
  EXPECT_TRUE(Tap(draw->tenBtnGold));
  Frames(1, 0.125f);  // the answer is applied in the frame after the send
  LuckyDrawResultView* result = Result();
  ASSERT_TRUE(Showing(ComName::LuckyDrawResult));
  EXPECT_TRUE(result->ouGroup->visible());
  EXPECT_EQ(result->list->numItems(), 10);
  // The count-up lasts as long as the ten reveals, 10 x 0.25 = 2.5 s. Halfway, the value must lie
  // strictly between 0 and 40.
  Frames(10, 0.125f);  // 1.25 s of 2.5
  const int midway = std::stoi(result->ouValue->text());
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 40);
  // 19 frames make 2.375 s, so the reveal is still running. The twentieth reaches 2.5 s, where the
  // value is final and the button appears.
  Frames(9, 0.125f);
  EXPECT_FALSE(result->okBtn->visible());
  Frames(1, 0.125f);
  EXPECT_EQ(result->ouValue->text(), "40");
  EXPECT_TRUE(result->okBtn->visible()) << "after ten reveals of 0.25 s";
  EXPECT_EQ(result->title->text(), "金币十连召唤");
}

TEST_F(LuckyDrawTest, TheLuckValueStartsFromZeroAtEveryShowing) {
  LuckyDraw lucky;
  lucky.sysId = kGoldTen;
  lucky.ouValue = 40;
  LuckyDrawResultView::ShowView(&lucky, RoleModel::LuckyDrawResult(Rewards(10)), true);
  // Read before any frame has run, so a 40 set at once or left from an earlier showing would be
  // seen.
  EXPECT_EQ(Result()->ouValue->text(), "0");
}

TEST_F(LuckyDrawTest, CellsRevealInTurnWithAThrottledSoundAndATurretOpensItsOverlay) {
  // The turret reward below carries 7 as its sysId, and that is the id of this owned turret, not
  // of its kind, which is 2.
  OwnTurret(Turret(7, 2));
  Json rewards = Rewards(3);
  rewards.push_back({{"type", 1}, {"sysId", 7}, {"num", 1}});
  LuckyDraw lucky;
  lucky.sysId = kGoldTen;
  LuckyDrawResultView::ShowView(&lucky, RoleModel::LuckyDrawResult(rewards), true);
  LuckyDrawResultView* result = Result();
  auto cell = [&](int i) { return result->list->GetChildAt(static_cast<size_t>(i)); };
  EXPECT_FLOAT_EQ(cell(1)->scaleX(), 0) << "waiting for its turn";
  // The cell's class is fetched from the list child to reach its parts.
  auto* first = UIManager::AddComponent<LuckyDrawResultItem>(static_cast<ui::Component*>(cell(0).get()));
  EXPECT_EQ(first->title->text(), "金币");
  EXPECT_EQ(first->num->text(), "x100");
  EXPECT_EQ(Page(first->itemViewCtr), 0);
  // 14 x 0.05 = 0.7 s covers the reveals at 0, 0.25 and 0.5 s. The turret is due at 0.75 s, so its
  // overlay must not be open yet.
  Frames(14, 0.05f);
  EXPECT_EQ(sounds, (std::vector<std::string>{"抽卡", "抽卡", "抽卡"})) << "0.25 s apart: each sounds";
  EXPECT_FALSE(Showing(ComName::NewHero));
  // Now at 0.8 s. The turret plays its own sound in place of "抽卡".
  Frames(2, 0.05f);
  EXPECT_EQ(sounds.back(), "SSR");
  EXPECT_TRUE(Showing(ComName::NewHero));
  EXPECT_EQ(NewHeroView::newHeroId, 7);
  EXPECT_EQ(Page(UIManager::AddComponent<LuckyDrawResultItem>(static_cast<ui::Component*>(cell(3).get()))->viewCtr), 1);
}

TEST_F(LuckyDrawTest, DrawAgainChecksTheCostDrawsTheSameKindAndReplaysTheReveal) {
  LuckyDrawResultView* result = ResultOfAGoldDraw();
  ASSERT_TRUE(result->drawBtn->visible());

  // Two rewards where the first draw had one: a size of 2 shows that the new result replaced the
  // old, as adding to it would give 3.
  ReplyDraw(kGoldSingle, Rewards(2), 0, Items({{kGold, 15000}}));
  EXPECT_TRUE(Tap(result->drawBtn));
  // Long enough for the answer to be applied but not for both rewards to be revealed.
  Step(2);
  EXPECT_EQ(Sent(kDraw), (Json{{"sysId", kGoldSingle}}));
  EXPECT_EQ(LuckyDrawResultView::result.size(), 2u);
  EXPECT_EQ(result->list->numItems(), 2);
  EXPECT_FALSE(result->okBtn->visible()) << "the reveal replays";
  Step(6);
  EXPECT_TRUE(result->okBtn->visible());

  Own({{kGold, 100}});
  EXPECT_TRUE(Tap(result->drawBtn));
  EXPECT_EQ(tips.back(), RedText("金币不足"));
  // Still the one request from before, so the refused tap sent nothing.
  EXPECT_EQ(SentCount(kDraw), 1u);
}

// The loading overlay covers the screen from the moment the draw is sent, transparent for its
// first half second: the player cannot leave the result while its answer is on the way.
TEST_F(LuckyDrawTest, WhileADrawAgainIsOnItsWayTouchesOnTheResultLandOnTheLoadingOverlay) {
  LuckyDrawResultView* result = ResultOfAGoldDraw();
  ASSERT_TRUE(result->okBtn->visible() && result->autoBtn->visible());

  // The answer waits 20 frames, which keeps the request open while the buttons are tried.
  ReplyDraw(kGoldSingle, Rewards(1), 0, Items({{kGold, 15000}}), 20);
  EXPECT_TRUE(Touch(result->drawBtn));
  auto* overlay = UIManager::GetViewClass<LoadingView>(ComName::Loading);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(Showing(ComName::Loading));
  EXPECT_EQ(overlay->view->alpha(), 0) << "still transparent";
  // The overlay is invisible at this point but must still take the touch at the centre of each
  // button.
  for (ui::Button* button : {result->okBtn, result->autoBtn, result->drawBtn}) {
    // The hit may be a part inside the overlay, so the parents are followed up until the overlay's
    // view is met. Reaching null instead would mean that the touch got past it.
    const auto landed = ui::Root::inst().HitTest(button->LocalToRoot(button->size() / 2));
    const ui::Object* o = landed.get();
    while (o != nullptr && o != overlay->view) o = o->parent();
    EXPECT_EQ(o, overlay->view) << button->name();
    EXPECT_FALSE(Touch(button)) << button->name();
  }
  EXPECT_TRUE(Showing(ComName::LuckyDrawResult));
  EXPECT_FALSE(Showing(ComName::LuckyDrawResultAuto));
  // The second touch on the draw button in the loop must not have sent another draw.
  EXPECT_EQ(SentCount(kDraw), 1u);

  // Enough steps for the delayed answer, the closing of the loading overlay and the new reveal.
  Step(30);
  EXPECT_FALSE(Showing(ComName::Loading));
  ASSERT_TRUE(result->okBtn->visible());
  EXPECT_TRUE(Touch(result->okBtn));
  EXPECT_FALSE(Showing(ComName::LuckyDrawResult)) << "once answered, the same touch closes the result";
}

TEST_F(LuckyDrawTest, AutomaticRunsStopAtTheChosenCountOrTheMeans) {
  struct Case {
    const char* name;
    int gold;
    ui::Button* LuckyDrawResultAutoView::*button;
    // The smaller of the chosen count and the gold divided by 5000: 35000 pays for 7 of 20, 15000
    // for 3, and 45000 for 9 where 5 were chosen.
    size_t draws;
  };
  const Case cases[] = {
      {"20 chosen, means for 7", 35000, &LuckyDrawResultAutoView::auto20Btn, 7},
      {"all affordable, means for 3", 15000, &LuckyDrawResultAutoView::autoAllBtn, 3},
      {"5 chosen, means for 9", 45000, &LuckyDrawResultAutoView::auto5Btn, 5},
  };
  // With the pause skipped, a whole run fits into the few steps given below.
  engine::Prefs::SetInt("SKIP", 1);
  for (const Case& c : cases) {
    transport->Drop();
    // The request count runs on over the cases, so each one is measured from its own start.
    const size_t before = SentCount(kDraw);
    Own({{kGold, c.gold}});
    LuckyDrawResultAutoView* run = OpenAuto(kGoldSingle);
    EXPECT_EQ(run->maxNum, c.gold / 5000) << c.name;
    // The luck values go 20, 21 and up, so the text after two steps tells that exactly the first
    // answer has been applied.
    for (size_t i = 0; i < c.draws; ++i) ReplyDraw(kGoldSingle, Rewards(1), 20 + static_cast<int>(i));
    EXPECT_TRUE(Tap(run->*c.button)) << c.name;
    EXPECT_EQ(Page(run->viewCtr), LuckyDrawResultAutoView::kRunningPage);
    Step(2);
    EXPECT_EQ(run->times->text(), "连抽次数:1/" + std::to_string(c.draws)) << c.name;
    EXPECT_EQ(run->ouValue->text(), "20");
    // More steps than the run needs, so that a draw beyond the limit would show in the count.
    Step(static_cast<int>(c.draws) * 3);
    EXPECT_EQ(SentCount(kDraw) - before, c.draws) << c.name;
    EXPECT_EQ(Page(run->viewCtr), LuckyDrawResultAutoView::kIdlePage) << c.name;
    // `stop` is also set when a run ends by itself, not just after the stop button.
    EXPECT_TRUE(run->stop);
    EXPECT_EQ(run->times->text(), "连抽次数:" + std::to_string(c.draws) + "/" + std::to_string(c.draws))
        << "the counter keeps the last count";
    run->Close();
  }
}

TEST_F(LuckyDrawTest, TheSkipPreferenceDecidesThePauseBetweenDraws) {
  for (int skip : {0, 1}) {
    const size_t before = SentCount(kDraw);
    engine::Prefs::SetInt("SKIP", skip);
    // 10000 gold limits the ten chosen draws to two, which leaves a single pause to measure.
    Own({{kGold, 10000}});
    LuckyDrawResultAutoView* run = OpenAuto(kGoldSingle);
    EXPECT_EQ(run->skipBtn->title(), skip ? "跳过动画:是" : "跳过动画:否");
    ReplyDraw(kGoldSingle, Rewards(1));
    ReplyDraw(kGoldSingle, Rewards(1));
    EXPECT_TRUE(Tap(run->auto10Btn));
    Frames(1, 0.125f);  // the answer is applied in the frame after the send
    ASSERT_EQ(run->curNum, 1) << skip;
    // Time is counted from the applied answer in frames of 0.125 s. Without skipping, the next
    // draw is due after four of them: 1 + 2 + 1 = 0.5 s.
    Frames(1, 0.125f);
    if (skip) {
      EXPECT_EQ(SentCount(kDraw) - before, 2u) << "the next draw starts at once";
    } else {
      EXPECT_EQ(SentCount(kDraw) - before, 1u);
      Frames(2, 0.125f);
      EXPECT_EQ(SentCount(kDraw) - before, 1u) << "0.375 s later it still waits";
      Frames(1, 0.125f);
      EXPECT_EQ(SentCount(kDraw) - before, 2u) << "half a second after the answer";
    }
    // The second draw is answered before closing, so its answer is not left over for the next
    // round.
    Step(4);
    run->Close();
  }
  // The button flips the preference and its text.
  LuckyDrawResultAutoView* run = OpenAuto(kGoldSingle);
  // The last round left the preference at 1. The default of -1 below would show up if the key were
  // missing.
  EXPECT_TRUE(Tap(run->skipBtn));
  EXPECT_EQ(engine::Prefs::GetInt("SKIP", -1), 0);
  EXPECT_EQ(run->skipBtn->title(), "跳过动画:否");
}

TEST_F(LuckyDrawTest, RunsEndOnAStopAFailureOrMissingMeansAndNeverOpenTheTurretOverlay) {
  engine::Prefs::SetInt("SKIP", 1);
  OwnTurret(Turret(7, 2));
  // Stop pressed while a draw is on its way: it ends once the answer is applied.
  Own({{kGold, 50000}});
  LuckyDrawResultAutoView* run = OpenAuto(kGoldSingle);
  // The reward is the owned turret, which would open the new-turret overlay in a normal result.
  ReplyDraw(kGoldSingle, Rewards(1, 1));
  EXPECT_TRUE(Tap(run->auto5Btn));
  // Pressed before any frame has run, so the first draw is still unanswered. Its answer is applied
  // all the same, and the other four draws are not made.
  EXPECT_TRUE(Tap(run->stopBtn));
  Step(4);
  EXPECT_EQ(SentCount(kDraw), 1u);
  EXPECT_EQ(run->curNum, 0) << "reset after the applied answer";
  // The text keeps 1/5 although curNum is already back to 0.
  EXPECT_EQ(run->times->text(), "连抽次数:1/5");
  EXPECT_FALSE(Showing(ComName::NewHero)) << "a turret in a run opens no overlay";
  EXPECT_EQ(sounds, std::vector<std::string>{"SSR"});

  // A refused draw.
  Refuse(kDraw);
  EXPECT_TRUE(Tap(run->auto5Btn));
  Step(3);
  EXPECT_EQ(tips.back(), "网络异常，请重试");
  EXPECT_EQ(Page(run->viewCtr), LuckyDrawResultAutoView::kIdlePage);

  // The means run out: the second draw is not sent.
  ReplyDraw(kGoldSingle, Rewards(1), 0, Items({{kGold, 4000}}));
  EXPECT_TRUE(Tap(run->auto10Btn));
  Step(5);
  // Counted over the whole test: the stopped draw, the refused one and this one.
  EXPECT_EQ(SentCount(kDraw), 3u);
  EXPECT_EQ(tips.back(), RedText("金币不足"));
  EXPECT_EQ(Page(run->viewCtr), LuckyDrawResultAutoView::kIdlePage);

  // Nothing affordable.
  run->Close();
  // Opened again with 4000 gold, so not even one draw can be paid. The tip differs from the one
  // for a run that gets too poor on its way.
  run = OpenAuto(kGoldSingle);
  EXPECT_TRUE(Tap(run->autoAllBtn));
  EXPECT_EQ(tips.back(), "资源不足");
  EXPECT_EQ(SentCount(kDraw), 3u);
}

TEST_F(LuckyDrawTest, ClosingTheOverlayEndsTheRun) {
  Own({{kGold, 50000}});
  LuckyDrawResultAutoView* run = OpenAuto(kGoldSingle);
  ReplyDraw(kGoldSingle, Rewards(1));
  // A second answer is ready, so a run that went on after closing would not stop for lack of one.
  ReplyDraw(kGoldSingle, Rewards(1));
  EXPECT_TRUE(Tap(run->auto5Btn));
  EXPECT_TRUE(Tap(run->backBtn));
  // Time enough for the first answer and for the pause before a second draw.
  Step(12);
  EXPECT_EQ(SentCount(kDraw), 1u) << "no draw after the overlay closed";
}

TEST_F(LuckyDrawTest, TheResultOverlayLeadsToTheAutomaticRunWithItsDraw) {
  Own({{kGold, 20000}});
  LuckyDraw lucky;
  lucky.sysId = kGoldSingle;
  lucky.ouValue = 33;
  LuckyDrawResultView::ShowView(&lucky, RoleModel::LuckyDrawResult(Rewards(2)), true);
  Step(6);
  EXPECT_TRUE(Tap(Result()->autoBtn));
  EXPECT_FALSE(Showing(ComName::LuckyDrawResult));
  LuckyDrawResultAutoView* run = Auto();
  ASSERT_TRUE(Showing(ComName::LuckyDrawResultAuto));
  EXPECT_EQ(run->title->text(), "金币召唤");
  // The luck value and both rewards are handed over from the result overlay; no draw has been made
  // in this test.
  EXPECT_EQ(run->ouValue->text(), "33");
  EXPECT_EQ(run->list->numItems(), 2);
  EXPECT_FLOAT_EQ(run->list->GetChildAt(0)->scaleX(), 1) << "the previous rewards at full size at once";
  // 20000 / 5000 = 4 draws can be paid.
  EXPECT_EQ(run->maxNum, 4);
  EXPECT_EQ(Page(run->viewCtr), LuckyDrawResultAutoView::kIdlePage);
}

TEST_F(LuckyDrawTest, AResultWithoutItsPoolStateShowsOnlyTheRewards) {
  // Without the pool state the kind is unknown, so there is nothing to draw again and the overlay
  // falls back to the free page.
  LuckyDrawResultView::ShowView(nullptr, RoleModel::LuckyDrawResult(Rewards(1)), true);
  LuckyDrawResultView* result = Result();
  Step(4);
  EXPECT_EQ(Page(result->viewCtr), LuckyDrawResultView::kFreePage);
  EXPECT_TRUE(result->okBtn->visible());
  EXPECT_FALSE(result->drawBtn->visible());
  // With false as the last argument the stored result is still replaced, here by an empty one.
  LuckyDrawResultView::ShowView(nullptr, {}, false);
  EXPECT_TRUE(LuckyDrawResultView::result.empty()) << "stored without showing";
}

// Start-up installs the result overlay as the player model's draw-result hook.
class LuckyDrawStartup : public testsupport::EngineTest {};

TEST_F(LuckyDrawStartup, TheModelsDrawResultsOpenTheOverlay) {
  App* app = engine::SceneObject::Create("App")->AddBehaviour<App>(App::SceneValues{});
  // The limit of ten frames turns a start-up that never finishes into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 10 && !app->startupFinished(); ++i) Frames(1);
  ASSERT_TRUE(app->startupFinished());
  RoleModel* role = GameModel::Get<RoleModel>();
  ASSERT_NE(role, nullptr);
  // The model method is called directly with no pool entry and no request, so the overlay can open
  // just through the installed hook.
  role->LuckyDrawResult(Json::array(), Json::array({{{"type", 0}, {"sysId", 1}, {"num", 5}}}), true);
  EXPECT_TRUE(UIManager::IsShowing(ComName::LuckyDrawResult));
  EXPECT_EQ(LuckyDrawResultView::result.size(), 1u);
}

}  // namespace
