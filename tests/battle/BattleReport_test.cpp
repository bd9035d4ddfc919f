// The battle check record and its wire form, the report of a won battle (its wait, its call,
// the failure dialog with retry, the input held meanwhile), and a whole battle from the first
// spawn to the win with fixed seeds.
#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "battle/CheckData.h"
#include "battle/FightCardView.h"
#include "battle/FightGemView.h"
#include "battle/FightSettlementView.h"
#include "core/AudioManager.h"
#include "core/StringExtension.h"
#include "platform/engine/audio.h"
#include "screens/NewHeroView.h"
#include "tests/battle/battle_fixture.h"
#include "tests/support/press.h"
#include "view/ConfirmView.h"

namespace battletest {
namespace {

// SetUp installs this key for the report and Sent decrypts with it, so both must use the same one.
constexpr const char* kKey = "test-battle-key-0123456789abcdef";

// A float written as its shortest decimal text, read back as a JSON number.
Json ShortestText(float value) {
  // to_chars writes no terminator, so the text is taken up to the returned end. 16.7f gives "16.7"
  // here, while widening it to double would print 16.700000762939453.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return Json::parse(std::string(text, end));
}

class Report : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    BattleReportKey::SetForTests(kKey);
    AudioManager::OnLoad([this](const std::string& name, const std::string&) -> engine::ObjectPtr {
      sounds.push_back(name);
      return std::make_shared<engine::AudioClip>(name, 1.0f);
    });
    // The second number decides where a gem shows up in the record: 1 goes to pr1 and du1, 2 to
    // pr2 and du2. So 911 gives pr1 100 and du1 2, and 920 gives pr2 35 and du2 1.5.
    Gem(911, 1, 100, 2, 50);
    Gem(920, 2, 35, 1.5, 0);
    Gem(921, 2, 45, 2.5, 0);
    // Range draws now return their lower bound, which removes one source of chance. The choice of
    // paths has another, seeded through ListExtension in the whole-battle test.
    Utility::SetRangeSource([](int min, int) { return min; });
  }

  // The record sent in the request's "data", decrypted.
  static Json Sent(const web::Request& request) {
    const Json body = Json::parse(request.body);
    const auto plain = StringExtension::AesDecrypt(body["data"].get<std::string>(), kKey);
    EXPECT_TRUE(plain.has_value());
    // A text that cannot be decrypted fails the test and yields a null Json, so the helper itself
    // does not read an empty optional.
    return plain ? Json::parse(*plain) : Json();
  }
  // A won stage battle: one enemy killed at once by hero 1.
  FightSpaceView* WinQuickly(SelectType mode = SelectType::关卡) {
    AddHero(1);
    FightSpaceView* field = MakeField(mode);
    field->FreshHeroes({1}, true, nullptr);
    // A new stage number on each call keeps the rows of earlier battles apart. The enemy has speed
    // 0 and 1 hit point, so one shot of the turret ends the battle.
    field->Enter(Stage(++number, Json::array({Row(0, 0, 1, 0, 1)})));
    for (int i = 0; i < 120 && field->start(); ++i) Frame();
    EXPECT_FALSE(field->start());
    // The battle is won but its report has not gone out yet: callers step on through the wait and
    // the call themselves.
    return field;
  }

  // Names of the clips asked of the loader set in SetUp, in order, so that tests can count a
  // sound.
  std::vector<std::string> sounds;
  // The last stage number handed out; it is raised before use.
  int number = 93000;
};

TEST_F(Report, TheRecordIsWrittenWithItsMembersInOrderAndTheirNumberTypes) {
  CheckData data;
  data.i1 = {{.id = 7, .dam = 120, .spe = 1.5, .ran = 380, .pr1 = 20, .du1 = 1.2, .pr2 = 0, .du2 = 0}};
  data.i2 = data.i1;
  // 5000000000 does not fit in 32 bits, so the damage sum needs a 64-bit member.
  data.list = {{.id = 7, .nums = 3, .dams = 5000000000, .nums1 = 1, .nums2 = 0, .dus1 = 1.2, .dus2 = 0}};
  // The lists hold pairs of a value and how many enemies had it: {40, 3, 26, 1} is three with 40
  // and one with 26, together the 4 in nums. In movs the counts are written as 3.0 and 1.0,
  // because the whole list is floating point.
  data.info = {.nums = 4, .hps = {40, 3, 26, 1}, .sis = {60, 3, 80, 1}, .movs = {1.6, 3, 2.41, 1}};
  data.gameTime = 16.7f;
  EXPECT_EQ(data.ToJson().dump(),
            R"({"i1":[{"id":7,"dam":120,"spe":1.5,"ran":380,"pr1":20,"du1":1.2,"pr2":0,"du2":0.0}],)"
            R"("i2":[{"id":7,"dam":120,"spe":1.5,"ran":380,"pr1":20,"du1":1.2,"pr2":0,"du2":0.0}],)"
            R"("list":[{"id":7,"nums":3,"dams":5000000000,"nums1":1,"nums2":0,"dus1":1.2,"dus2":0.0}],)"
            R"("info":{"nums":4,"hps":[40,3,26,1],"sis":[60,3,80,1],"movs":[1.6,3.0,2.41,1.0]},"gameTime":16.7})");
  // An empty record still writes all its members, with empty arrays in place of null and 0.0 for
  // the time.
  EXPECT_EQ(CheckData().ToJson().dump(),
            R"({"i1":[],"i2":[],"list":[],"info":{"nums":0,"hps":[],"sis":[],"movs":[]},"gameTime":0.0})");

  const auto cipher = data.Encrypt();
  ASSERT_TRUE(cipher.has_value());
  EXPECT_EQ(StringExtension::AesDecrypt(*cipher, kKey), data.ToJson().dump());
}

TEST_F(Report, TheKeyComesFromTheSecretsSettings) {
  // Drops the key installed by SetUp, so that Get has to fetch the one from the settings.
  BattleReportKey::Reset();
  const auto key = BattleReportKey::Get();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->size(), 32u);
  EXPECT_FALSE(log.Contains(*key)) << "never logged";
}

TEST_F(Report, ATurretsValuesCarryItsSlowAndFreezeGems) {
  struct Case {
    const char* name;
    std::vector<int32_t> gems;
    int pr1;
    double du1;
    int pr2;
    double du2;
  };
  Gem(912, 1, 60, 3, 20);
  // Holes with -1 or 0 count as empty. Of two freezes the later one replaces the earlier: 921 (45,
  // 2.5) followed by 920 (35, 1.5) leaves 35 and 1.5, neither the stronger nor the sum.
  const Case cases[] = {
      {"no gems", {-1, 0}, 0, 0, 0, 0},
      {"a slow and a freeze", {911, 0, 920}, 100, 2, 35, 1.5},
      {"two freezes: the later hole stands", {921, -1, 920}, 0, 0, 35, 1.5},
      {"a gem without a table row is skipped", {999999, 912}, 60, 3, 0, 0},
  };
  for (const Case& c : cases) {
    Hero& hero = AddHero(5, kKind, c.gems);
    const BatteryInfo info = BatteryInfo::Of(hero);
    EXPECT_EQ(info.id, 5) << c.name;
    EXPECT_EQ(info.dam, kDamage) << c.name;
    EXPECT_DOUBLE_EQ(info.spe, 2.0) << c.name;
    EXPECT_EQ(info.ran, 3000) << c.name;
    EXPECT_EQ(info.pr1, c.pr1) << c.name;
    EXPECT_DOUBLE_EQ(info.du1, c.du1) << c.name;
    EXPECT_EQ(info.pr2, c.pr2) << c.name;
    EXPECT_DOUBLE_EQ(info.du2, c.du2) << c.name;
  }
}

TEST_F(Report, EachModeReportsAWinWithItsCallAfterHalfASecondAndALossSendsNothing) {
  struct Case {
    SelectType mode;
    const char* path;
    int number;
  };
  // The stage battle reports the number after this one, hence the 5 in the first case.
  role->main().number = 4;
  const Case cases[] = {{SelectType::关卡, "/Role/fightNumber", 5},
                        {SelectType::钻石本, "/Role/fightDia", 10001},
                        {SelectType::宝石本, "/Role/fightGem", 11203},
                        {SelectType::碎片本, "/Role/fightCard", 11014}};
  for (const Case& c : cases) {
    // The gem and fragment battles report the stage their screen was opened on.
    if (c.mode == SelectType::宝石本) FightGemView::ShowView(c.number);
    if (c.mode == SelectType::碎片本) FightCardView::ShowView(c.number);
    // A fresh transport for each case, so that requests()[0] belongs to the battle just won.
    transport = testsupport::ScriptedTransport::Install();
    transport->Queue(c.path, testsupport::OkAnswer(R"({"statusCode":200})"));
    FightSpaceView* field = WinQuickly(c.mode);
    EXPECT_TRUE(field->reporting());
    // After 29 frames the wait is not over, after 32 it is. The test pins the call to these three
    // frames and not to an exact one.
    Frame(29);
    EXPECT_TRUE(transport->requests().empty()) << c.path << ": still waiting";
    Frame(3);
    ASSERT_EQ(transport->requests().size(), 1u) << c.path;
    EXPECT_EQ(testsupport::PathOf(transport->requests()[0].url), c.path);
    EXPECT_EQ(Json::parse(transport->requests()[0].body)["number"], c.number) << c.path;
    EXPECT_EQ(Sent(transport->requests()[0])["list"][0]["id"], 1) << c.path;
    Frame(5);
    EXPECT_FALSE(field->reporting());
    EXPECT_TRUE(FightSettlementView::win);
    EXPECT_EQ(FightSettlementView::type, c.mode);
    EXPECT_FALSE(UIManager::IsShowing(ComName::NewHero)) << "an answer without won turrets announces none";
    // Clears the views of this case, so the next one does not find a settlement screen that is
    // already showing.
    UIManager::PopAllView("Main");
  }

  // Lost stage, gem and fragment battles show the loss at once and send nothing.
  for (SelectType mode : {SelectType::关卡, SelectType::宝石本, SelectType::碎片本}) {
    transport = testsupport::ScriptedTransport::Install();
    FightSpaceView* field = MakeField(mode);
    // No turret is set up, and the single enemy moves at 100000, so it gets through and the battle
    // is lost within the 100 frames.
    field->Enter(Stage(++number, Json::array({Row(0, 0, 1, 100000, 10)})));
    for (int i = 0; i < 100 && field->start(); ++i) Frame();
    EXPECT_FALSE(field->reporting());
    EXPECT_TRUE(UIManager::IsShowing("FightSettlement"));
    EXPECT_FALSE(FightSettlementView::win);
    // Longer than the wait before a win is reported, so a call that was merely late would show up
    // too.
    Frame(60);
    EXPECT_TRUE(transport->requests().empty());
    UIManager::PopAllView("Main");
  }
}

TEST_F(Report, AFailedCallOffersRetryWhichSendsTheSameRecordAndExitWhichLeavesTheScreen) {
  // The answers are used in order: the first call fails, the retry succeeds. The failure is the
  // statusCode inside the body, while the transport itself delivers an ordinary answer.
  transport->Queue("/Role/fightNumber", testsupport::OkAnswer(R"({"statusCode":500,"message":"服务器[忙]"})"));
  transport->Queue("/Role/fightNumber", testsupport::OkAnswer(R"({"statusCode":200})"));
  FightSpaceView* field = WinQuickly();
  Frame(40);
  ASSERT_EQ(transport->requests().size(), 1u);
  ConfirmView* dialog = UIManager::GetViewClass<ConfirmView>("组件-确认窗口");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(UIManager::IsShowing("组件-确认窗口"));
  EXPECT_EQ(dialog->title->text(), "出错了");
  // The bracket is doubled so that the rich text shows it as a character and does not read "[忙]"
  // as a tag.
  EXPECT_EQ(dialog->desc->text(), "出错了，请尝试重新连接\n" + StringExtension::Red("服务器[[忙]"))
      << "the server's text is escaped";
  EXPECT_EQ(dialog->confirmBtn->title(), "重试");
  EXPECT_EQ(dialog->cancelBtn->title(), "退出");
  EXPECT_FALSE(UIManager::IsShowing("FightSettlement"));

  ASSERT_TRUE(testsupport::Press(dialog->confirmBtn));
  // Forty frames cover the half-second wait as well as the answer.
  Frame(40);
  ASSERT_EQ(transport->requests().size(), 2u);
  EXPECT_EQ(transport->requests()[1].body, transport->requests()[0].body) << "the same record";
  EXPECT_TRUE(UIManager::IsShowing("FightSettlement"));
  EXPECT_FALSE(field->reporting());

  // Exit: the dialog's cancel pops the screen under it.
  UIManager::PopAllView("Main");
  transport->Queue("/Role/fightNumber", testsupport::OkAnswer(R"({"statusCode":500,"message":"x"})"));
  WinQuickly();
  UIManager::PushView<FightSettlementView>("Main", "FightSettlement");  // a screen on the stack
  Frame(40);
  ASSERT_TRUE(UIManager::IsShowing("组件-确认窗口"));
  // The pointer from the first failure is used again: the test relies on the manager showing the
  // same dialog object a second time.
  ASSERT_TRUE(testsupport::Press(dialog->cancelBtn));
  EXPECT_TRUE(UIManager::GetStack("Main")->empty());
}

TEST_F(Report, AReportAnsweredAfterALogOutOffersTheNextPlayerNeitherDialogNorSettlement) {
  for (const char* answer : {R"({"statusCode":500,"message":"x"})", R"({"statusCode":200})"}) {
    transport->Queue("/Role/fightNumber", testsupport::OkAnswer(answer), 20);
    FightSpaceView* field = WinQuickly();
    // By now the call has gone out, and its delay of 20 is still running. The 25 frames after the
    // log-out then deliver the answer to a game without that player.
    Frame(35);
    ASSERT_EQ(transport->pending(), 1u) << answer;
    GameModel::Init();  // logging out while the report is on its way
    Frame(25);
    EXPECT_EQ(transport->pending(), 0u) << answer;
    // The report must still end, even though its result is dropped; otherwise the input would stay
    // held for the next player.
    EXPECT_FALSE(field->reporting()) << answer;
    EXPECT_FALSE(UIManager::IsShowing("组件-确认窗口")) << answer;
    EXPECT_FALSE(UIManager::IsShowing("FightSettlement")) << answer;
    UIManager::PopAllView("Main");
  }
}

TEST_F(Report, WhileTheReportIsPendingNothingOnScreenCanBeClicked) {
  transport->Queue("/Role/fightNumber", testsupport::OkAnswer(R"({"statusCode":200})"), 20);
  auto exit = std::make_shared<ui::Button>();
  exit->SetSize(100, 100);
  exit->SetSortingOrder(1000);  // above the result screen that follows the report
  int exits = 0;
  exit->onClick.Add([&](ui::InputEvent&) { ++exits; });
  ui::Root::inst().AddChild(exit);
  FightSpaceView* field = WinQuickly();
  ASSERT_TRUE(field->reporting());
  // The button lies on top of everything, so a refused press comes from the held input and not
  // from something covering it.
  EXPECT_FALSE(testsupport::Press(exit.get())) << "during the wait";
  Frame(35);
  EXPECT_EQ(transport->pending(), 1u);
  EXPECT_FALSE(testsupport::Press(exit.get())) << "during the call";
  Frame(25);
  EXPECT_FALSE(field->reporting());
  EXPECT_TRUE(testsupport::Press(exit.get()));
  // Exactly one: the two presses refused earlier must not be stored and delivered later.
  EXPECT_EQ(exits, 1);
}

TEST_F(Report, AWholeBattleWithFixedSeedsIsReproducedFrameForFrame) {
  // One turret (hero 1, a slow gem) against three enemies of 150 hit points that stand at the
  // start of their paths: two hits each, the first one slowing.
  role->main().number = 4;
  AddHero(1, kKind, {911, -1});
  const SysNumber* stage = Stage(++number, Json::array({Row(0, 1.0, 3, 0, 150)}));
  FightSpaceView* field = MakeField(SelectType::关卡);
  field->FreshHeroes({1}, true, nullptr);
  ListExtension::Seed(5);
  std::vector<engine::Vector2> starts;
  // Draws the same path indices that the field will draw, then the seed is set again. This works
  // as long as the field takes one index per spawn from this source and nothing else in between;
  // another draw would shift the starts.
  for (int i = 0; i < 3; ++i) starts.push_back(field->GetPaths()[ListExtension::RandomIndex(3)].front());
  ListExtension::Seed(5);

  // The battle by the same float steps: spawns, the cooldown, the nearest target (ties to the
  // earlier), bullets that strike two frames after they are fired, the win a frame after the
  // last death.
  std::vector<int> spawnFrames, hitFrames, deathFrames;
  int winFrame = 0;
  {
    const engine::Vector2 slot = field->GetBatterys()[0]->xy();
    struct Shot {
      int strike;
      size_t target;
    };
    std::vector<int> hp;
    std::vector<size_t> live;
    std::vector<Shot> flying;
    // The types matter: adding up in float rounds differently from double, and one rounding can
    // move an event by a frame. The first cooldown is half a second, from a speed of 2 shots a
    // second.
    float t = 0, cooldown = static_cast<float>(1.0 / 2.0);
    double next = 0;
    for (int frame = 1; frame < 1000 && winFrame == 0; ++frame) {
      t += FightSpaceView::kStep;
      // One enemy at most comes in a frame. The comparison is strict, but t has already advanced,
      // so the first spawn falls in frame 1.
      if (hp.size() < 3 && next < t) {
        hp.push_back(150);
        live.push_back(hp.size() - 1);
        next += 1.0;
        spawnFrames.push_back(frame);
      }
      // This check comes before the shots of the frame strike, so the win is seen one frame after
      // the last death.
      if (hp.size() == 3 && live.empty()) {
        winFrame = frame;
        break;
      }
      // A frame either looks for a target or counts down, not both. Without a target the cooldown
      // stays at or below 0 and the next frame looks again.
      if (cooldown <= 0) {
        float best = 10000;
        std::optional<size_t> target;
        // Going backwards with <= leaves the earliest enemy as the winner of a tie: with equal
        // distances for 2, 1 and 0, the last one taken is 0.
        for (size_t i = live.size(); i-- > 0;) {
          const engine::Vector2 at = starts[live[i]];
          const float d = std::hypot(at.x - slot.x, at.y - slot.y);
          if (d <= best) {
            best = d;
            target = live[i];
          }
        }
        if (target) {
          flying.push_back({frame + 2, *target});
          cooldown = 0.5f;
        }
      } else {
        cooldown -= FightSpaceView::kStep;
      }
      for (const Shot& s : flying) {
        // Shots stay in the list and strike in the one frame that matches. A shot whose target has
        // already died is not counted as a hit.
        if (s.strike != frame || hp[s.target] <= 0) continue;
        hp[s.target] -= kDamage;
        hitFrames.push_back(frame);
        if (hp[s.target] <= 0) {
          deathFrames.push_back(frame);
          std::erase(live, s.target);
        }
      }
    }
  }
  // Checks the model before it is used as a measure: 150 hit points at 100 a hit make two hits for
  // each of three enemies, six in all.
  ASSERT_GT(winFrame, 0);
  ASSERT_EQ(spawnFrames.size(), 3u);
  ASSERT_EQ(hitFrames.size(), 6u);
  ASSERT_EQ(deathFrames.size(), 3u);

  // Of the two changes, one ends up as the single entry in itemList, and the other raises hero 1
  // to level 2 and leads to its announcement.
  transport->Queue("/Role/fightNumber",
                   testsupport::OkAnswer(R"({"statusCode":200,"data":[{"change":1102,"data":[{"sysId":1,"num":600}]},)"
                                         R"({"change":2001,"data":[{"id":1,"level":2}]}]})"));

  field->Enter(stage);
  std::vector<int> spawned, hits, deaths;
  int ended = 0;
  for (int frame = 1; frame < 1000 && field->start(); ++frame) {
    const int before = field->GetTotalNum();
    const int fallen = field->GetEnemyInfo().nums;
    int64_t hpBefore = 0;
    for (FightEnemy* e : field->enemys()) hpBefore += e->GetHP();
    Frame();
    // GetTotalNum falls as enemies come in, so the difference is the number of spawns; a
    // difference of 0 inserts nothing.
    spawned.insert(spawned.end(), before - field->GetTotalNum(), frame);
    deaths.insert(deaths.end(), field->GetEnemyInfo().nums - fallen, frame);
    int64_t hpAfter = 0;
    for (FightEnemy* e : field->enemys()) hpAfter += e->GetHP();
    // New enemies add hit points and could hide a hit. If one enemy drops from 150 to 50 while
    // another arrives, the sum goes from 150 to 200; counting the arrival, 300 > 200 shows the
    // hit.
    const int64_t spawnedHp = 150 * (before - field->GetTotalNum());
    if (hpBefore + spawnedHp > hpAfter && field->start()) hits.push_back(frame);
    if (!field->start()) ended = frame;
  }
  EXPECT_EQ(spawned, spawnFrames);
  EXPECT_EQ(deaths, deathFrames);
  EXPECT_EQ(hits, hitFrames);
  EXPECT_EQ(ended, winFrame);
  float gameTime = 0;
  // Added up step by step as the field does it. One multiplication would round differently, and
  // the comparison is exact.
  for (int i = 0; i < winFrame; ++i) gameTime += FightSpaceView::kStep;
  EXPECT_EQ(field->GetGameTime(), gameTime);

  Frame(40);
  ASSERT_EQ(transport->requests().size(), 1u);
  const Json hero = {{"id", 1}, {"dam", 100}, {"spe", 2.0}, {"ran", 3000},
                     {"pr1", 100}, {"du1", 2.0}, {"pr2", 0}, {"du2", 0.0}};
  // Six hits of 100 give dams 600, full damage even where an enemy had 50 left. One slow for each
  // enemy gives nums1 3, and at 2 seconds each dus1 6.0. The texts are compared, so the order of
  // members and 2.0 against 2 count as well.
  Json expected = {{"i1", Json::array({hero})},
                   {"i2", Json::array({hero})},
                   {"list", Json::array({{{"id", 1}, {"nums", 6}, {"dams", 600}, {"nums1", 3}, {"nums2", 0},
                                          {"dus1", 6.0}, {"dus2", 0.0}}})},
                   {"info", {{"nums", 3}, {"hps", {150, 3}}, {"sis", {60, 3}}, {"movs", {0.0, 3.0}}}},
                   {"gameTime", ShortestText(gameTime)}};
  EXPECT_EQ(Sent(transport->requests()[0]).dump(), expected.dump());
  EXPECT_EQ(Json::parse(transport->requests()[0].body)["number"], 5);

  EXPECT_TRUE(UIManager::IsShowing("FightSettlement"));
  EXPECT_TRUE(FightSettlementView::win);
  ASSERT_TRUE(FightSettlementView::itemList.has_value());
  EXPECT_EQ(FightSettlementView::itemList->size(), 1u);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "领取"), 1);
  // The won turret is announced.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SSR"), 1);
  EXPECT_TRUE(UIManager::IsShowing(ComName::NewHero));
  EXPECT_EQ(NewHeroView::newHeroId, 1);

  // The same seeds give the same battle again.
  const std::string firstBody = transport->requests()[0].body;
  UIManager::PopAllView("Main");
  transport->Queue("/Role/fightNumber", testsupport::OkAnswer(R"({"statusCode":200})"));
  // The first answer raised the hero to level 2. The level has to go back before FreshHeroes sets
  // the turrets up, or the second battle would start from another hero.
  role->GetHero(1)->level = 1;
  ListExtension::Seed(5);
  field->FreshHeroes({1}, true, nullptr);
  field->Enter(stage);
  for (int i = 0; i < 1000 && field->start(); ++i) Frame();
  Frame(40);
  ASSERT_EQ(transport->requests().size(), 2u);
  // The encrypted bodies are compared, so the same record must also give the same cipher text.
  EXPECT_EQ(transport->requests()[1].body, firstBody);
}

}  // namespace
}  // namespace battletest
