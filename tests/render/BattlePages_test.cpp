// The battle package's pages as they are drawn: each page of each controller of the battle
// components changes the pixels of its component where it means something (and only there),
// in the colours the game uses for that thing; and the battle screens in their main states,
// over the main screen's counters, compared with their reference images.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/FightCardView.h"
#include "battle/FightDiaView.h"
#include "battle/FightEnemy.h"
#include "battle/FightGemView.h"
#include "battle/FightNumberView.h"
#include "battle/FightSelectCardView.h"
#include "battle/FightSelectGemView.h"
#include "battle/FightSelectHeroView.h"
#include "battle/FightSettlementView.h"
#include "battle/FightSpaceView.h"
#include "data/SysNumber.h"
#include "screens/MainView.h"
#include "tests/render/render_test_util.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/page_pixels.h"

namespace {

using rendertest::MatchesReference;
using rendertest::Rgba;

class BattlePages : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Quiet();
    OwnTurret(Turret(5, 2, 3, 3, {1101, 0, -1}));
    OwnTurret(Turret(6, 1, 2, 1));
    OwnTurret(Turret(7, 4, 5, 6, {1701, 1201, 0}));
    Own({{1, 500}, {2, 80}, {10, 2}});
  }

  static std::shared_ptr<ui::Component> Make(const std::string& component) {
    UIManager::LoadResource("Common", true);
    UIManager::LoadResource("Main");
    return std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject("Main", component));
  }
  static Rgba At(const pagepixels::Picture& p, int x, int y) { return {p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2], 255}; }
  static Rgba Hex(const char* hex) {
    auto part = [&](int i) { return std::stoi(std::string(hex + 1 + 2 * i, 2), nullptr, 16); };
    return {part(0), part(1), part(2), 255};
  }
  static render::FrameView Draw() { return rendertest::Renderer().Render(); }

  // The main screen with the squads of the challenge modes: three turrets on the first places.
  void OpenMain() {
    ASSERT_NE(MainView::ShowView(), nullptr);
    Frames(30);
    for (auto* squad : {role->numberSquad(), role->diaSquad(), role->gemSquad(), role->cardSquad()}) {
      ASSERT_NE(squad, nullptr);
      (*squad)[0] = 5;
      (*squad)[1] = 6;
      (*squad)[3] = 7;
    }
  }
  // Every touchable or titled object of the top row of a screen lies clear of the main screen's
  // counters (they are drawn over every stacked screen).
  static void ExpectClearOfCounters(ui::Component& screen, std::initializer_list<const char*> names) {
    auto* main = UIManager::GetViewClass<MainView>(ComName::Main);
    ASSERT_NE(main, nullptr);
    float countersBottom = 0;
    for (ui::Object* counter : {static_cast<ui::Object*>(main->vipBtn), static_cast<ui::Object*>(main->diaBtn)})
      countersBottom = std::max(countersBottom, counter->LocalToRoot().y + counter->height());
    for (const char* name : names) {
      auto child = screen.GetChild(name);
      ASSERT_TRUE(child) << name;
      EXPECT_GE(child->LocalToRoot().y, countersBottom) << name << " lies under the counters";
    }
  }

  // A screen opened over the main screen, its picture, and what of its top row must lie clear of
  // the counters.
  struct Screen {
    const char* reference;
    std::function<UIComponent*()> open;
    std::initializer_list<const char*> top;
  };
  // Opens each screen in turn, checks its top row and its picture, and goes back to the main
  // screen.
  void ExpectScreens(std::initializer_list<Screen> screens) {
    for (const Screen& s : screens) {
      SCOPED_TRACE(s.reference);
      UIComponent* screen = s.open();
      ASSERT_NE(screen, nullptr);
      Frames(30);
      ExpectClearOfCounters(*screen->view, s.top);
      EXPECT_TRUE(MatchesReference(Draw(), s.reference));
      UIManager::CloseAllView(ComName::Main);
      Frames(5);
      if (!UIManager::IsShowing(ComName::Main)) {
        MainView::ShowView();
        Frames(30);
      }
    }
  }
};

// One page change of one component: what it changes, where, and a colour it must show there.
struct PageCase {
  std::string component, controller;
  int pageA, pageB;
  pagepixels::Rect where;  // every changed pixel lies here, and some do
  int probeX, probeY;      // on page B this pixel shows `colour`
  const char* colour;
};

std::vector<PageCase> PageCases() {
  std::vector<PageCase> cases = {
      {"组件-星星", "starCtr", 0, 1, {0, 0, 16, 16}, -1, -1, nullptr},
      // The empty place becomes a framed turret place (its frame takes the kind's colour in code).
      {"组件-炮台位", "viewCtr", 0, 1, {0, 0, 120, 120}, 2, 60, "#6C7A96"},
      {"FightSettlement", "viewCtr", 0, 1, {140, 260, 800, 180}, 146, 266, "#6B5417"},
      {"FightSelectCardItem", "colorCtr", 0, 1, {0, 0, 1040, 200}, 8, 100, "#FFD54F"},
  };
  // Enemies: the effect's colour on the ring, its name on the body.
  const char* effects[] = {"#02E702", "#2C7AD6", "#F22425", "#FD3FEA"};
  for (int size : {60, 80, 100, 140})
    for (int page = 1; page <= 4; ++page)
      cases.push_back({"组件-敌人-" + std::to_string(size), "viewCtr", 0, page, {0, 0, size, size}, 2, size / 2,
                       effects[page - 1]});
  // The reward cell's icon per resource index.
  const char* resources[] = {"#FFD700", "#3FC8FF", "#FF9E3D", "#7CFC00", "#00E5FF", "#E8E8E8",
                             "#4FC3F7", "#B388FF", "#FF8A3D", "#FFD54F", "#02E702", "#2C7AD6",
                             "#FE7E4F", "#FEFE00", "#2FFAE5", "#FD3FEA", "#F22425"};
  for (int page = 1; page <= 16; ++page)
    cases.push_back({"组件-奖励", "itemViewCtr", 0, page, {30, 0, 120, 120}, 34, 116, resources[page]});
  cases.push_back({"组件-奖励", "itemViewCtr", 1, 0, {30, 0, 120, 120}, 34, 116, resources[0]});
  // The gem stage cell: locked, then the stripe of the stage's series (the "other" series grey).
  const char* lines[] = {"#9E9E9E", "#02E702", "#FE7E4F", "#2FFAE5", "#F22425"};
  for (int page = 1; page <= 5; ++page)
    cases.push_back({"FightSelectGemItem", "colorCtr", 0, page, {0, 0, 1040, 200}, 8, 100, lines[page - 1]});
  // ... and the gems the series gives, in their colours.
  const std::pair<int, const char*> firstGem[] = {{2, "#02E702"}, {3, "#FE7E4F"}, {4, "#2FFAE5"}, {5, "#F22425"}};
  for (auto [page, colour] : firstGem)
    cases.push_back({"FightSelectGemItem", "colorCtr", 0, page, {0, 0, 1040, 200}, 42, 118, colour});
  const std::pair<int, const char*> secondGem[] = {{2, "#2C7AD6"}, {3, "#FEFE00"}, {4, "#FD3FEA"}};
  for (auto [page, colour] : secondGem)
    cases.push_back({"FightSelectGemItem", "colorCtr", 0, page, {0, 0, 1040, 200}, 122, 118, colour});
  return cases;
}

TEST_F(BattlePages, EveryPageChangesItsComponentWhereItShows) {
  for (const PageCase& c : PageCases()) {
    SCOPED_TRACE(c.component + " " + c.controller + " " + std::to_string(c.pageA) + " -> " + std::to_string(c.pageB));
    auto component = Make(c.component);
    ASSERT_TRUE(component);
    ASSERT_TRUE(component->GetController(c.controller));
    const pagepixels::PageDiff diff = pagepixels::RenderPages(rendertest::Renderer(), *component, c.controller, c.pageA, c.pageB);
    EXPECT_GT(diff.ChangedIn(c.where), 0u) << "the page change shows nothing where it means something";
    EXPECT_EQ(diff.ChangedIn(c.where), diff.changed) << "the page change shows outside its place";
    if (c.colour != nullptr) {
      EXPECT_TRUE(rendertest::Near(At(diff.b, c.probeX, c.probeY), Hex(c.colour), 4));
    }
  }
}

TEST_F(BattlePages, AGemStageShowsTheStripeOfItsSeriesAlsoInTheLastSeries) {
  // The critical-hit series is the last one: its open stages show that series' page and colour.
  OpenMain();
  role->main().wee = 5;
  role->main().gemBen = {0, 0, 0, 0, 11503};
  auto* screen = FightSelectGemView::ShowView();
  ASSERT_NE(screen, nullptr);
  Frames(30);
  ASSERT_NE(screen->list, nullptr);
  std::vector<std::string> pages;
  for (auto& row : screen->list->children())
    if (auto cell = std::dynamic_pointer_cast<ui::Component>(row))
      pages.push_back(cell->GetController("colorCtr")->selectedPage());
  EXPECT_EQ(pages, (std::vector<std::string>{"线路4", "线路4", "线路4", "未开启", "未开启"}));
  const render::FrameView frame = Draw();
  const engine::Vector2 at = screen->list->LocalToRoot();  // the first cell's corner
  EXPECT_TRUE(rendertest::Near(rendertest::PixelAt(frame, static_cast<int>(at.x) + 8, static_cast<int>(at.y) + 100),
                               Hex("#F22425"), 4));
}

TEST_F(BattlePages, TheChallengeScreensBeforeTheBattle) {
  OpenMain();
  ExpectScreens({
      {"fight-number", [] { return FightNumberView::ShowView(); }, {"title", "exitBtn", "helpBtn"}},
      {"fight-dia", [] { return FightDiaView::ShowView(); }, {"title", "exitBtn", "helpBtn"}},
      {"fight-gem", [] { return FightGemView::ShowView(11203); }, {"title", "exitBtn", "helpBtn"}},
      {"fight-card", [] { return FightCardView::ShowView(11012); }, {"title", "exitBtn", "helpBtn"}},
  });
}

TEST_F(BattlePages, EnemiesShowTheirEffectsDuringABattle) {
  OpenMain();
  // The next stage: strong enemies of every size, so that the turrets kill none of them meanwhile.
  SysNumberController::Append(R"({"number": 90301, "name": "测试关", "time": 1500, "timetype": 100, "data": [
      {"time": 0, "inter": 2.0, "num": 3, "mov": 2.4, "hp": 900000, "size": 60},
      {"time": 1, "inter": 2.0, "num": 2, "mov": 1.8, "hp": 900000, "size": 80},
      {"time": 2, "inter": 2.0, "num": 2, "mov": 1.4, "hp": 900000, "size": 100},
      {"time": 0, "inter": 0, "num": 1, "mov": 1.0, "hp": 900000, "size": 140}]})");
  role->main().number = 90300;
  auto* screen = FightNumberView::ShowView();
  ASSERT_NE(screen, nullptr);
  Frames(30);
  ASSERT_TRUE(Tap(screen->fightBtn));
  Frames(420, 1.0f / 60);
  FightSpaceView* field = screen->fightSpaceView;
  ASSERT_NE(field, nullptr);
  ASSERT_GE(field->enemys().size(), 5u);
  field->SetPause(true);
  // The enemies in turn slowed, frozen, critically hit, poisoned and plain.
  for (size_t i = 0; i < field->enemys().size(); ++i)
    if (auto* ctr = field->enemys()[i]->viewCtr) ctr->SetSelectedIndex(static_cast<int>((i + 1) % 5));
  Frames(1);
  EXPECT_TRUE(MatchesReference(Draw(), "fight-enemies"));
}

TEST_F(BattlePages, TheSquadAndDungeonPickers) {
  OpenMain();
  role->main().wee = 6;  // the slow/freeze and damage/speed series
  role->main().gemBen = {0, 11203, 11301, 0, 0};
  role->main().cardBen = 11013;
  role->main().gemBenNum = 2;
  role->main().cardBenNum = 1;
  ExpectScreens({
      {"fight-select-hero", [] { return FightSelectHeroView::ShowView(SelectType::关卡, 0); }, {"heading", "heroBox"}},
      {"fight-select-gem", [] { return FightSelectGemView::ShowView(); }, {"heading", "backBtn", "helpBtn"}},
      {"fight-select-card", [] { return FightSelectCardView::ShowView(); }, {"heading", "backBtn", "helpBtn"}},
  });
}

TEST_F(BattlePages, TheResultScreenWonAndLost) {
  OpenMain();
  auto* screen = FightNumberView::ShowView();
  ASSERT_NE(screen, nullptr);
  Frames(30);
  FightSpaceView* field = screen->fightSpaceView;
  ASSERT_NE(field, nullptr);
  auto row = [](int id, int64_t dams) {
    BatteryStatis s;
    s.id = id;
    s.dams = dams;
    return s;
  };
  struct Result {
    const char* reference;
    bool win;
    std::optional<std::vector<Item>> items;
  };
  std::vector<Item> rewards(3);
  rewards[0].sysId = 1;
  rewards[0].num = 1200;
  rewards[1].sysId = 1101;
  rewards[1].num = 2;
  rewards[2].sysId = 22;
  rewards[2].num = 5;
  const Result results[] = {{"settlement-win", true, rewards}, {"settlement-lose", false, std::nullopt}};
  for (const Result& r : results) {
    SCOPED_TRACE(r.reference);
    field->GetStatisList() = {row(5, 5200), row(6, 1300), row(7, 8100)};
    ASSERT_NE(FightSettlementView::ShowView(r.win, SelectType::关卡, r.items, field), nullptr);
    Frames(30);
    EXPECT_TRUE(MatchesReference(Draw(), r.reference));
    UIManager::PopView("Main");
    Frames(5);
  }
}

}  // namespace
