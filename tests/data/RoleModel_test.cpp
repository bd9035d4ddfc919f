// The player model's state: the merges of the server's change entries and the events they
// re-announce, the pipeline's item hooks with their staggered announcements, the access token,
// the local squads and registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/AppHotfix.h"
#include "core/TimerManager.h"
#include "data/EmailModel.h"
#include "data/RedPointModel.h"
#include "data/SysGlobal.h"
#include "data/UserModel.h"
#include "net/RoleController.h"
#include "platform/engine/application.h"
#include "platform/engine/prefs.h"
#include "platform/ui/ui.h"
#include "tests/data/role_fixture.h"
#include "tests/support/press.h"
#include "view/TipWindow.h"
#include "view/UIManager.h"

namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// Records what the player model announces again after a merge. Change() delivers a single event
// straight to the models, while Answer() runs a whole server answer through the pipeline, whose
// hooks compare item counts before and after; only the second way leads to itemChange
// announcements.
class RoleModelTest : public testsupport::RoleTest {
 protected:
  void SetUp() override {
    RoleTest::SetUp();
    // These events carry no arguments, so one list of names is enough to show which came and in
    // what order.
    for (GameEvent e : {GameEvent::vipLevelChange, GameEvent::squadChange, GameEvent::weeTimeChange,
                        GameEvent::goldChange, GameEvent::diaChange, GameEvent::adFreeChange,
                        GameEvent::adScoreChange}) {
      EventCenter::AddListener(e, EventCenter::Callback<>([this, e] { announced.emplace_back(GameEventName(e)); }));
    }
    // Carries two numbers, the item's id and the difference: "3:5" is item 3 gaining 5, "2:-20" is
    // item 2 losing 20.
    EventCenter::AddListener(GameEvent::itemChange, EventCenter::Callback<int32_t, int32_t>([this](int s, int n) {
                               itemEvents.push_back(std::to_string(s) + ":" + std::to_string(n));
                             }));
  }

  // Names of the resource, VIP, squad and reset events, in order of arrival. Tests clear it
  // between steps.
  Strings announced;
  // Kept apart from the names above, since these arrive later, from timers.
  Strings itemEvents;
};

// The order of the events is the model's own, not the payload's: the first row lists the squad
// first and the VIP level last, yet the VIP event leads. The VIP event needs a level that differs,
// while the squad event follows whenever the key is present, even with the same squad.
TEST_F(RoleModelTest, RoleChangeMergesByNameAndAnnouncesVipSquadAndResetInThatOrder) {
  const struct {
    const char* what;
    Json payload;
    Strings events;
  } cases[] = {
      {"every key", {{"squad", {1, 0, 2}}, {"lastWeeTime", 5}, {"vip", 2}},
       {"vipLevelChange", "squadChange", "weeTimeChange"}},
      {"the same squad and VIP level", {{"squad", {1, 0, 2}}, {"vip", 2}}, {"squadChange"}},
      {"other fields", {{"playerName", "Ann"}, {"quickNum", 3}}, {}},
      {"not an object", Json::array({1}), {}},
  };
  // Rows share one player without a reset, so the second can repeat values the first has set, and
  // the checks after the loop see what all four rows left behind.
  for (const auto& c : cases) {
    announced.clear();
    Change(GameEvent::roleChange, c.payload);
    EXPECT_EQ(announced, c.events) << c.what;
  }
  // Still the first row's squad: later payloads without the key, and the one that is no object,
  // leave it alone.
  EXPECT_EQ(role->main().squad, (std::vector<int32_t>{1, 0, 2}));
  EXPECT_EQ(role->main().vip, 2);
  EXPECT_EQ(role->main().lastWeeTime, 5);
  EXPECT_EQ(role->main().GetName(), "Ann");
  EXPECT_EQ(role->main().quickNum, 3);
}

TEST_F(RoleModelTest, ItemsChangeAnnouncesEachNamedResourceRightAfterItsOwnChangedMerge) {
  // An item never mentioned counts as 0, so going to 0 is no difference. The entry is created all
  // the same.
  Change(GameEvent::itemsChange, Items({{kGold, 0}}));
  EXPECT_TRUE(announced.empty()) << "a first mention of 0 is no change";
  EXPECT_EQ(role->itemDict.count(kGold), 1u);

  // Item 21 has no event of its own and is merged silently; the other four are announced in
  // payload order.
  Change(GameEvent::itemsChange, Items({{kGold, 10}, {kDia, 5}, {kAdFree, 1}, {kVipExp, 7}, {21, 4}}));
  EXPECT_EQ(announced, (Strings{"goldChange", "diaChange", "adFreeChange", "adScoreChange"}));
  EXPECT_EQ(role->GetItemNum(21), 4);

  announced.clear();
  // Diamonds repeat their count; the element without an id is skipped, the others still merge.
  Change(GameEvent::itemsChange,
         Json::array({{{"sysId", kDia}, {"num", 5}}, {{"num", 99}}, {{"sysId", kGold}, {"num", 0}}, {{"sysId", 21}, {"num", 1}}}));
  // Gold falls from 10 to 0 and is announced. Diamonds stay at 5 and are not.
  EXPECT_EQ(announced, Strings{"goldChange"});
  EXPECT_EQ(role->GetItemNum(kGold), 0);
  EXPECT_EQ(role->itemDict.count(kGold), 1u) << "an item that drops to 0 stays";
  EXPECT_EQ(role->GetItemNum(21), 1);
  // The element without an id must be dropped, not stored under a default id of 0.
  EXPECT_EQ(role->itemDict.count(0), 0u);
  EXPECT_TRUE(log.Contains("item without a sysId"));
}

// A skipped entry is described by its kind and size only, so player data cannot reach the log. The
// payloads hold a marker text, and "secret-text" is the 11 bytes named in the third line.
TEST_F(RoleModelTest, SkippedEntriesLogWhatAndWhyButNeverTheirContent) {
  const struct {
    GameEvent event;
    Json data;
    const char* line;
  } cases[] = {
      {GameEvent::roleChange, Json::array({"secret-text"}),
       "RoleModel: player record that is not an object skipped (an array of 1 element)"},
      {GameEvent::itemsChange, Json::array({{{"num", 1}, {"note", "secret-text"}}}),
       "RoleModel: item without a sysId skipped (an object of 2 members)"},
      {GameEvent::heroesChange, "secret-text", "RoleModel: turrets that are not a list skipped (a string of 11 bytes)"},
      {GameEvent::heroChange, {{"name", "secret-text"}}, "RoleModel: turret without an id skipped (an object of 1 member)"},
  };
  for (const auto& c : cases) {
    // Without this, a line logged for an earlier row could satisfy the check.
    log.Clear();
    Change(c.event, c.data);
    EXPECT_TRUE(log.Contains(c.line)) << c.data;
    // Looks for part of the marker, so a shortened copy of the content would be found too.
    EXPECT_FALSE(log.Contains("secret")) << c.data;
  }
}

// A payload that reaches the player model without being an object leaves a "player record" line in
// the log. Its absence shows that the answer was refused as a whole and no merge was tried.
TEST_F(RoleModelTest, AnAnswerNestingTooDeepIsRefusedBeforeAnyModelSeesIt) {
  // Opening and closing brackets match, so the text is well formed and its depth is the only
  // reason to refuse it.
  std::string deep(70000, '[');
  deep += std::string(70000, ']');
  transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200,"data":[{"change":1101,"data":)" + deep + "}]}"));
  const Result result = Await(RoleController::GetDailyReward());
  EXPECT_EQ(result.code, StatusCode::JSONParsingExceptions);
  EXPECT_TRUE(log.Contains("nested deeper than"));
  EXPECT_FALSE(log.Contains("player record"));
}

// Each type has three counters for levels and three for stars, and they are cumulative: turrets of
// at least level 10, 30 and 50, and of at least 3, 5 and 7 stars.
TEST_F(RoleModelTest, TurretMergesRebuildTheLevelAndStarCounters) {
  Change(GameEvent::heroesChange, Json::array({
                                      {{"id", 1}, {"sysId", 4}, {"level", 9}, {"star", 2}},
                                      {{"id", 2}, {"sysId", 4}, {"level", 10}, {"star", 3}},
                                      {{"id", 3}, {"sysId", 4}, {"level", 30}, {"star", 5}},
                                      {{"id", 4}, {"sysId", 4}, {"level", 50}, {"star", 7}},
                                      {{"sysId", 5}, {"level", 80}},  // no id: skipped
                                  }));
  EXPECT_EQ(role->GetHeroNum(), 4);
  // Levels 9, 10, 30 and 50: three reach 10, two reach 30, one reaches 50. The stars 2, 3, 5 and 7
  // fall the same way.
  EXPECT_EQ(role->heroLvCache.at(4), (std::array<int32_t, 3>{3, 2, 1}));
  EXPECT_EQ(role->heroStarCache.at(4), (std::array<int32_t, 3>{3, 2, 1}));
  // The element without an id is not counted either, so its type has no entry at all.
  EXPECT_EQ(role->heroLvCache.count(5), 0u);

  // One turret merged by field name; the counters follow.
  Change(GameEvent::heroChange, {{"id", 1}, {"level", 12}, {"name", "Fido"}});
  // Level 9 to 12 crosses the first limit only, so 3 becomes 4 and the others stay.
  EXPECT_EQ(role->heroLvCache.at(4), (std::array<int32_t, 3>{4, 2, 1}));
  ASSERT_NE(role->GetHero(1), nullptr);
  // The change named no type; a field left out keeps its value.
  EXPECT_EQ(role->GetHero(1)->sysId, 4);
  EXPECT_EQ(role->GetHero(1)->name, "Fido");
}

TEST_F(RoleModelTest, PoolsMergeUnderTheirDecimalIdAndClaimedAchievementsAppend) {
  Change(GameEvent::luckyDrawChange, Json::array({{{"sysId", 3}, {"num", 1}, {"endtime", 1767614400000}}}));
  // The first element adds one field to the known pool and leaves its num and endtime. The second
  // has no id and is dropped, so its num of 2 must not show up anywhere.
  Change(GameEvent::luckyDrawChange, Json::array({{{"sysId", 3}, {"ouValue", 40}}, {{"num", 2}}}));
  ASSERT_EQ(role->main().luckys.size(), 1u);
  const LuckyDraw& pool = role->main().luckys.at("3");
  EXPECT_EQ(pool.num, 1);
  EXPECT_EQ(pool.endtime, 1767614400000);
  EXPECT_EQ(pool.ouValue, 40);

  Change(GameEvent::achiDone, Json::array({7, 8}));
  Change(GameEvent::achiDone, Json::array({7}));
  // Claims are appended as they come and a repeated one is kept, so the list's length is not the
  // number of different achievements.
  EXPECT_EQ(role->main().achis, (std::vector<int32_t>{7, 8, 7}));
}

// The differences are taken between the counts before and after the whole answer. VIP experience
// moves to the front; the others keep their payload order.
TEST_F(RoleModelTest, AnAnswersItemDifferencesPutVipExperienceFirstAndLeaveUnchangedCountsOut) {
  // Sets the counts the next answer is compared with: gold 500 then becomes 600, a difference of
  // 100.
  Answer(Json::array({Entry(GameEvent::itemsChange, Items({{kGold, 500}, {kDia, 100}, {kVipExp, 10}, {10, 4}}))}));
  Frames(5, 0.1f);
  // The first answer announces its own items, which are not the subject here.
  itemEvents.clear();

  // Gold +100, diamonds -20, VIP experience +5, vouchers first seen, sweep tickets unchanged.
  const Result result = Answer(Json::array({Entry(
      GameEvent::itemsChange, Items({{kGold, 600}, {kDia, 80}, {kVipExp, 15}, {kAdFree, 2}, {10, 4}}))}));
  // Vouchers were unknown before and count from 0, hence 2. Item 10 stays at 4 and is left out.
  EXPECT_EQ(Pairs(result.items), (std::vector<std::pair<int, int>>{{kVipExp, 5}, {kGold, 100}, {kDia, -20}, {kAdFree, 2}}));
  // The model's working copy lasts for one answer only. Left behind, it could be handed to the
  // next answer as well.
  EXPECT_FALSE(role->itemChange.has_value());

  // An answer without item changes reports none.
  EXPECT_TRUE(Answer(Json::array({Entry(GameEvent::roleChange, {{"vip", 1}})})).items.empty());
}

TEST_F(RoleModelTest, ItemChangesAreAnnouncedPointThreeSecondsApartOnGameTimeAndWaitWhilePaused) {
  // Sent outside an answer, so it only sets the starting counts and leads to no itemChange
  // announcement.
  Change(GameEvent::itemsChange, Items({{kGold, 500}, {kDia, 100}}));
  // Stops game time while frames go on running.
  engine::Time::SetTimeScale(0);
  Answer(Json::array({Entry(GameEvent::itemsChange, Items({{kGold, 600}, {kDia, 80}, {kVipExp, 5}}))}));
  // A later answer does not change what the pending announcements carry.
  Change(GameEvent::itemsChange, Items({{kGold, 1}}));
  // Two seconds of frames would release all three announcements if the delays ran on real time.
  Frames(20, 0.1f);
  EXPECT_EQ(itemEvents, Strings{"3:5"}) << "the one due at once comes; the later ones wait for game time";

  engine::Time::SetTimeScale(1);
  // The announcements are due at 0, 0.3 and 0.6 s of game time. The steps add up, so the checks
  // fall at 0.2, 0.4, 0.5 and 0.7 s, beside the due times and not on them.
  const struct {
    int frames;  // of 0.1 s
    Strings seen;
  } steps[] = {
      {2, {"3:5"}},  // 0.2 s
      {2, {"3:5", "1:100"}},  // 0.4 s
      {1, {"3:5", "1:100"}},  // 0.5 s
      {2, {"3:5", "1:100", "2:-20"}},  // 0.7 s
  };
  for (const auto& s : steps) {
    Frames(s.frames, 0.1f);
    EXPECT_EQ(itemEvents, s.seen) << engine::Time::time();
  }
}

TEST_F(RoleModelTest, PendingItemAnnouncementsAreCancelledByTheNextRegistration) {
  // Gold is due at once and diamonds 0.3 s later, so one frame of 0.1 s leaves exactly one
  // announcement waiting.
  Answer(Json::array({Entry(GameEvent::itemsChange, Items({{kGold, 1}, {kDia, 2}}))}));
  Frames(1, 0.1f);
  EXPECT_EQ(itemEvents, Strings{"1:1"});
  GameModel::Init();  // logging out
  // A full second, well past the due time: a timer that survived the log-out would have fired and
  // shown the old player's change.
  Frames(10, 0.1f);
  EXPECT_EQ(itemEvents, Strings{"1:1"});
  ASSERT_EQ(TimerManager::usingTimers().size(), 1u) << "only the badge model's polling";
  // Compares the timer itself, so a left-over item timer cannot pass for the polling one.
  EXPECT_EQ(TimerManager::usingTimers().front(), GameModel::Get<RedPointModel>()->timerClock.get());
}

TEST_F(RoleModelTest, TheTokenIsKeptHereAndByThePipelineUntilTheNextRegistration) {
  // The model and the request pipeline each hold a copy of the token, and both have to follow this
  // event.
  Change(GameEvent::tokenChange, "abc");
  EXPECT_EQ(role->accessToken, "abc");
  EXPECT_EQ(BaseController::GetAccessToken(), "abc");
  Change(GameEvent::tokenChange, 42);  // not a text: ignored
  EXPECT_EQ(BaseController::GetAccessToken(), "abc");

  // Fills the login, an item and, through the login, the squads, so that the checks below see them
  // cleared and not merely unset.
  Login("p1");
  Change(GameEvent::itemsChange, Items({{kGold, 3}}));
  GameModel::Init();
  EXPECT_EQ(role->accessToken, "");
  EXPECT_EQ(BaseController::GetAccessToken(), "");
  EXPECT_FALSE(role->logined());
  EXPECT_EQ(role->GetPlayerId(), "");
  EXPECT_EQ(role->GetItemNum(kGold), 0);
  // Without a player there is no local squad, and callers get null instead of an empty list.
  EXPECT_EQ(role->numberSquad(), nullptr);
  // The answer is used up by asking: true once after a registration, then false. The order of
  // these two lines is therefore part of the check.
  EXPECT_TRUE(role->IsShowFightPage());
  EXPECT_FALSE(role->IsShowFightPage());
}

TEST_F(RoleModelTest, RegisteringTwiceSubscribesEveryListenerOnceAndInstallsTheHooks) {
  // The fixture has already registered the models, so this is the second time. A listener added
  // without removing the old one would show in the counts below.
  GameModel::Init();
  EXPECT_EQ(EventCenter::ListenerCount(GameEvent::tokenChange), 1u);
  // The badge model hears the others as well.
  for (GameEvent e : {GameEvent::roleChange, GameEvent::itemsChange, GameEvent::heroesChange, GameEvent::heroChange,
                      GameEvent::luckyDrawChange, GameEvent::achiDone}) {
    EXPECT_EQ(EventCenter::ListenerCount(e), 2u) << GameEventName(e);
  }
  EXPECT_EQ(EventCenter::ListenerCount(GameEvent::errorEvent), 2u) << "the fixture's and the model's";
  // An ordinary request built after the registration must already carry both hooks; the item
  // differences of an answer depend on them.
  const Request request(std::string(testsupport::kGame) + "/x");
  EXPECT_TRUE(request.beforeBroadcast());
  EXPECT_TRUE(request.afterBroadcast());
}

// A stored squad is taken whole or not at all. Text that fails the check gives a squad of zeros at
// the mode's proper length, so screens can index the slots either way.
TEST_F(RoleModelTest, LocalSquadsLoadOnlyAsListsOfTheirExactLengthOfWholeNumbers) {
  const std::string full18 = Json(std::vector<int>(18, 7)).dump();
  const std::string full16 = Json(std::vector<int>(16, 7)).dump();
  const struct {
    const char* what;
    SelectType type;
    const char* stored;  // null: nothing stored
    // True expects the stored sevens back, false a squad of zeros.
    bool kept;
  } cases[] = {
      {"nothing stored", SelectType::关卡, nullptr, false},
      {"18 ids", SelectType::关卡, full18.c_str(), true},
      {"17 ids", SelectType::关卡, "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]", false},
      {"16 diamond ids", SelectType::钻石本, full16.c_str(), true},
      {"18 diamond ids", SelectType::钻石本, full18.c_str(), false},
      {"not JSON", SelectType::宝石本, "[1,2", false},
      {"an object", SelectType::宝石本, "{\"a\":1}", false},
      {"texts", SelectType::碎片本, R"(["1","1","1","1","1","1","1","1","1","1","1","1","1","1","1","1","1","1"])", false},
      {"fractions", SelectType::碎片本, "[1.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]", false},
      {"beyond 32 bits", SelectType::碎片本, "[4294967296,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]", false},
  };
  for (const auto& c : cases) {
    // Order matters: the log-out drops the squads of the previous row, the preferences are wiped,
    // and the text is stored before the login so that it is there to be loaded.
    GameModel::Init();
    engine::Prefs::DeleteAll();
    if (c.stored) engine::Prefs::SetString(RoleModel::SquadKey(c.type, "p1"), c.stored);
    Login("p1");
    // The diamond mode has 16 slots and the others 18, which is why a list of 18 is right for one
    // and refused for the other.
    const size_t slots = c.type == SelectType::钻石本 ? 16 : 18;
    const std::vector<int32_t>* squad = role->GetSquad(c.type);
    ASSERT_NE(squad, nullptr) << c.what;
    EXPECT_EQ(*squad, std::vector<int32_t>(slots, c.kept ? 7 : 0)) << c.what;
  }
  // The key joins the mode's number and the player id, so players on one device keep separate
  // squads.
  EXPECT_EQ(RoleModel::SquadKey(SelectType::钻石本, "p1"), "SelectType-2:p1");
}

TEST_F(RoleModelTest, SquadsAreSavedUnderThePlayerAndATurretIsTakenOutOfItsFirstSlot) {
  Strings tips;
  UIManager::OnPopTip([&](const std::string& t) { tips.push_back(t); });
  Login("p1");
  // A reference to the model's own list. Edits count at once but reach the preferences only
  // through the save below.
  std::vector<int32_t>& squad = *role->diaSquad();
  squad[2] = 5;
  squad[4] = 5;
  role->SaveDiaSquad();
  EXPECT_EQ(engine::Prefs::GetString("SelectType-2:p1"), "[0,0,5,0,5,0,0,0,0,0,0,0,0,0,0,0]");

  // The turret stands in slots 2 and 4. Only the first is emptied, and the new list is saved by
  // the same call.
  role->DonwHero(SelectType::钻石本, 5);
  EXPECT_EQ(engine::Prefs::GetString("SelectType-2:p1"), "[0,0,0,0,5,0,0,0,0,0,0,0,0,0,0,0]");
  // The turret is in no slot of this mode, so the player gets a tip and nothing is written.
  role->DonwHero(SelectType::关卡, 5);
  EXPECT_EQ(tips, Strings{StringExtension::Red("该炮台未上阵")});
  EXPECT_EQ(engine::Prefs::GetString("SelectType-1:p1"), "") << "nothing saved for a refusal";

  // The squads stay stored under the player across a log-out.
  GameModel::Init();
  Login("p1");
  // The log-out dropped the list in memory, so this 5 has been read back from the preferences.
  EXPECT_EQ((*role->diaSquad())[4], 5);
}

TEST_F(RoleModelTest, PeersReadTheVoucherCountThePlayerIdAndTheMailLimitFromHere) {
  transport->SetFallback(testsupport::OkAnswer(
      Json({{"statusCode", 200}, {"data", Entry(GameEvent::itemsChange, Items({{kAdFree, 1}}))}}).dump()));
  bool done = false;
  RoleController::TryGetAdFree([&] { done = true; });
  // Gives the answer up to 20 frames and stops early once the callback has run, so a callback that
  // never comes fails the check instead of hanging the test.
  for (int i = 0; i < 20 && !done; ++i) Frames(1, 0.1f);
  EXPECT_TRUE(done);
  // Each request would get the same answer, so a second one would mean the voucher count was not
  // read after the first.
  EXPECT_EQ(transport->requests().size(), 1u) << "the voucher arrived with the first answer";

  Login("p7");
  EXPECT_EQ(GameModel::Get<UserModel>()->GetUserId(), "p7");

  Table<SysGlobalController>("SysGlobal", R"({"emailSendNum": 2})");
  auto* mail = GameModel::Get<EmailModel>();
  Change(GameEvent::emailDataChange, {{"sendNum", 1}});
  // One mail sent against a limit of 2 leaves one more; at 2 the limit is reached and sending is
  // refused.
  EXPECT_TRUE(mail->IsCanSendEmail());
  Change(GameEvent::emailDataChange, {{"sendNum", 2}});
  EXPECT_FALSE(mail->IsCanSendEmail());
}

// ---- expired logins and maintenance ----

class RolePromptTest : public RoleModelTest {
 protected:
  void SetUp() override {
    RoleModelTest::SetUp();
    UIManager::Init();
  }
  // A refusal with that status and message, through the answer algorithm.
  static void Refused(int status, const std::string& message) {
    // Hands the answer's text straight to the pipeline, so no request or transport is involved.
    BaseController::Broadcast(Json({{"statusCode", status}, {"message", message}}).dump());
  }
  static TipWindow* Prompt() {
    // Asks whether the window is open first, so that callers get null for "no prompt".
    return UIManager::IsShowing(kWindow) ? UIManager::GetViewClass<TipWindow>(kWindow) : nullptr;
  }
  static std::string Shown(const TipWindow& w) {
    // The description may be a rich text or an ordinary text object, and each gives its visible
    // text in its own way.
    auto* rich = dynamic_cast<ui::RichText*>(w.desc);
    return rich ? rich->plainText() : w.desc->displayText();
  }
  static bool Tap(ui::Object* object) { return testsupport::Press(object); }
  static inline const std::string kWindow = "组件-提示窗口";
};

// The message comes from the server and is shown as plain characters. Read as markup, the colour
// tags would disappear from the visible text, so finding them in it proves that they were not
// interpreted.
TEST_F(RolePromptTest, ExpiredLoginsAndMaintenanceOfferTheirButtonWithTheServersTextAndOtherCodesNothing) {
  const struct {
    int status;
    const char* button;  // null: no prompt
  } cases[] = {{401, "重新登录"}, {403, "重新登录"}, {506, "退出游戏"}, {500, nullptr}, {404, nullptr}};
  for (const auto& c : cases) {
    Refused(c.status, "[color=#00FF00]请稍后[/color]");
    TipWindow* window = Prompt();
    if (c.button == nullptr) {
      EXPECT_EQ(window, nullptr) << c.status;
      // Rows without a button end here, since there is no window to look at or close.
      continue;
    }
    ASSERT_NE(window, nullptr) << c.status;
    EXPECT_EQ(window->completeBtn->title(), c.button);
    EXPECT_EQ(Shown(*window), "[color=#00FF00]请稍后[/color]") << "shown as sent, no markup read";
    // An open prompt would carry over to the next row and spoil its check for null.
    TipWindow::CloseView();
  }

  // A whole error page is cut to 200 characters.
  std::string page;
  // 300 characters of three UTF-8 bytes each. The limit counts characters, so 200 of them make 600
  // bytes; cutting at 200 bytes would split a character.
  for (int i = 0; i < 300; ++i) page += "页";
  Refused(403, page);
  ASSERT_NE(Prompt(), nullptr);
  EXPECT_EQ(Shown(*Prompt()), page.substr(0, 200 * std::string("页").size()));
}

TEST_F(RolePromptTest, LoggingInAgainLogsOutAndTheMaintenanceButtonQuits) {
  Login("p1");
  Change(GameEvent::tokenChange, "t");
  Refused(401, "过期");
  // The button runs the whole log-out, and the checks that follow look for its traces: the
  // registration, the empty token and player id, and the closed prompt.
  ASSERT_TRUE(Tap(Prompt()->completeBtn));
  EXPECT_NE(std::find(AppHotfix::trace().begin(), AppHotfix::trace().end(), "GameModel.Init"), AppHotfix::trace().end());
  EXPECT_EQ(BaseController::GetAccessToken(), "");
  EXPECT_EQ(role->GetPlayerId(), "");
  EXPECT_EQ(Prompt(), nullptr);
  // Still 0, so the login button does not quit; the maintenance button below raises it to 1.
  EXPECT_EQ(engine::Application::quitRequests(), 0);

  Refused(506, "维护中");
  ASSERT_TRUE(Tap(Prompt()->completeBtn));
  EXPECT_EQ(engine::Application::quitRequests(), 1);
}

}  // namespace
