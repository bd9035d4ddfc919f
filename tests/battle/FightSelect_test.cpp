// The hero picker (every mode's squad: the idle squad on the server, the four local squads on
// the phone) and the gem and fragment battle lists with their fights and sweeps.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/FightCardView.h"
#include "battle/FightDiaView.h"
#include "battle/FightGemView.h"
#include "battle/FightNumberView.h"
#include "battle/FightSelectCardView.h"
#include "battle/FightSelectGemView.h"
#include "battle/FightSelectHeroView.h"
#include "battle/FightSpaceView.h"
#include "battle/FightView.h"
#include "core/FormulaExtension.h"
#include "data/SysGemBen.h"
#include "data/SysGlobal.h"
#include "data/SysResource.h"
#include "platform/engine/prefs.h"
#include "screens/HeroItem.h"
#include "tests/battle/screens_fixture.h"

namespace battletest {
namespace {

using Squad = std::vector<int32_t>;

// A local squad of 18 (16 in the diamond mode) places starting with these ids.
Squad Places(Squad first, size_t size = RoleModel::kSquadSlots) {
  // Zero stands for an empty place, and a place is its index in the vector. Places({0, 0, 3})
  // therefore gives hero 3 on place 2 followed by fifteen empty places. A list longer than size
  // would be cut.
  first.resize(size, 0);
  return first;
}

// Fixture for the picker tests. It opens the picker for a mode and a place, chooses a hero by id,
// and reads back the listed ids and the squad text stored on the phone.
class Picker : public ScreenTest {
 protected:
  // The seven heroes rotate through the kinds by (id - 1) % 3 + 1: heroes 1, 4 and 7 are kind 1,
  // heroes 2 and 5 are kind 2, heroes 3 and 6 are kind 3. The tests rely on these counts, and on
  // hero 7 being left over once a limit of six is filled.
  void SetUp() override {
    ScreenTest::SetUp();
    // Shipped turret kinds 1 to 3.
    for (int id = 1; id <= 7; ++id) AddHero(id, (id - 1) % 3 + 1, {}, id);
  }
  FightSelectHeroView* Open(SelectType mode, int32_t place) { return FightSelectHeroView::ShowView(mode, place); }
  // Selects the card of a hero; false when the list does not show it.
  static bool Select(FightSelectHeroView* picker, int32_t id) {
    for (size_t i = 0; i < picker->heroes.size(); ++i)
      if (picker->heroes[i] == id) {
        // A position in heroes is also the item index of the list, so the id is turned into a
        // selection here without a tap on the card.
        picker->list->SetSelectedIndex(static_cast<int>(i));
        return true;
      }
    return false;
  }
  // Reduces the role's heroes to ids in their given order, so comparing them with the picker's
  // list checks the sorting as well as the content.
  static std::vector<int32_t> Ids(const std::vector<Hero*>& heroes) {
    std::vector<int32_t> ids;
    for (const Hero* h : heroes) ids.push_back(h->id);
    return ids;
  }
  static std::vector<int32_t> Shown(FightSelectHeroView* picker) { return picker->heroes; }
  // Reads the stored text, not the squad in memory. It is empty when nothing is stored under the
  // key, which is how the tests tell that a choice was not saved.
  std::string Saved(SelectType mode) const { return engine::Prefs::GetString(RoleModel::SquadKey(mode, "p1")); }
};

TEST_F(Picker, TheListShowsTheCardsOfTheKindWithTheTurretOfThePlacePreselected) {
  *role->numberSquad() = Places({0, 0, 3});
  // The place is zero-based: place 2 is the third entry of the squad, where hero 3 stands.
  FightSelectHeroView* picker = Open(SelectType::关卡, 2);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(Shown(picker), Ids(role->GetHeroes("0")));
  EXPECT_EQ(Shown(picker).size(), 7u);
  ASSERT_NE(picker->Selected(), nullptr);
  EXPECT_EQ(picker->Selected()->id, 3);
  EXPECT_TRUE(picker->downBtn->visible());

  // The two lists run in parallel, one entry for each option of the box. The first option stands
  // for all kinds, and its value "0" is also what GetHeroes takes for the whole list.
  std::vector<std::string> items{"全部"};
  std::vector<std::string> values{"0"};
  for (const SysBattery& kind : SysBatteryController::GetList()) {
    items.push_back(StringExtension::Color(kind.name, kind.toColor));
    values.push_back(std::to_string(kind.sysId));
  }
  EXPECT_EQ(picker->heroBox->items(), items);
  EXPECT_EQ(picker->heroBox->values(), values);

  // Each visible cell is a turret card without buttons, marked when the squad holds it.
  ASSERT_GT(picker->list->numChildren(), 3u);
  for (size_t c = 0; c < picker->list->numChildren(); ++c) {
    auto cell = std::dynamic_pointer_cast<ui::Component>(picker->list->GetChildAt(c));
    // The card is fetched through AddComponent. The checks below need the instance that the list
    // has already filled, since they read its info without setting it.
    auto* card = UIManager::AddComponent<HeroItem>(cell.get());
    // The list holds children for the cells it has made, so a child's position has to be
    // translated before it can be used as an index into heroes.
    const int index = picker->list->ChildIndexToItemIndex(static_cast<int>(c));
    EXPECT_EQ(card->info.id, picker->heroes[static_cast<size_t>(index)]);
    EXPECT_EQ(card->upCtr->selectedIndex(), card->info.id == 3 ? 1 : 0) << card->info.id;
    EXPECT_FALSE(card->upLvBtn->visible());
    EXPECT_FALSE(card->starUpBtn->visible());
  }

  // Kind 2 only: the turret of the place (kind 3) is not among them.
  picker->heroBox->SetSelectedIndex(2);
  // The index is set from code, then the change event is raised by hand so that the picker's
  // handler filters the list. Index 2 is the second kind, because index 0 is the option for all
  // kinds.
  picker->heroBox->onChanged.Call(*picker->heroBox);
  EXPECT_EQ(Shown(picker), Ids(role->GetHeroes("2")));
  // Of the ids 1 to 7 only 2 and 5 give kind 2. Hero 3 drops out of the list, and the selection
  // goes with it.
  EXPECT_EQ(Shown(picker).size(), 2u);
  EXPECT_EQ(picker->Selected(), nullptr);
}

TEST_F(Picker, TheChosenCardIsMarkedOnThePreselectionAndOnATap) {
  *role->numberSquad() = Places({0, 0, 3});
  FightSelectHeroView* picker = Open(SelectType::关卡, 2);
  ASSERT_NE(picker, nullptr);
  // The ids whose card shows the mark, over the cells made.
  auto marked = [picker] {
    std::vector<int32_t> ids;
    for (size_t c = 0; c < picker->list->numChildren(); ++c) {
      auto cell = std::dynamic_pointer_cast<ui::Component>(picker->list->GetChildAt(c));
      auto mark = cell->GetChild("selectMark");
      // EXPECT_TRUE records a failure but does not leave the lambda, so the pointer is tested
      // again before it is used.
      EXPECT_TRUE(mark) << "the card has its mark";
      if (mark && mark->visible())
        ids.push_back(picker->heroes[static_cast<size_t>(picker->list->ChildIndexToItemIndex(static_cast<int>(c)))]);
    }
    return ids;
  };
  EXPECT_EQ(marked(), (std::vector<int32_t>{3}));

  // A tap on the first card (not the place's turret) chooses it.
  ASSERT_NE(picker->heroes.front(), 3);
  // Item 0 is translated to its child, because the tap needs the object on the screen and not an
  // index. The check before this makes sure that the tap really moves the choice away from hero 3.
  ui::Object* first = picker->list->GetChildAt(static_cast<size_t>(picker->list->ItemIndexToChildIndex(0))).get();
  ASSERT_TRUE(Tap(first));
  ASSERT_NE(picker->Selected(), nullptr);
  EXPECT_EQ(picker->Selected()->id, picker->heroes.front());
  // The whole list of marked ids is compared, so a mark left behind on hero 3 would fail too.
  EXPECT_EQ(marked(), (std::vector<int32_t>{picker->heroes.front()}));

  // An empty place: no card marked.
  UIManager::PopView("Main");
  Open(SelectType::关卡, 0);
  EXPECT_TRUE(marked().empty());
}

TEST_F(Picker, NothingIsPreselectedForAnEmptyPlaceOrAPlaceBeyondTheSquad) {
  *role->numberSquad() = Places({3});
  // The squad has places 0 to 17. Place 1 and the last place 17 are empty, while 18 and -1 lie
  // just outside on either side and must give no selection instead of reading past the vector.
  for (int32_t place : {1, 17, 18, -1}) {
    FightSelectHeroView* picker = Open(SelectType::关卡, place);
    EXPECT_EQ(picker->Selected(), nullptr) << place;
    UIManager::PopAllView("Main");
  }
  // The idle squad is a separate list of five places in the role's main data, not one of the local
  // squads.
  role->main().squad = {3, 0, 0, 0, 0};
  FightSelectHeroView* picker = Open(SelectType::选择挂机英雄, 0);
  EXPECT_EQ(picker->Selected()->id, 3);
  EXPECT_FALSE(picker->downBtn->visible()) << "the idle squad has no take-off here";
}

// Table test for the OK button on a local squad. Each case gives the squad before, the chosen
// place and hero, and what must be left in the squad, the screen's notice, the saved text, the
// tips and the view stack.
TEST_F(Picker, ALocalSquadChangesOnThePhoneAndSwapsOrReplacesWithinTheLimit) {
  struct Case {
    const char* name;
    // Written short; Places fills it up to the full squad with empty places.
    Squad before;
    int32_t place, hero;
    Squad after;
    // The pair handed to the screen below: first the turret that stood on the chosen place, or 0
    // if it was empty, then the chosen hero. Replacing 5 by 6 gives {5, 6}. No value means that
    // the squad did not change.
    std::optional<Squad> upNewIds;
    const char* tip;  // nullptr: none, and the picker closes
  };
  // The limit counts turrets, not places. With five placed, hero 6 on the empty place 7 would be a
  // sixth and is refused. Putting hero 6 on place 4 replaces hero 5, and moving hero 1 to place 9
  // empties place 0, so both keep the count at five.
  const Case cases[] = {
      {"an empty place", {0, 0}, 1, 4, {0, 4}, Squad{0, 4}, nullptr},
      {"from another place to an empty one", {4, 0, 0}, 2, 4, {0, 0, 4}, Squad{0, 4}, nullptr},
      {"swapped with the turret of the place", {4, 5}, 1, 4, {5, 4}, Squad{5, 4}, nullptr},
      {"replacing a turret", {4, 5}, 1, 6, {4, 6}, Squad{5, 6}, nullptr},
      {"the turret already on the place", {4}, 0, 4, {4}, std::nullopt, nullptr},
      {"five placed: a sixth refused",
       {1, 2, 3, 4, 5},
       7,
       6,
       {1, 2, 3, 4, 5},
       std::nullopt,
       "最大上阵数量为5，无法继续上阵"},
      {"five placed: replacing allowed", {1, 2, 3, 4, 5}, 4, 6, {1, 2, 3, 4, 6}, Squad{5, 6}, nullptr},
      {"five placed: moving allowed", {1, 2, 3, 4, 5}, 9, 1, {0, 2, 3, 4, 5, 0, 0, 0, 0, 1}, Squad{0, 1}, nullptr},
  };
  for (const Case& c : cases) {
    tips.clear();
    // The stage screen lies under the picker, so the stack holds two views while the picker is
    // open and one after it has closed.
    FightNumberView::ShowView();
    *role->numberSquad() = Places(c.before);
    // Without this, the text saved by the case before would still be there, and a case that must
    // not save could not be told from one that did.
    engine::Prefs::DeleteKey(RoleModel::SquadKey(SelectType::关卡, "p1"));
    FightSelectHeroView* picker = Open(SelectType::关卡, c.place);
    // Cleared after the picker opens and before OK, so that a value found later can only come from
    // the choice itself.
    FightNumberView::upNewIds.reset();  // the screen below was hidden
    ASSERT_TRUE(Select(picker, c.hero)) << c.name;
    ASSERT_TRUE(Tap(picker->okBtn)) << c.name;
    EXPECT_EQ(*role->numberSquad(), Places(c.after)) << c.name;
    EXPECT_EQ(FightNumberView::upNewIds, c.upNewIds) << c.name;
    // The saved text is the JSON array of all 18 places, including the zeros. A case without a
    // notice must leave the key unset.
    EXPECT_EQ(Saved(SelectType::关卡), c.upNewIds ? Json(Places(c.after)).dump() : "")
        << c.name << ": saved on a change";
    EXPECT_EQ(tips, c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(StackSize(), c.tip ? 2u : 1u) << c.name;
    UIManager::PopAllView("Main");
  }
  // Changing a local squad sends nothing to the server, whichever case ran.
  EXPECT_TRUE(transport->requests().empty());
}

TEST_F(Picker, EachLocalModeHasItsOwnSquadScreenAndLimit) {
  struct Case {
    SelectType mode;
    size_t places;
    // Points at the static member of the mode's own screen, so one loop can check that the notice
    // reaches the right one.
    std::optional<Squad>* upNewIds;
    int limit;
  };
  const Case cases[] = {
      {SelectType::关卡, 18, &FightNumberView::upNewIds, 5},
      {SelectType::钻石本, 16, &FightDiaView::upNewIds, 6},
      {SelectType::宝石本, 18, &FightGemView::upNewIds, 5},
      {SelectType::碎片本, 18, &FightCardView::upNewIds, 5},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(SelectTypeName(c.mode));
    // A reference to the role's own squad: the assignment below prepares it, and the later reads
    // see what the picker did to it.
    std::vector<int32_t>& squad = *role->GetSquad(c.mode);
    ASSERT_EQ(squad.size(), c.places) << name;
    Squad full;
    for (int id = 1; id <= c.limit; ++id) full.push_back(id);
    // One turret fewer than the limit is placed. With a limit of 5, heroes 1 to 4 take places 0 to
    // 3, and hero 5 on place 10 is the last that fits. Place 10 exists in the squad of 16 as well.
    squad = Places(Squad(full.begin(), full.end() - 1), c.places);
    FightSelectHeroView* picker = Open(c.mode, 10);
    ASSERT_TRUE(Select(picker, c.limit)) << name;
    ASSERT_TRUE(Tap(picker->okBtn)) << name;
    // The first star follows the pointer, the second opens the optional. Place 10 was empty, so
    // the pair starts with 0.
    EXPECT_EQ(**c.upNewIds, (Squad{0, c.limit})) << name;
    EXPECT_EQ(Saved(c.mode), Json(squad).dump()) << name;
    // No screen was opened under the picker in this test, so closing it leaves the stack empty.
    EXPECT_EQ(StackSize(), 0u) << name;

    // Now full: a turret not yet placed is refused on an empty place.
    tips.clear();
    picker = Open(c.mode, 11);
    // Hero 7 is in none of the prepared squads, not even the diamond one with heroes 1 to 6, so
    // this is a true addition and not a move.
    ASSERT_TRUE(Select(picker, 7)) << name;
    ASSERT_TRUE(Tap(picker->okBtn)) << name;
    EXPECT_EQ(tips, (std::vector<std::string>{"最大上阵数量为" + std::to_string(c.limit) + "，无法继续上阵"})) << name;
    UIManager::PopAllView("Main");
  }
}

TEST_F(Picker, TheIdleSquadChangesOnTheServerAndClosesOnlyWhenAccepted) {
  role->main().squad = {1, 2, 0, 0, 0};
  FightSelectHeroView* picker = Open(SelectType::选择挂机英雄, 2);
  ASSERT_TRUE(Select(picker, 1));
  // The answer is queued before the tap. Hero 1 moves from place 0 to the empty place 2, so {1, 2,
  // 0, 0, 0} becomes {0, 2, 1, 0, 0}, and the server confirms the same squad.
  transport->Queue("/Role/changeSquad", Ok(Json::array({RoleEntry({{"squad", {0, 2, 1, 0, 0}}})})));
  ASSERT_TRUE(Tap(picker->okBtn));
  EXPECT_EQ(role->main().squad, (Squad{0, 2, 1, 0, 0})) << "changed before the request";
  EXPECT_EQ(StackSize(), 1u) << "open until the answer";
  Settle();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/changeSquad"}));
  // The request carries the whole squad, not just the place that changed.
  EXPECT_EQ(Body("/Role/changeSquad"), Json({{"heroes", {0, 2, 1, 0, 0}}}));
  EXPECT_EQ(StackSize(), 0u);

  // Refused: the picker stays and the phone keeps the server's squad.
  picker = Open(SelectType::选择挂机英雄, 0);
  ASSERT_TRUE(Select(picker, 2));
  transport->Queue("/Role/changeSquad", Refused());
  ASSERT_TRUE(Tap(picker->okBtn));
  Settle();
  // Hero 2 was to move from place 1 to the empty place 0. The body shows that this change was
  // sent, and the next check that it was undone after the refusal.
  EXPECT_EQ(Body("/Role/changeSquad"), Json({{"heroes", {2, 0, 1, 0, 0}}}));
  EXPECT_EQ(role->main().squad, (Squad{0, 2, 1, 0, 0}));
  EXPECT_EQ(StackSize(), 1u);
  EXPECT_EQ(Top(), picker);

  // The hero already on the place: closed without a request.
  ASSERT_TRUE(Select(picker, 2));
  // The picker is still open from the refusal, so its static place is moved to 1, where hero 2
  // already stands. OK then has nothing to change.
  FightSelectHeroView::index = 1;
  ASSERT_TRUE(Tap(picker->okBtn));
  EXPECT_EQ(StackSize(), 0u);
  Settle();
  // The two requests are the accepted and the refused change; the last tap added none.
  EXPECT_EQ(transport->requests().size(), 2u);
}

TEST_F(Picker, AnIdleChangeAnsweredAfterALogOutLeavesTheNextPlayersSquadAlone) {
  role->main().squad = {1, 2, 0, 0, 0};
  FightSelectHeroView* picker = Open(SelectType::选择挂机英雄, 2);
  ASSERT_TRUE(Select(picker, 1));
  // A refusal normally puts the former squad back, as in the test above. Here it arrives after the
  // role data has been started anew, when putting it back would overwrite another player's squad.
  transport->Queue("/Role/changeSquad", Refused(), 3);
  ASSERT_TRUE(Tap(picker->okBtn));
  GameModel::Init();  // logging out while the change is on its way
  // This differs from both the squad before the change and a plain reset, so a late restore would
  // show. It must be set before Settle delivers the answer.
  role->main().squad = {0, 2, 1, 0, 0};  // the next login's squad
  Settle();
  EXPECT_EQ(role->main().squad, (Squad{0, 2, 1, 0, 0})) << "not the previous player's squad";
}

TEST_F(Picker, AnIdleSquadOfAnotherLengthIsReplacedByFiveEmptyPlaces) {
  // Three, six and no places: too short, too long and empty. Each is treated as five empty places
  // before hero 4 goes on place 1, so the request is {0, 4, 0, 0, 0} and the former turrets are
  // not carried over.
  for (const Squad& sent : {Squad{4, 5, 6}, Squad{1, 2, 3, 4, 5, 6}, Squad{}}) {
    role->main().squad = sent;
    FightSelectHeroView* picker = Open(SelectType::选择挂机英雄, 1);
    ASSERT_TRUE(Select(picker, 4));
    // This answer brings no role entry, so nothing in it can set the squad. The check below then
    // shows that the picker left the odd squad as it was sent.
    transport->Queue("/Role/changeSquad", Ok());
    ASSERT_TRUE(Tap(picker->okBtn));
    Settle();
    EXPECT_EQ(Body("/Role/changeSquad"), Json({{"heroes", {0, 4, 0, 0, 0}}}));
    EXPECT_EQ(role->main().squad, sent) << "the server's answer sets the squad";
    UIManager::PopAllView("Main");
  }
}

TEST_F(Picker, OkAndTakeOffNeedASelectionAndTakeOffEmptiesTheTurretsPlace) {
  *role->gemSquad() = Places({0, 3, 5});
  // Place 0 is empty, so the picker opens without a selection, and both buttons answer with their
  // own tip and leave it open.
  FightSelectHeroView* picker = Open(SelectType::宝石本, 0);
  ASSERT_EQ(picker->Selected(), nullptr);
  ASSERT_TRUE(Tap(picker->okBtn));
  ASSERT_TRUE(Tap(picker->downBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{"请先选择一个炮台", "请先选择一个已上阵炮台"}));
  EXPECT_EQ(StackSize(), 1u);

  // The picker was opened for place 0 while hero 5 stands on place 2. Take-off looks for the place
  // of the chosen turret, so place 2 is emptied and hero 3 stays.
  ASSERT_TRUE(Select(picker, 5));
  ASSERT_TRUE(Tap(picker->downBtn));
  EXPECT_EQ(*role->gemSquad(), Places({0, 3, 0}));
  EXPECT_EQ(Saved(SelectType::宝石本), Json(Places({0, 3, 0})).dump());
  EXPECT_EQ(StackSize(), 0u);
}

// ---- the dungeon lists ----

class Dungeons : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    role->main().wee = 6;  // lines 1 and 2
    role->main().gemBen = {0, 11203, 11301, 0, 0};
    role->main().gemBenNum = 3;
    role->main().cardBen = 11013;
    role->main().cardBenNum = 2;
  }
  static int Tickets() { return SysResourceController::GetQuickBenSysId(); }
  template <class Item>
  static std::vector<Item*> Cells(ui::List* list) {
    std::vector<Item*> out;
    for (size_t c = 0; c < list->numChildren(); ++c)
      out.push_back(UIManager::AddComponent<Item>(std::dynamic_pointer_cast<ui::Component>(list->GetChildAt(c)).get()));
    return out;
  }
  template <class Item>
  static Item* CellOf(ui::List* list, int32_t stage) {
    for (Item* cell : Cells<Item>(list))
      if (cell->number == stage) return cell;
    // ADD_FAILURE does not end the test, so a null pointer still goes back to the caller.
    ADD_FAILURE() << "no cell for " << stage;
    return nullptr;
  }
};

TEST_F(Dungeons, TheGemLineOfAStage) {
  const std::pair<int32_t, int> cases[] = {{11201, 1}, {11205, 1}, {11301, 2}, {11305, 2}, {11401, 3},
                                           {11505, 4}, {11200, 0}, {11206, 0}, {11011, 0}, {11601, 0}};
  for (auto [stage, line] : cases) EXPECT_EQ(FightSelectGemItem::Line(stage), line) << stage;
}

TEST_F(Dungeons, TheGemListShowsTheDaysStagesWithTheirProgressAttemptsAndTickets) {
  role->itemDict[Tickets()] = Item(Tickets(), 4);
  FightSelectGemView* view = FightSelectGemView::ShowView();
  ASSERT_NE(view->weeCfg, nullptr);
  EXPECT_EQ(view->stages(), SysGemBenController::GetByWeek(6)->gemBenList);
  EXPECT_EQ(view->timesText->text(),
            FormulaExtension::Numdesc(3) + "/" + std::to_string(SysGlobalController::main().gemBenNum));
  EXPECT_EQ(view->numText->text(), FormulaExtension::Numdesc(4));

  struct Case {
    int32_t stage;
    bool fight, sweep;
    int page;
  };
  const Case cases[] = {{11201, true, true, 2},
                        {11202, true, true, 2},
                        {11203, true, false, 2},
                        {11204, false, false, 0},
                        {11301, true, false, 3}};
  for (const Case& c : cases) {
    auto* cell = CellOf<FightSelectGemItem>(view->list, c.stage);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title->text(), SysNumberController::GetByNumber(c.stage)->name) << c.stage;
    EXPECT_EQ(cell->fightBtn->visible(), c.fight) << c.stage;
    EXPECT_EQ(cell->quickBtn->visible(), c.sweep) << c.stage;
    EXPECT_EQ(cell->colorCtr->selectedIndex(), c.page) << c.stage;
  }

  // While shown: the role's progress and attempts, the tickets, a new day.
  role->main().gemBenNum = -1;
  EventCenter::BroadcastAs<Json>(GameEvent::roleChange, Json{{"gemBenNum", -1}});
  EXPECT_EQ(view->timesText->text(), FormulaExtension::Numdesc(-1) + "/5");
  role->main().gemBen[1] = 11205;
  EventCenter::BroadcastAs<Json>(GameEvent::roleChange, Json{{"gemBen", role->main().gemBen}});
  // With the progress raised to 11205, stage 11204 now lies below it and can be swept.
  EXPECT_TRUE(CellOf<FightSelectGemItem>(view->list, 11204)->quickBtn->visible());
  role->itemDict[Tickets()].num = 0;
  // The stock is already 0, but the event names item 1. The text must keep its old 4 until an
  // event for the ticket's own id arrives.
  EventCenter::Broadcast(GameEvent::itemChange, int32_t{1}, int32_t{-4});
  EXPECT_EQ(view->numText->text(), FormulaExtension::Numdesc(4)) << "another item";
  EventCenter::Broadcast(GameEvent::itemChange, Tickets(), int32_t{-4});
  EXPECT_EQ(view->numText->text(), FormulaExtension::Numdesc(0));
  role->main().wee = 2;
  // The event carries no day, so the view has to read the new one from the role, which is why wee
  // is set first.
  EventCenter::Broadcast(GameEvent::weeTimeChange);
  EXPECT_EQ(view->stages(), SysGemBenController::GetByWeek(2)->gemBenList);

  // A day without a row: no cells. Hidden: no more updates.
  role->main().wee = 99;
  EventCenter::Broadcast(GameEvent::weeTimeChange);
  EXPECT_TRUE(view->stages().empty());
  EXPECT_EQ(view->list->numChildren(), 0u);
  UIManager::PopView("Main");
  // Day 2 has stages, as shown above. The list staying empty therefore proves that the hidden view
  // no longer reacts.
  role->main().wee = 2;
  EventCenter::Broadcast(GameEvent::weeTimeChange);
  EXPECT_TRUE(view->stages().empty());
}

TEST_F(Dungeons, AStageOutsideTheLinesUsesTheFirstProgressAndNoProgressShutsIt) {
  // No screen has been shown in this test, so the package is loaded before a single cell is
  // created from it.
  UIManager::LoadResource("Main");
  auto row = std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject("Main", "FightSelectGemItem"));
  ASSERT_TRUE(row);
  auto* cell = UIManager::AddComponent<FightSelectGemItem>(row.get(), false);
  // 11011 belongs to no line, so it is measured against entry 0. It lies below 11020 and counts as
  // cleared, with page 0 + 1 = 1.
  role->main().gemBen = {11020, 0};
  cell->SetInfo(11011)->Fresh();
  EXPECT_TRUE(cell->fightBtn->visible());
  EXPECT_TRUE(cell->quickBtn->visible());
  EXPECT_EQ(cell->colorCtr->selectedIndex(), 1);
  role->main().gemBen.clear();
  cell->SetInfo(11301)->Fresh();
  EXPECT_FALSE(cell->fightBtn->visible());
  EXPECT_EQ(cell->colorCtr->selectedIndex(), 0);
  EXPECT_TRUE(log.Contains("no progress for line 2"));
}

TEST_F(Dungeons, AGemCellFightsWithAttemptsAndSweepsAClearedStageForATicket) {
  FightSelectGemView* view = FightSelectGemView::ShowView();
  // 11202 lies below the progress 11203, so both of its buttons are usable.
  auto* cleared = CellOf<FightSelectGemItem>(view->list, 11202);

  role->main().gemBenNum = 0;
  ASSERT_TRUE(Tap(cleared->fightBtn));
  // There are neither attempts nor tickets at this point, and the tip names the attempts: they are
  // checked first. The ticket tip appears once attempts are back.
  ASSERT_TRUE(Tap(cleared->quickBtn));
  role->main().gemBenNum = 3;
  ASSERT_TRUE(Tap(cleared->quickBtn));
  EXPECT_EQ(tips,
            (std::vector<std::string>{StringExtension::Red("今日挑战次数已用完"),
                                      StringExtension::Red("今日挑战次数已用完"), StringExtension::Red("扫荡券不足")}));
  EXPECT_EQ(Showing<SingleConfirmView>(), nullptr);

  role->itemDict[Tickets()] = Item(Tickets(), 1);
  ASSERT_TRUE(Tap(cleared->quickBtn));
  SingleConfirmView* confirm = Showing<SingleConfirmView>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->view->text(), "确定扫荡?");
  EXPECT_EQ(confirm->viewCtr->selectedIndex(), 0);
  EXPECT_TRUE(CentredOn(confirm, cleared->quickBtn));
  // Nothing goes to the server until the question is confirmed.
  EXPECT_TRUE(transport->requests().empty());
  transport->Queue("/Role/quickFightGem", Ok(Json::array({RoleEntry({{"gemBenNum", 2}})})));
  ASSERT_TRUE(Confirm());
  Settle();
  EXPECT_EQ(Body("/Role/quickFightGem"), Json({{"number", 11202}}));
  // The attempts fall from 3 to 2 through the role entry in the answer, and the list behind the
  // question follows.
  EXPECT_EQ(view->timesText->text(), FormulaExtension::Numdesc(2) + "/5");

  ASSERT_TRUE(Tap(cleared->fightBtn));
  auto* screen = dynamic_cast<FightGemView*>(Top());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(FightGemView::number(), 11202);
  EXPECT_EQ(screen->Stage(), SysNumberController::GetByNumber(11202));
}

TEST_F(Dungeons, TheFragmentListHasItsFiveStagesAndSweepsThem) {
  role->itemDict[Tickets()] = Item(Tickets(), 2);
  FightSelectCardView* view = FightSelectCardView::ShowView();
  EXPECT_EQ(view->stages(), (std::vector<int32_t>{11011, 11012, 11013, 11014, 11015}));
  EXPECT_EQ(view->timesText->text(),
            FormulaExtension::Numdesc(2) + "/" + std::to_string(SysGlobalController::main().cardBenNum));
  struct Case {
    int32_t stage;
    bool fight, sweep;
    int page;
  };
  // The progress is 11013, and the gem list's rule applies: below it sweep and fight, at it fight
  // only, above it shut. Open fragment stages all show page 1, since they belong to no gem line.
  const Case cases[] = {
      {11011, true, true, 1}, {11013, true, false, 1}, {11014, false, false, 0}, {11015, false, false, 0}};
  for (const Case& c : cases) {
    auto* cell = CellOf<FightSelectCardItem>(view->list, c.stage);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->fightBtn->visible(), c.fight) << c.stage;
    EXPECT_EQ(cell->quickBtn->visible(), c.sweep) << c.stage;
    EXPECT_EQ(cell->colorCtr->selectedIndex(), c.page) << c.stage;
  }
  role->main().cardBen = 11015;
  EventCenter::BroadcastAs<Json>(GameEvent::roleChange, Json{{"cardBen", 11015}});
  EXPECT_TRUE(CellOf<FightSelectCardItem>(view->list, 11014)->quickBtn->visible());
  EventCenter::Broadcast(GameEvent::weeTimeChange);
  EXPECT_EQ(view->stages().size(), 5u) << "a new day, the same stages";

  auto* cell = CellOf<FightSelectCardItem>(view->list, 11012);
  ASSERT_TRUE(Tap(cell->quickBtn));
  ASSERT_TRUE(Confirm());
  Settle();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/Role/quickFightCard"}));
  EXPECT_EQ(Body("/Role/quickFightCard"), Json({{"number", 11012}}));

  ASSERT_TRUE(Tap(cell->fightBtn));
  auto* screen = dynamic_cast<FightCardView*>(Top());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(FightCardView::number(), 11012);
  EXPECT_FALSE(FightCardView::resetPos) << "the preview was made on showing";
  // Returns to the list, so the same cell can be tapped again with no attempts left.
  UIManager::PopView("Main");

  role->main().cardBenNum = 0;
  tips.clear();
  ASSERT_TRUE(Tap(cell->fightBtn));
  ASSERT_TRUE(Tap(cell->quickBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{StringExtension::Red("今日挑战次数已用完"),
                                            StringExtension::Red("今日挑战次数已用完")}));
}

TEST_F(Dungeons, TheHelpTextsAndBackButtons) {
  const SysGlobal& g = SysGlobalController::main();
  FightSelectGemView* gem = FightSelectGemView::ShowView();
  ASSERT_TRUE(Tap(gem->helpBtn));
  EXPECT_EQ(HelpShown(), (Help{g.gemDesc, 700, 400}));
  // Opened on top of the gem list, so its back button must uncover that list, and the gem list's
  // own back button then empties the stack.
  FightSelectCardView* card = FightSelectCardView::ShowView();
  ASSERT_TRUE(Tap(card->helpBtn));
  EXPECT_EQ(HelpShown(), (Help{g.cardDesc, 670, 280}));
  ASSERT_TRUE(Tap(card->backBtn));
  EXPECT_EQ(Top(), gem);
  ASSERT_TRUE(Tap(gem->backBtn));
  EXPECT_EQ(StackSize(), 0u);
}

}  // namespace
}  // namespace battletest
