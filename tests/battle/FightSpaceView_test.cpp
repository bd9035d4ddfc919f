// The battle field: its layout, the waves, the wave and time texts, the end of a battle, the
// speed, the squad on the slots and the fragment preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/FightSettlementView.h"
#include "core/StringExtension.h"
#include "data/SysResource.h"
#include "platform/engine/prefs.h"
#include "tests/battle/battle_fixture.h"

namespace battletest {
namespace {

using V = engine::Vector2;
using Path = FightSpaceView::Path;

// Runs battle fields frame by frame on small made-up stages and compares what they show and spawn
// with values worked out in the test. The fixture collects the tips and can build a bare field
// from named children, so that a layout with missing parts can be tried without a shipped
// component.
class FightField : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    UIManager::OnPopTip([this](const std::string& text) { tips.push_back(text); });
  }

  // A bare field component with named children at given positions.
  static std::shared_ptr<ui::Component> Layout(const std::vector<std::pair<std::string, V>>& children) {
    auto field = std::make_shared<ui::Component>();
    field->SetSize(1080, 1600);
    for (auto& [name, at] : children) {
      // The slots are made as buttons because a slot is something to click; paths and range
      // circles need just a name and a position.
      ui::Object::Ptr child = name.starts_with("hero_") ? ui::Object::Ptr(std::make_shared<ui::Button>())
                                                        : ui::Object::Ptr(std::make_shared<ui::Component>());
      child->SetName(name);
      child->SetXY(at);
      child->SetSize(120, 120);
      field->AddChild(child);
    }
    return field;
  }

  std::vector<std::string> tips;
};

TEST_F(FightField, TheShippedLayoutsGiveThreeWholePathsAndASlotWithItsCirclePerPlace) {
  struct Shipped {
    const char* component;
    size_t slots;
    // False means that the field must leave both text pointers null, so code that writes these
    // texts has to allow for that.
    bool texts;  // the idle page's field shows no wave or time
  };
  for (Shipped s : {Shipped{"组件-战斗区域", 18, true}, Shipped{"组件-战斗区域-钻石", 16, true},
                    Shipped{"组件-战斗区域-挂机", 5, false}}) {
    FightSpaceView* field = MakeField(SelectType::关卡, s.component);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->GetPaths().size(), 3u) << s.component;
    // A path runs from its start over its numbered points to its end. The first two paths are the
    // same in all three layouts.
    EXPECT_EQ(field->GetPaths()[0], (Path{{150, 0}, {150, 450}, {420, 450}, {420, 1050}, {150, 1050}, {150, 1600}}));
    EXPECT_EQ(field->GetPaths()[1], (Path{{540, 0}, {540, 400}, {540, 800}, {540, 1200}, {540, 1600}}));
    EXPECT_EQ(field->GetBatterys().size(), s.slots) << s.component;
    EXPECT_EQ(field->lines().size(), s.slots) << s.component;
    ASSERT_NE(field->space, nullptr);
    EXPECT_EQ(field->timeText != nullptr, s.texts) << s.component;
    EXPECT_EQ(field->roundText != nullptr, s.texts) << s.component;
    for (FightBatteryView* slot : field->GetBatterys()) {
      ASSERT_NE(slot->button, nullptr);
      for (ui::Controller* star : slot->starsCtr) EXPECT_NE(star, nullptr);
    }
    // Slot k's centre is where range circle k stands.
    for (size_t k = 0; k < s.slots; ++k) EXPECT_EQ(field->GetBatterys()[k]->xy(), field->lines()[k]->xy());
    // A shipped layout has to load without a single log line; whatever was logged becomes a
    // failure with its text.
    for (auto& line : log.lines()) ADD_FAILURE() << s.component << ": " << line.text;
  }
}

TEST_F(FightField, ALayoutWithGapsOrPathsWithoutAnEndKeepsTheWholePathsInNumberOrder) {
  // Path 1 is whole without a middle point, path 3 is whole with one, path 4 has no end, and path
  // 2 has a point and an end but no start. The children are out of number order on purpose.
  auto made = Layout({{"start_1", {10, 0}}, {"end_1", {10, 100}},
                      {"start_3", {30, 0}}, {"point3_1", {30, 50}}, {"end_3", {30, 100}},
                      {"start_4", {40, 0}},
                      {"point2_1", {20, 50}}, {"end_2", {20, 100}},
                      {"line_2", {0, 0}}, {"hero_1", {0, 0}}, {"hero_3", {200, 0}}});
  ui::Root::inst().AddChild(made);
  FightSpaceView* field = UIManager::AddComponent<FightSpaceView>(made.get(), true);
  ASSERT_NE(field, nullptr);
  // Paths 1 and 3 become indices 0 and 1: the gap closes up, so an index in this list is not the
  // number in the child's name.
  EXPECT_EQ(field->GetPaths(), (std::vector<Path>{{{10, 0}, {10, 100}}, {{30, 0}, {30, 50}, {30, 100}}}));
  // The missing hero_2 does not end the search for slots, and hero_3 is still found.
  ASSERT_EQ(field->GetBatterys().size(), 2u);
  EXPECT_EQ(field->lines().size(), 1u);
  EXPECT_TRUE(log.Contains("point2_1 belongs to no path"));
  EXPECT_TRUE(log.Contains("end_2 belongs to no path"));
  EXPECT_TRUE(log.Contains("no path 2"));
  EXPECT_TRUE(log.Contains("path 4 has no end"));

  // A field without any path refuses a battle.
  auto empty = Layout({{"hero_1", {0, 0}}});
  ui::Root::inst().AddChild(empty);
  FightSpaceView* pathless = UIManager::AddComponent<FightSpaceView>(empty.get(), true);
  pathless->SetSelectType(SelectType::关卡);
  pathless->Enter(Stage(90001, Json::array({Row(0, 1, 1, 1, 10)})));
  // Enter returns without starting the battle, so no frame will look for a path that is not there.
  EXPECT_FALSE(pathless->start());
  EXPECT_TRUE(log.Contains("the field has no path"));
}

TEST_F(FightField, WavesSpawnOnTheGameStepAndTheWaveTextShowsTheHighestRowReached) {
  FightSpaceView* field = MakeField(SelectType::关卡);
  field->roundText->SetText("0/4");
  // Row 1 at once (interval 0), row 2 every 0.5 s from 1 s, row 3 never (no enemies), row 4
  // every 0.01 s (shorter than a frame).
  const SysNumber* stage = Stage(90001, Json::array({Row(0, 0, 3, 0, 10), Row(1, 0.5, 2, 0, 10), Row(0, 1, 0, 0, 10),
                                                      Row(2, 0.01, 3, 0, 10)}));
  field->Enter(stage);
  // 3 + 2 + 0 + 3 enemies still to come. The number falls as they spawn, which the loop below uses
  // to see the spawns.
  EXPECT_EQ(field->GetTotalNum(), 8);
  EXPECT_EQ(field->roundText->text(), "0/4") << "nothing shown before the first frame";

  // The frames at which each enemy must come, by the same float accumulation.
  std::vector<int> expected;
  {
    // The time is a float and the next spawn times are doubles. Rounding decides whether a spawn
    // falls into one frame or the next, so changing either type can move the expected frames.
    float t = 0;
    double second = 1;  // row 2's next spawn time
    double fourth = 2;
    int secondLeft = 2, fourthLeft = 3;
    for (int frame = 1; frame <= 200; ++frame) {
      t += 1 * FightSpaceView::kStep;
      // With interval 0 the whole row comes in one frame, which is entered three times.
      if (frame == 1) expected.insert(expected.end(), 3, frame);
      // The comparison is strict: a spawn time equal to the game time waits for the next frame.
      if (t >= 1 && secondLeft > 0 && second < t) {
        expected.push_back(frame);
        second += 0.5;
        --secondLeft;
      }
      // At most one enemy per frame for a row with an interval. A frame is about 0.0167 s, so the
      // spawn times 2, 2.01 and 2.02 are met in three consecutive frames and not in one.
      if (t >= 2 && fourthLeft > 0 && fourth < t) {
        expected.push_back(frame);
        fourth += 0.01;
        --fourthLeft;
      }
    }
  }
  std::vector<int> spawned;
  std::vector<std::string> texts;
  for (int frame = 1; frame <= 200; ++frame) {
    const int before = field->GetTotalNum();
    Frame();
    // Enters the frame once per enemy that left the count, so three spawns in frame 1 give 1, 1,
    // 1, as in the expected list.
    spawned.insert(spawned.end(), before - field->GetTotalNum(), frame);
    // Just the changes are kept, so a text that fell back for a single frame would show up as an
    // extra entry.
    if (texts.empty() || texts.back() != field->roundText->text()) texts.push_back(field->roundText->text());
  }
  EXPECT_EQ(spawned, expected);
  // No turret shoots and the enemies have speed 0, so all eight are still on the field.
  EXPECT_EQ(field->enemys().size(), 8u);
  EXPECT_EQ(texts, (std::vector<std::string>{"3/4", "4/4"})) << "row 3 (time 0) lifts the text at once; it never goes down";
  for (size_t i = 1; i < field->enemys().size(); ++i)
    EXPECT_GT(field->enemys()[i]->id(), field->enemys()[i - 1]->id()) << "spawn order";
}

TEST_F(FightField, TheFragmentBattleNeverSetsTheWaveText) {
  FightSpaceView* field = MakeField(SelectType::碎片本);
  // A marker that the field itself would not write, so an unchanged text proves that nothing was
  // set.
  field->roundText->SetText("-");
  field->Enter(Stage(90002, Json::array({Row(0, 0, 1, 0, 10), Row(0, 0, 1, 0, 10)})));
  Frame(3);
  EXPECT_EQ(field->roundText->text(), "-");
  EXPECT_EQ(field->GetWaveNum(), 0);
}

TEST_F(FightField, TheTimeTextCountsDownInWholeSecondsAndTheBattleIsLostPastTheLimit) {
  int number = 90003;
  // Both field layouts: the red of the last seconds is read as markup, so the player sees the
  // bare number in red.
  for (const char* component : {"组件-战斗区域", "组件-战斗区域-钻石"}) {
    SCOPED_TRACE(component);
    FightSettlementView::ResetForTests();
    FightSpaceView* field = MakeField(SelectType::关卡, component);
    ASSERT_NE(field->timeText, nullptr);
    // The cast tells which kind of text the layout uses; plainText is needed below to compare what
    // the player reads once the markup is taken out.
    const auto* shownText = dynamic_cast<const ui::RichText*>(field->timeText);
    ASSERT_NE(shownText, nullptr) << "the time text shows its markup as letters";
    // One enemy that never moves: the battle can only end by the time limit (15 s).
    field->Enter(Stage(number++, Json::array({Row(0, 0, 1, 0, 10)}), 1));
    float t = 0;
    int frame = 0;
    // The bound of 2000 frames, over 30 s of game time, ends the loop if the battle fails to end.
    while (field->start() && frame < 2000) {
      t += FightSpaceView::kStep;
      ++frame;
      Frame();
      // The elapsed time is cut to whole seconds: at 11.99 s the text is 15 - 11 = 4, from 12 s on
      // it is 3 and turns red, and from 15 s on it is 0.
      const int left = 15 - static_cast<int>(t);
      const std::string shown = left < 4 ? StringExtension::Red(std::to_string(left)) : std::to_string(left);
      ASSERT_EQ(field->timeText->text(), shown) << "frame " << frame;
      ASSERT_EQ(shownText->plainText(), std::to_string(left)) << "frame " << frame;
    }
    // The limit is passed one step after 15 s, not at 15 s. Together the two checks pin the very
    // frame: this one is at or past 15 s plus a step, the one before was not.
    EXPECT_GE(t, 15.0f + FightSpaceView::kStep);
    EXPECT_LT(t - FightSpaceView::kStep, 15.0f + FightSpaceView::kStep) << "lost in the first frame past the limit";
    EXPECT_EQ(field->timeText->text(), StringExtension::Red("0"));
    // Exact equality holds because the test adds the same float step as often as the field does.
    EXPECT_EQ(field->GetGameTime(), t);
    EXPECT_TRUE(UIManager::IsShowing("FightSettlement"));
    EXPECT_FALSE(FightSettlementView::win);
    // Long enough to cover the half-second wait after which a won battle sends its report.
    Frame(60);
    EXPECT_TRUE(transport->requests().empty()) << "a lost battle sends nothing";
    UIManager::PopAllView("Main");
  }
}

TEST_F(FightField, TheEndOfABattleInTheFirstFrame) {
  struct Case {
    const char* name;
    SelectType mode;
    Json rows;
    int timetype;
    bool reported;
  };
  // In the first case one unmoving enemy is alive when the time runs out. The second has a row of
  // no enemies, so winning and running out of time fall together and the win goes first. In the
  // third the enemy is alive as well, but the mode turns the loss into a win.
  const Case cases[] = {
      {"time type 0 at speed 1 is lost at once", SelectType::关卡, Json::array({Row(0, 1, 1, 0, 10)}), 0, false},
      {"a win and the time limit in one frame: a win", SelectType::关卡, Json::array({Row(0, 1, 0, 0, 10)}), 0, true},
      {"the diamond battle lost by the time limit counts as won", SelectType::钻石本,
       Json::array({Row(0, 0, 1, 0, -1, 140)}), 0, true},
  };
  int number = 90010;
  for (const Case& c : cases) {
    // A new transport per case keeps the count of requests below to this case alone.
    transport = testsupport::ScriptedTransport::Install();
    for (const char* path : {"/Role/fightNumber", "/Role/fightDia"})
      transport->Queue(path, testsupport::OkAnswer(R"({"statusCode":200})"));
    FightSettlementView::ResetForTests();
    FightSpaceView* field = MakeField(c.mode, c.mode == SelectType::钻石本 ? "组件-战斗区域-钻石" : "组件-战斗区域");
    field->Enter(Stage(++number, c.rows, c.timetype));
    Frame();
    EXPECT_FALSE(field->start()) << c.name;
    EXPECT_EQ(field->reporting(), c.reported) << c.name;
    // A win holds the result screen back while it is being reported; a loss has nothing to report
    // and shows the screen in the same frame.
    EXPECT_EQ(UIManager::IsShowing("FightSettlement"), !c.reported) << c.name;
    // 40 frames are about 0.67 s.
    Frame(40);  // past the half-second wait
    EXPECT_EQ(transport->requests().size(), c.reported ? 1u : 0u) << c.name;
    EXPECT_TRUE(UIManager::IsShowing("FightSettlement")) << c.name;
    EXPECT_EQ(FightSettlementView::win, c.reported) << c.name;
    UIManager::PopAllView("Main");
  }
}

TEST_F(FightField, AnEscapeEndsTheFrame) {
  FightSpaceView* field = MakeField(SelectType::关卡);
  // The first enemy creeps; the second (later in the list, so it moves first) runs out.
  field->Enter(Stage(90004, Json::array({Row(0, 0, 1, 1, 10), Row(0, 0, 1, 100000, 10)})));
  Frame();
  // Both came in the first frame, and neither has reached its end yet.
  ASSERT_EQ(field->enemys().size(), 2u);
  FightEnemy* creeper = field->enemys()[0];
  V before = creeper->xy();
  int frames = 1;
  while (field->start() && frames < 100) {
    // Taken before every frame, so after the loop it holds the creeper's place just before the
    // frame of the escape. The creeper moves in normal frames, and an equal place means that its
    // turn never came.
    before = creeper->xy();
    Frame();
    ++frames;
  }
  ASSERT_FALSE(field->start());
  EXPECT_EQ(creeper->xy(), before) << "the creeper did not move in the frame of the escape";
  EXPECT_TRUE(UIManager::IsShowing("FightSettlement"));
  EXPECT_EQ(field->GetEnemyInfo().nums, 1) << "the escape counts like a death";
}

TEST_F(FightField, TheStoredSpeedIsPerModeAndOnlyOneTwoOrThree) {
  FightSpaceView* stage = MakeField(SelectType::关卡);
  FightSpaceView* gem = MakeField(SelectType::宝石本);
  auto button = std::make_shared<ui::Button>();
  // The key is a fixed prefix followed by the name of the mode, which is how the modes keep
  // separate speeds.
  engine::Prefs::SetInt("游戏速度关卡", 3);
  engine::Prefs::SetInt("游戏速度宝石本", 7);
  stage->FreshTimeScale(button.get());
  EXPECT_EQ(stage->timeScale, 3);
  EXPECT_EQ(button->title(), "速度3");
  gem->FreshTimeScale(button.get());
  // The stored value is checked when it is read, so a number outside 1 to 3 cannot reach the game
  // step.
  EXPECT_EQ(gem->timeScale, 1) << "a stored 7 reads as 1";
  EXPECT_EQ(button->title(), "速度1");
  FightSpaceView* card = MakeField(SelectType::碎片本);
  card->FreshTimeScale(button.get());
  EXPECT_EQ(card->timeScale, 1) << "nothing stored";
}

TEST_F(FightField, TheSpeedButtonCyclesForOwnersOfTheAdvertScoreAndElseStaysAtOneWithATip) {
  FightSpaceView* field = MakeField(SelectType::钻石本, "组件-战斗区域-钻石");
  auto button = std::make_shared<ui::Button>();
  // Without the advert score each press gives the tip and stores 1, hence two equal tips for two
  // presses.
  field->SetTimeScale(button.get());
  field->SetTimeScale(button.get());
  EXPECT_EQ(field->timeScale, 1);
  EXPECT_EQ(engine::Prefs::GetInt("游戏速度钻石本", 0), 1);
  EXPECT_EQ(tips, (std::vector<std::string>(2, StringExtension::Red("看一个视频广告，永久解锁"))));

  const int score = SysResourceController::GetAdScoreSysId();
  // Owning a single piece of the score item is enough to unlock the speeds.
  role->itemDict[score] = Item(score, 1);
  tips.clear();
  std::vector<std::string> titles;
  for (int i = 0; i < 4; ++i) {
    field->SetTimeScale(button.get());
    titles.push_back(button->title());
  }
  // The cycle starts from the 1 that the refused presses left: 2, 3, back to 1, then 2. The last
  // one is also what stays stored.
  EXPECT_EQ(titles, (std::vector<std::string>{"速度2", "速度3", "速度1", "速度2"}));
  EXPECT_EQ(engine::Prefs::GetInt("游戏速度钻石本", 0), 2);
  EXPECT_EQ(engine::Prefs::GetInt("游戏速度关卡", 0), 0) << "another mode's speed is untouched";
  EXPECT_TRUE(tips.empty());

  // Speed 2 doubles the game step.
  field->Enter(Stage(90005, Json::array({Row(0, 1, 1, 0, -1, 140)})));
  Frame(3);
  // Three frames at speed 2 are six steps of game time, about 0.1 s.
  EXPECT_FLOAT_EQ(field->GetGameTime(), 3 * 2 * FightSpaceView::kStep);
}

TEST_F(FightField, TheSquadGoesOnTheSlotsInOrderAndExtraPlacesAreLeftOff) {
  FightSpaceView* field = MakeField(SelectType::选择挂机英雄, "组件-战斗区域-挂机");
  AddHero(1);
  AddHero(2);
  AddHero(3);
  const std::vector<int32_t> upNew{2};
  // Places 5 and 6, both with turret 3, lie beyond the five slots. The squad is cut for display
  // and logged, while GetHeroesIds keeps all seven entries.
  field->FreshHeroes({1, 0, 2, 0, 0, 3, 3}, false, &upNew);
  const auto& slots = field->GetBatterys();
  ASSERT_EQ(slots.size(), 5u);
  EXPECT_EQ(slots[0]->hero(), role->GetHero(1));
  EXPECT_EQ(slots[1]->hero(), nullptr);
  EXPECT_EQ(slots[2]->hero(), role->GetHero(2));
  EXPECT_TRUE(log.Contains("a squad of 7 places on 5 slots"));
  EXPECT_EQ(field->GetHeroesIds().size(), 7u);
  for (FightBatteryView* slot : slots)
    if (slot->hero()) {
      // The second argument of FreshHeroes was false, which gives the turrets the idle radius
      // instead of their own range.
      EXPECT_EQ(slot->radius(), FightBatteryView::kIdleRadius);
    }
  // Three of three owned turrets placed: no red points; the circle of the new turret only.
  for (size_t k = 0; k < slots.size(); ++k) {
    // Turret 3 counts as placed although its places have no slot: the red points go by the squad's
    // list, not by what stands on the field.
    EXPECT_FALSE(slots[k]->redPoint->visible()) << k;
    EXPECT_EQ(field->lines()[k]->visible(), k == 2) << k;
  }
  field->FreshHeroes({1, 0, 0, 0, 0}, false, nullptr);
  EXPECT_TRUE(slots[1]->redPoint->visible()) << "one of three placed: empty slots invite";
  EXPECT_FALSE(slots[0]->redPoint->visible()) << "an occupied slot never shows it";

  // False hides the slots without a turret and leaves the others; true brings the empty ones back.
  field->SetBatterys(false);
  EXPECT_TRUE(slots[0]->view->visible());
  EXPECT_FALSE(slots[1]->view->visible());
  field->SetBatterys(true);
  EXPECT_TRUE(slots[1]->view->visible());
}

TEST_F(FightField, EachFieldKeepsItsOwnSpawnStateOfASharedStage) {
  const SysNumber* stage = Stage(90006, Json::array({Row(0, 0.5, 4, 0, -1, 140)}));
  FightSpaceView* first = MakeField(SelectType::钻石本, "组件-战斗区域-钻石");
  FightSpaceView* second = MakeField(SelectType::钻石本, "组件-战斗区域-钻石");
  first->Enter(stage);
  // Enemies are due at 0, 0.5, 1 and 1.5 s, so two have come by 0.668 s.
  Frame(40);  // 0.668 s: two enemies
  ASSERT_EQ(first->enemys().size(), 2u);
  second->Enter(stage);
  // Frame moves both fields, each on its own game time. If the spawn counts were kept in the
  // shared stage, the second field would start with part of the row used up.
  Frame(31);  // first: 1.19 s, three; second: 0.52 s, two
  EXPECT_EQ(first->enemys().size(), 3u);
  EXPECT_EQ(second->enemys().size(), 2u);
  // The row's number is read and not counted down, so the same stage can be entered again.
  EXPECT_EQ(stage->data[0].num, 4) << "the table row is untouched";
}

TEST_F(FightField, AnEnemySizeWithoutAComponentIsSkippedAndTheBattleCanStillBeWon) {
  FightSpaceView* field = MakeField(SelectType::关卡);
  // The last value is the enemy's size, which picks the component by name; there is none for 70.
  field->Enter(Stage(90007, Json::array({Row(0, 0, 2, 1, 10, 70)})));
  Frame();
  EXPECT_TRUE(field->enemys().empty());
  EXPECT_TRUE(log.Contains("no enemy component 组件-敌人-70"));
  Frame();
  // The skipped enemies still left the count of those to come, otherwise the field would wait for
  // them and the battle could not end.
  EXPECT_FALSE(field->start());
  EXPECT_TRUE(field->reporting());
}

TEST_F(FightField, TheSeededPreviewShowsThePathOfEachLaterEnemy) {
  // Enemies that stay where they spawn, at the start of their paths.
  const SysNumber* stage = Stage(90008, Json::array({Row(0, 1, 2, 0, 10, 100), Row(1, 0, 1, 0, 10, 100)}));
  FightSpaceView* field = MakeField(SelectType::碎片本);
  field->SetConfig(stage);
  // SetConfig has to come first, since it tells the field which stage's enemies to place.
  field->CreateMonster();
  ASSERT_TRUE(field->GetTempPaths().has_value());
  std::vector<V> previewStarts;
  for (auto& p : *field->GetTempPaths()) previewStarts.push_back(p.front());
  ASSERT_EQ(previewStarts.size(), 3u);
  std::vector<V> standing;
  for (auto& child : field->space->children()) standing.push_back(child->xy());
  EXPECT_EQ(standing, previewStarts) << "each preview enemy stands at the start of its path";
  std::vector<float> xs;
  for (V p : previewStarts) xs.push_back(p.x);
  // Sorted because the paths are dealt out in random order; what is fixed is that three enemies
  // take three different paths.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{150, 540, 930})) << "one path each";

  field->Enter(stage);
  EXPECT_TRUE(field->space->children().empty()) << "the preview is cleared";
  // 90 frames are about 1.5 s, past the last spawns at 1 s.
  Frame(90);
  ASSERT_EQ(field->enemys().size(), 3u);
  std::vector<V> spawnStarts;
  for (FightEnemy* e : field->enemys()) spawnStarts.push_back(e->xy());
  // Enter removes the preview's figures but keeps the chosen paths, and the enemies take them in
  // spawn order. The player therefore meets what the preview showed.
  EXPECT_EQ(spawnStarts, previewStarts);
}

TEST_F(FightField, MoreFragmentEnemiesThanPathsPreviewOnePerPathAndTheRestWalkRandomPaths) {
  const SysNumber* stage = Stage(90009, Json::array({Row(0, 0, 5, 0, 10, 100)}));
  FightSpaceView* field = MakeField(SelectType::碎片本);
  field->SetConfig(stage);
  field->CreateMonster();
  // Five enemies on three paths: the preview stops after three, and the other two choose a path
  // when they spawn.
  EXPECT_EQ(field->GetTempPaths()->size(), 3u);
  EXPECT_EQ(field->space->numChildren(), 3u);
  EXPECT_TRUE(log.Contains("more enemies than the field has paths"));
  field->Enter(stage);
  Frame();
  EXPECT_EQ(field->enemys().size(), 5u);
  EXPECT_TRUE(log.Contains("more enemies than previewed paths"));
  // Their x is random, so just y is checked.
  for (FightEnemy* e : field->enemys()) EXPECT_EQ(e->xy().y, 0) << "every enemy stands at a path's start";
}

TEST_F(FightField, TheIdleBattleNeverEndsCountsNothingAndStandsStillWhilePaused) {
  FightSpaceView* field = MakeField(SelectType::选择挂机英雄, "组件-战斗区域-挂机");
  AddHero(1);
  field->FreshHeroes({1, 0, 0, 0, 0}, false, nullptr);
  // Runners that escape at once, and a last enemy that stays.
  field->Enter(Stage(90020, Json::array({Row(0, 0, 3, 100000, 1000000), Row(1, 0, 1, 0, 1000000)}), 0));
  Frame(120);
  EXPECT_TRUE(field->start());
  EXPECT_EQ(field->enemys().size(), 1u) << "the runners only left the field";
  EXPECT_FALSE(UIManager::IsShowing("FightSettlement"));
  // An escape counts in a stage battle but not here, so the tally does not grow while the page
  // stays open.
  EXPECT_EQ(field->GetEnemyInfo().nums, 0);
  field->EndGetInfo();
  EXPECT_TRUE(field->GetStatisList().empty());

  field->SetPause(true);
  const float at = field->GetGameTime();
  const int32_t hp = field->enemys()[0]->GetHP();
  // As long as the run before the pause, so a field that went on would show it in both time and
  // HP.
  Frame(120);
  EXPECT_EQ(field->GetGameTime(), at);
  EXPECT_EQ(field->enemys()[0]->GetHP(), hp) << "bullets stand still too";
  field->SetPause(false);
  Frame(120);
  // The turret shoots again after the pause, which also proves that the equal HP above was not
  // just a turret out of range.
  EXPECT_LT(field->enemys()[0]->GetHP(), hp);
  EXPECT_TRUE(transport->requests().empty());
}

}  // namespace
}  // namespace battletest
