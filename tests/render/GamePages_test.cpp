// The draw, turret, gem and rank screens as drawn: every page of their controllers changes the
// pixels where its meaning shows, the shared colours of resources, gems and stars, the faults of
// cells that covered or cut what they show, and each screen in its main states against its
// reference image (tests/render/reference; TORVESSA_UPDATE_REFERENCES=1 writes them anew).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TimeExtenstion.h"
#include "data/SysGlobal.h"
#include "platform/engine/clock.h"
#include "platform/ui/ui.h"
#include "screens/GemView.h"
#include "screens/HeroGemInsetView.h"
#include "screens/HeroView.h"
#include "screens/LuckRankView.h"
#include "screens/LuckyDrawResultAutoView.h"
#include "screens/LuckyDrawResultView.h"
#include "screens/LuckyDrawView.h"
#include "screens/NewHeroView.h"
#include "screens/RankView.h"
#include "screens/UnLuckRankView.h"
#include "tests/render/render_test_util.h"
#include "tests/screens/list_screen_fixture.h"
#include "tests/support/page_pixels.h"

namespace {

using rendertest::MatchesReference;
using Json = nlohmann::ordered_json;

class GamePages : public screentest::ListScreenTest {
 protected:
  static std::shared_ptr<ui::Component> Make(const std::string& component) {
    UIManager::LoadResource("Common");
    UIManager::LoadResource("Main");
    return std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject("Main", component));
  }
  static rendertest::Rgba At(const pagepixels::Picture& p, int x, int y) {
    const uint8_t* px = p.at(x, y);
    return {px[0], px[1], px[2], px[3]};
  }
  static rendertest::Rgba Hex(const char* hex) {
    const unsigned v = static_cast<unsigned>(std::stoul(hex + 1, nullptr, 16));
    return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF), 255};
  }
  // The picture of a component on one page of one of its controllers.
  static pagepixels::Picture OnPage(ui::Component& c, const std::string& controller, int page) {
    return pagepixels::RenderPages(rendertest::Renderer(), c, controller, page, page).a;
  }
  static render::FrameView Screen() { return rendertest::Renderer().Render(); }
};

// Shipped gems: type t, level l is resource 1000 + t * 100 + l.
int Gem(int type, int level) { return 1000 + type * 100 + level; }

TEST_F(GamePages, EveryPageOfEveryControllerShowsWhereItsMeaningIs) {
  struct Case {
    const char* component;
    const char* controller;
    pagepixels::Rect where;  // every two pages differ here...
    bool onlyThere;          // ...and nowhere else
  };
  const std::vector<Case> cases = {
      // the free draw: the countdown and its label, the free button's title
      {"召唤池金币", "viewCtrGold", {260, 150, 740, 220}, true},
      {"召唤池钻石", "viewCtrDia", {260, 150, 740, 220}, true},
      // the icon by resource, the fragment mark
      {"召唤物品", "itemViewCtr", {40, 0, 100, 100}, true},
      {"召唤物品", "viewCtrTrans", {0, 0, 72, 34}, true},
      // a resource's icon, name and count, or the turret in their place
      {"LuckyDrawResultItem", "viewCtr", {0, 10, 180, 180}, false},
      // the buttons each offer shows
      {"LuckyDrawResult", "viewCtr", {0, 1200, 1080, 100}, true},
      {"LuckyDrawResultAuto", "viewCtr", {0, 1140, 1080, 240}, true},
      // gems by colour and glyph, the empty and locked holes
      {"HeroGemItem", "viewCtr", {0, 0, 100, 100}, true},
      {"宝石按钮", "viewCtr", {0, 0, 110, 110}, true},
      {"宝石槽", "gemCtr", {0, 0, 200, 200}, true},
      {"宝石槽", "stateCtr", {0, 0, 200, 200}, true},
      // a star dark or lit, its tier; the progress short, ready or full
      {"星位", "starCtr", {0, 0, 44, 44}, true},
      {"星位", "lvCtr", {0, 0, 44, 44}, true},
      {"星级进度", "proCtr", {0, 0, 420, 44}, true},
      // the in-squad mark
      {"HeroItem", "upCtr", {20, 190, 150, 46}, true},
      // the own row's medal and which list it ranks in
      {"RankTitle", "colorCtr", {20, 62, 200, 70}, true},
      {"RankTitle", "titleViewCtr", {20, 8, 1000, 46}, true},
      // the selected tab
      {"Rank", "viewCtr", {20, 260, 620, 100}, true},
      {"LuckRank", "viewCtr", {20, 260, 620, 210}, true},
      {"UnLuckRank", "viewCtr", {20, 260, 620, 210}, true},
      // the own row, the top three's medals
      {"RankItem", "viewCtr", {0, 0, 1040, 140}, false},
      {"RankItem", "colorCtr", {20, 30, 140, 80}, true},
      {"LuckRankItem", "viewCtr", {0, 0, 1040, 140}, false},
      {"LuckRankItem", "colorCtr", {20, 30, 140, 80}, true},
      {"UnLuckRankItem", "viewCtr", {0, 0, 1040, 140}, false},
      {"UnLuckRankItem", "colorCtr", {20, 30, 140, 80}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + "." + c.controller);
    auto component = Make(c.component);
    ASSERT_NE(component, nullptr);
    auto controller = component->GetController(c.controller);
    ASSERT_NE(controller, nullptr);
    const int pages = static_cast<int>(controller->pageCount());
    ASSERT_GE(pages, 2);
    for (int a = 0; a < pages; ++a)
      for (int b = a + 1; b < pages; ++b) {
        SCOPED_TRACE(controller->pageName(a) + " / " + controller->pageName(b));
        auto diff = pagepixels::RenderPages(rendertest::Renderer(), *component, c.controller, a, b);
        EXPECT_GT(diff.ChangedIn(c.where), 0u);
        if (c.onlyThere) {
          EXPECT_EQ(diff.ChangedIn(c.where), diff.changed) << "a change outside its place";
        }
      }
  }
}

TEST_F(GamePages, ResourcesGemsAndStarsShowTheSharedColours) {
  // Resource icons by uiIndex.
  const char* resources[] = {"#FFD700", "#3FC8FF", "#FF9E3D", "#7CFC00", "#00E5FF", "#E8E8E8",
                             "#4FC3F7", "#B388FF", "#FF8A3D", "#FFD54F", "#02E702", "#2C7AD6",
                             "#FE7E4F", "#FEFE00", "#2FFAE5", "#FD3FEA", "#F22425"};
  auto item = Make("召唤物品");
  ASSERT_NE(item, nullptr);
  for (int page = 0; page < 17; ++page) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(rendertest::Near(At(OnPage(*item, "itemViewCtr", page), 44, 4), Hex(resources[page])));
  }
  // Gem cells by page: empty (framed), locked, then the seven gems as resources 10 to 16.
  struct Cell {
    const char* component;
    const char* controller;
    int inside;  // a point of the face, clear of the glyph and of the shaded edges
  };
  for (const Cell& cell : {Cell{"HeroGemItem", "viewCtr", 10}, Cell{"宝石按钮", "viewCtr", 10}, Cell{"宝石槽", "gemCtr", 14}}) {
    SCOPED_TRACE(cell.component);
    auto c = Make(cell.component);
    ASSERT_NE(c, nullptr);
    auto empty = OnPage(*c, cell.controller, 0);
    EXPECT_TRUE(rendertest::Near(At(empty, 3, cell.inside), Hex("#BDBDBD"))) << "the empty hole's frame";
    EXPECT_TRUE(rendertest::Near(At(empty, cell.inside, cell.inside), Hex("#3A3A3A")));
    EXPECT_TRUE(rendertest::Near(At(OnPage(*c, cell.controller, 1), cell.inside, cell.inside), Hex("#5A5A5A")));
    for (int gem = 0; gem < 7; ++gem) {
      SCOPED_TRACE(gem);
      auto p = OnPage(*c, cell.controller, gem + 2);
      EXPECT_TRUE(rendertest::Near(At(p, 3, cell.inside), Hex(resources[10 + gem])));
      EXPECT_TRUE(rendertest::Near(At(p, cell.inside, cell.inside), Hex(resources[10 + gem])));
    }
  }
  // A star's centre: dark, then lit.
  auto star = Make("星位");
  ASSERT_NE(star, nullptr);
  EXPECT_TRUE(rendertest::Near(At(OnPage(*star, "starCtr", 0), 22, 24), Hex("#4A4A4A"), 24));
  EXPECT_TRUE(rendertest::Near(At(OnPage(*star, "starCtr", 1), 22, 24), Hex("#FFD54F"), 24));
}

TEST_F(GamePages, CellsShowWholeWhatTheyCarry) {
  // A turret in a draw result stands alone; a resource keeps its name and count in view.
  OwnTurret(Turret(7, 2));
  Json rewards = Json::array({{{"type", 0}, {"sysId", 1}, {"num", 500}}, {{"type", 1}, {"sysId", 7}, {"num", 1}}});
  LuckyDraw lucky;
  lucky.sysId = 3;
  LuckyDrawResultView::ShowView(&lucky, RoleModel::LuckyDrawResult(rewards), true);
  auto* result = UIManager::GetViewClass<LuckyDrawResultView>(ComName::LuckyDrawResult);
  ASSERT_NE(result, nullptr);
  Frames(20, 0.05f);
  auto* resource = static_cast<ui::Component*>(result->list->GetChildAt(0).get());
  auto* turret = static_cast<ui::Component*>(result->list->GetChildAt(1).get());
  EXPECT_TRUE(Child<ui::Component>(resource, "itemCom")->visible());
  EXPECT_FALSE(Child<ui::Object>(resource, "heroIcon")->visible()) << "nothing over the name and count";
  EXPECT_FALSE(Child<ui::Component>(turret, "itemCom")->visible());
  EXPECT_TRUE(Child<ui::Object>(turret, "heroIcon")->visible());

  // The gem bag's cells fit their rows: the count under each gem is in view.
  Own({{Gem(1, 1), 3}, {Gem(1, 2), 1}});
  UIManager::CloseAllView(ComName::Main);
  GemView* gems = GemView::ShowView();
  ASSERT_NE(gems, nullptr);
  ASSERT_GE(gems->list1->numItems(), 1);
  auto* cell = static_cast<ui::Component*>(gems->list1->GetChildAt(0).get());
  auto* count = Child(cell, "numText");
  EXPECT_EQ(count->text(), "x3");
  EXPECT_LE(cell->y() + count->y() + count->height(), gems->list1->height());
  EXPECT_LE(cell->x() + cell->width(), gems->list1->width());
}

TEST_F(GamePages, TheDrawScreens) {
  engine::Clock::SetFixed(testsupport::kFixedUtcMs, testsupport::kUtcPlus8Ms, true);
  const int64_t now = TimeExtenstion::GetNowTime(true);
  // Gold: cooling down with a free draw left; diamonds: ready.
  Change(GameEvent::luckyDrawChange, Json::array({{{"sysId", 1}, {"num", 1}, {"endtime", now + 65'000}},
                                                  {{"sysId", 4}, {"num", 0}, {"endtime", 0}}}));
  ASSERT_NE(LuckyDrawView::ShowView(), nullptr);
  Frames(30, 0.02f);
  EXPECT_TRUE(MatchesReference(Screen(), "lucky-draw"));

  // A ten-draw of resources of every kind and a turret, fully revealed, with means for an
  // automatic run.
  OwnTurret(Turret(7, 2));
  Own({{1, 200000}});
  Json rewards = Json::array();
  for (int sysId : {1, 2, 3, 9, 10, 21, 1101, 1305, 1710}) rewards.push_back({{"type", 0}, {"sysId", sysId}, {"num", 5}});
  rewards.push_back({{"type", 1}, {"sysId", 7}, {"num", 1}});
  LuckyDraw lucky;
  lucky.sysId = 3;
  lucky.ouValue = 42;
  LuckyDrawResultView::ShowView(&lucky, RoleModel::LuckyDrawResult(rewards), true);
  Frames(70, 0.05f);
  ASSERT_TRUE(Showing(ComName::NewHero)) << "the turret is announced";
  ASSERT_TRUE(Tap(UIManager::GetViewClass<NewHeroView>(ComName::NewHero)->backBtn));
  Frames(10, 0.05f);
  EXPECT_TRUE(MatchesReference(Screen(), "lucky-draw-result"));
  UIManager::CloseAllView(ComName::Main);
  Frames(5);

  // The automatic run: the choice, then a run waiting for its draw.
  LuckyDraw single;
  single.sysId = 2;
  single.ouValue = 3;
  LuckyDrawResultAutoView* run = LuckyDrawResultAutoView::ShowView(single, RoleModel::LuckyDrawResult(rewards));
  ASSERT_NE(run, nullptr);
  Frames(30, 0.05f);
  EXPECT_TRUE(MatchesReference(Screen(), "lucky-draw-result-auto"));
  Reply("/Role/luckyDraw", Json::array(), 100000);
  ASSERT_TRUE(Tap(run->auto10Btn));
  Frames(5, 0.05f);
  ASSERT_EQ(Page(run->viewCtr), 1);
  EXPECT_TRUE(MatchesReference(Screen(), "lucky-draw-result-auto-running"));
}

TEST_F(GamePages, TheTurretScreens) {
  // A turret with a gem, an empty and a locked hole; one that can gain a star; one at the last.
  OwnTurret(Turret(5, 1, 12, 3, {101, 0, -1}));
  OwnTurret(Turret(6, 2, 4, 2, {503, 702, 0}));
  OwnTurret(Turret(8, 4, 60, 7, {301, 401, 601}));
  Change(GameEvent::heroChange, {{"id", 6}, {"name", "小冰"}});
  Own({{21, 5}, {22, 40}});
  ASSERT_NE(HeroView::ShowView(), nullptr);
  Frames(30);
  EXPECT_TRUE(MatchesReference(Screen(), "hero"));
  UIManager::CloseAllView(ComName::Main);
  Frames(5);

  ASSERT_NE(NewHeroView::ShowView(6, false), nullptr);
  Frames(30);
  EXPECT_TRUE(MatchesReference(Screen(), "new-hero"));
}

TEST_F(GamePages, TheGemScreens) {
  Own({{Gem(1, 1), 3}, {Gem(1, 2), 1}, {Gem(2, 4), 2}, {Gem(3, 1), 5}, {Gem(4, 2), 1}, {Gem(5, 3), 2},
       {Gem(6, 1), 1}, {Gem(7, 10), 2}});
  GemView* view = GemView::ShowView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Tap(Child<ui::Button>(static_cast<ui::Component*>(view->list1->GetChildAt(0).get()), "button")));
  Frames(30);
  EXPECT_TRUE(MatchesReference(Screen(), "gem"));
  UIManager::CloseAllView(ComName::Main);
  Frames(5);

  OwnTurret(Turret(5, 2, 3, 1, {101, 0, -1}));
  ASSERT_NE(HeroGemInsetView::ShowView(5, 1), nullptr);
  Frames(30);
  EXPECT_TRUE(MatchesReference(Screen(), "hero-gem-inset"));
  // The gem types drop down in their colours.
  auto* inset = UIManager::GetViewClass<HeroGemInsetView>(ComName::HeroGemInset);
  ASSERT_TRUE(Tap(inset->gemBox));
  Frames(10);
  EXPECT_TRUE(MatchesReference(Screen(), "hero-gem-inset-types"));
}

TEST_F(GamePages, TheRankScreens) {
  Table<SysGlobalController>("SysGlobal", R"({"maxRank": 100})");
  Change(GameEvent::roleChange, {{"playerName", "测试玩家"}});
  auto rows = [](const char* key) {
    Json list = Json::array();
    const char* names[] = {"甲", "乙", "丙", nullptr, "戊"};
    for (int i = 0; i < 5; ++i) {
      Json row = {{key, i + 1}, {"i", i == 3 ? kPlayer : "20" + std::to_string(i)}, {"v", 900 - i * 100}};
      if (names[i] != nullptr) row["n"] = names[i];
      row["rs"] = Json::array({{{"t", 0}, {"i", 2}, {"n", 10}, {"s", false}}});
      list.push_back(row);
    }
    list.push_back({{key, 101}, {"i", "2099"}, {"n", "末位"}, {"v", 1}});
    return list;
  };
  const struct {
    const char* path;
    web::Response answer;
    std::function<bool()> show;
    const char* reference;
  } boards[] = {
      {"/rank/list",
       Changes({Entry(GameEvent::rankChange, rows("k")), Entry(GameEvent::myRankChange, {{"k", 4}, {"v", 600}})}),
       [] { return RankView::ShowView() != nullptr; }, "rank"},
      {"/luck/list", Changes({Entry(GameEvent::luckRankList, rows("r"))}),
       [] { return LuckRankView::ShowView() != nullptr; }, "luck-rank"},
      {"/unluck/list", Changes({Entry(GameEvent::unluckRankList, rows("r"))}),
       [] { return UnLuckRankView::ShowView() != nullptr; }, "unluck-rank"},
  };
  for (const auto& board : boards) {
    SCOPED_TRACE(board.reference);
    transport->Queue(board.path, board.answer);
    ASSERT_TRUE(board.show());
    Settle(10);
    EXPECT_TRUE(MatchesReference(Screen(), board.reference));
    UIManager::CloseAllView(ComName::Main);
    Frames(5);
  }
}

}  // namespace
