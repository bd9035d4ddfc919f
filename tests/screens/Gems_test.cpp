// The gem screens: the bag, the compound panel and its checks, the hole cells with the gem-action
// popup, and the inlay dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "data/SysGem.h"
#include "data/SysGlobal.h"
#include "screens/GemItem.h"
#include "screens/GemView.h"
#include "screens/HeroGemHandleView.h"
#include "screens/HeroGemInsetView.h"
#include "screens/HeroGemItem.h"
#include "screens/HeroItem.h"
#include "screens/HeroView.h"
#include "tests/screens/screen_fixture.h"

namespace {

using screentest::Json;

// Shipped gems: type t, level l has table id t*100+l and resource id 1000+t*100+l; level 10 is
// the highest. Unlocking a hole costs 200 diamonds.
int Res(int type, int level) { return 1000 + type * 100 + level; }

class GemTest : public screentest::ScreenTest {
 protected:
  // EXPECT is used here because gtest's ASSERT macros return without a value and so cannot stand
  // in a function that returns one.
  GemView* ShowGems() {
    GemView* view = GemView::ShowView();
    EXPECT_NE(view, nullptr);
    return view;
  }
  // Yields null when the child is not a ui::Component. The tests look a cell up by index again
  // after a redraw instead of keeping the pointer, since a list may give an index to another
  // child.
  template <class Cell>
  static Cell* CellOf(ui::List* list, int index) {
    auto item = std::dynamic_pointer_cast<ui::Component>(list->GetChildAt(static_cast<size_t>(index)));
    return item ? UIManager::AddComponent<Cell>(item.get()) : nullptr;
  }
  // The hole cells of a turret's card on the turret list.
  HeroItem* Card(const Json& turret) {
    OwnTurret(turret);
    HeroView* list = HeroView::ShowView();
    return CellOf<HeroItem>(list->list, 0);
  }
  HeroGemInsetView* Inset() { return UIManager::GetViewClass<HeroGemInsetView>(ComName::HeroGemInset); }
  // The popup is reached through its static classView, not through the view manager as the dialogs
  // are.
  static bool GemPopupShowing() { return PopupShowing(HeroGemHandleView::classView.get()); }
};

TEST_F(GemTest, TheBagListsEachTypeAndFollowsTheItemChangesOfGems) {
  // Two levels of type 1 and one of type 2 give 2, 1 and 0 cells: a cell stands for a level, and
  // the number owned goes into its text.
  Own({{Res(1, 1), 3}, {Res(1, 2), 1}, {Res(2, 1), 2}});
  GemView* view = ShowGems();
  EXPECT_EQ(view->list1->numItems(), 2);
  EXPECT_EQ(view->list2->numItems(), 1);
  EXPECT_EQ(view->list3->numItems(), 0);
  GemItem* cell = CellOf<GemItem>(view->list1, 0);
  EXPECT_EQ(cell->numText->text(), "x3");
  EXPECT_EQ(Page(cell->viewCtr), 2) << "the type + 1";
  EXPECT_EQ(cell->button->title(), "1");

  // Own changes the stock but leaves the lists as they are, so each broadcast below can be checked
  // alone. The 1102 gem is already gone, yet list1 keeps 2 cells through the gold and 1203
  // broadcasts and falls to 1 when 1102 itself is announced.
  Own({{Res(2, 3), 1}, {Res(1, 2), 0}});
  EventCenter::Broadcast(GameEvent::itemChange, kGold, 5);
  EXPECT_EQ(view->list1->numItems(), 2) << "other items are ignored";
  EventCenter::Broadcast(GameEvent::itemChange, Res(2, 3), 1);
  EXPECT_EQ(view->list2->numItems(), 2);
  EXPECT_EQ(view->list1->numItems(), 2) << "only the changed type is fetched again";
  EventCenter::Broadcast(GameEvent::itemChange, Res(1, 2), -1);
  EXPECT_EQ(view->list1->numItems(), 1);
}

TEST_F(GemTest, ThePanelShowsTheSelectedGemAndItsNextLevel) {
  // Each gem covers one state: level 1 with three owned can be compounded, level 2 has a single
  // gem, and level 10 has enough gems but no next level. They become cells 0, 1 and 2 of list1.
  Own({{Res(1, 1), 3}, {Res(1, 2), 1}, {Res(1, 10), 2}});
  GemView* view = ShowGems();
  // Used at the start and after a slot is tapped, so clearing the selection must bring back
  // exactly the first state.
  auto expectNothing = [&](const std::string& when) {
    EXPECT_EQ(view->proText->displayText(), "成功率:0%") << when;
    EXPECT_EQ(view->preText->text(), "选择宝石") << when;
    EXPECT_EQ(view->nextText->text(), "选择宝石") << when;
    EXPECT_EQ(view->kong1Btn->title(), "+") << when;
    EXPECT_EQ(view->kong2Btn->title(), "+") << when;
    EXPECT_EQ(Page(view->viewCtr1), 0) << when;
    EXPECT_EQ(Page(view->viewCtr2), 0) << when;
  };
  expectNothing("at first");

  EXPECT_TRUE(Tap(CellOf<GemItem>(view->list1, 0)->button));
  EXPECT_EQ(view->resSysId, Res(1, 1));
  EXPECT_EQ(view->proText->displayText(), "成功率:100%");
  // The table id is the resource id less 1000: 1101 gives row 101, and the next level is row 102.
  EXPECT_EQ(view->preText->text(), SysGemController::GetBySysId(101)->desc);
  EXPECT_EQ(view->nextText->text(), SysGemController::GetBySysId(102)->desc);
  EXPECT_EQ(view->kong1Btn->title(), "1");
  EXPECT_EQ(view->kong2Btn->title(), "1");
  EXPECT_EQ(Page(view->viewCtr1), 2);
  EXPECT_EQ(Page(view->viewCtr2), 2);
  EXPECT_TRUE(view->allowText->visible());

  EXPECT_TRUE(Tap(CellOf<GemItem>(view->list1, 1)->button));
  EXPECT_EQ(view->kong1Btn->title(), "2");
  EXPECT_EQ(view->kong2Btn->title(), "+") << "a single gem cannot be compounded";
  EXPECT_EQ(Page(view->viewCtr2), 0);

  // Two gems would satisfy the count, so the second slot stays "+" here because of the level
  // alone.
  EXPECT_TRUE(Tap(CellOf<GemItem>(view->list1, 2)->button));
  EXPECT_FALSE(view->allowText->visible()) << "the highest level";
  EXPECT_EQ(view->nextText->text(), "");
  EXPECT_EQ(view->kong2Btn->title(), "+");

  // Tapping a filled or empty slot drops the selection. It must also bring back allowText, which
  // the level 10 gem had hidden.
  EXPECT_TRUE(Tap(view->kong2Btn));
  expectNothing("after tapping a slot");
  EXPECT_TRUE(view->allowText->visible());
}

TEST_F(GemTest, TheHelpButtonExplainsCompounding) {
  GemView* view = ShowGems();
  EXPECT_TRUE(Tap(view->helpBtn));
  EXPECT_EQ(HelpText(), SysGlobalController::main().gemUpDesc);
}

TEST_F(GemTest, TheDescriptionTakesTheGemsNumbers) {
  // The table is replaced so that the numbers are known: {p} takes skillPro 12, {e} takes effect
  // 30 and {d} takes duration 1.5, while comPro 75 goes to the success rate.
  Table<SysGemController>("SysGem", R"([
      {"sysId": 101, "type": 1, "level": 1, "resSysId": 1101, "comPro": 75, "comReward": 1, "skillPro": 12,
       "effect": 30, "duration": 1.5, "desc": "{p}%几率减速{e}%，持续{d}秒"},
      {"sysId": 102, "type": 1, "level": 2, "resSysId": 1102, "desc": "下一级{p}"}])");
  Own({{1101, 2}});
  GemView* view = ShowGems();
  view->SetGem(1101, 2);
  EXPECT_EQ(view->preText->displayText(), "12%几率减速30%，持续1.5秒");
  EXPECT_EQ(view->nextText->displayText(), "下一级{p}") << "the next level's text as it is";
  EXPECT_EQ(view->proText->displayText(), "成功率:75%");
  // The call with a count of 0 is ignored as a whole: the earlier selection 1101 stays and is not
  // cleared.
  view->SetGem(1102, 0);
  EXPECT_EQ(view->resSysId, 1101) << "a gem not owned is not selected";
}

TEST_F(GemTest, CompoundingChecksTheSelectionTheCountAndTheLevel) {
  struct Case {
    int resSysId;  // selected (0: none)
    int owned;
    const char* tip;
  };
  // Each row gets past the checks of the rows before it. One gem is below the two needed, and two
  // gems of level 10 meet the count but fail on the level.
  const Case refusals[] = {
      {0, 0, "请选择宝石"},
      {Res(1, 1), 1, "宝石数量不足"},
      {Res(1, 10), 2, "无法合成更高级的宝石"},
  };
  GemView* view = ShowGems();
  for (const Case& c : refusals) {
    tips.clear();
    // Id 0 stands for no selection, so there is no item to put in the bag.
    if (c.resSysId != 0) Own({{c.resSysId, c.owned}});
    view->SetGem(c.resSysId, c.owned);
    EXPECT_TRUE(Tap(view->upBtn));
    EXPECT_EQ(tips, std::vector<std::string>{RedText(c.tip)}) << c.tip;
  }
  Step();
  // The whole request list is checked, not one path, so no refused tap may have sent anything at
  // all.
  EXPECT_TRUE(transport->requests().empty());

  Own({{Res(1, 1), 2}});
  view->SetGem(Res(1, 1), 2);
  // One answer for each tap. The step after the first tap lets its answer arrive before the second
  // request is made.
  Reply("/Role/compoundGem");
  Reply("/Role/compoundGem");
  EXPECT_TRUE(Tap(view->upBtn));
  Step();
  EXPECT_TRUE(Tap(view->upAllBtn));
  Step();
  // The request carries the table id 101, while the panel was given the resource id 1101. Both
  // buttons use the same call and differ in "all".
  EXPECT_EQ(Sent("/Role/compoundGem", 0), (Json{{"sysId", 101}, {"all", false}}));
  EXPECT_EQ(Sent("/Role/compoundGem", 1), (Json{{"sysId", 101}, {"all", true}}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"宝石升级", "宝石升级"}));
}

TEST_F(GemTest, ACompoundResultTipsTheFailuresAndDropsAGemThatRanOut) {
  Own({{Res(3, 1), 10}});
  GemView* view = ShowGems();
  view->SetGem(Res(3, 1), 10);
  // The failures are comNum less okNum: 5 - 3 = 2 gives the tip, and 4 - 4 = 0 in the next result
  // gives none.
  Change(GameEvent::gemComResultChange, {{"comNum", 5}, {"okNum", 3}});
  Change(GameEvent::gemComResultChange, {{"comNum", 4}, {"okNum", 4}});
  EXPECT_EQ(tips, std::vector<std::string>{RedText("升级失败2次")});
  EXPECT_EQ(view->resSysId, Res(3, 1));
  // The stock is emptied first and the result follows. The result handler then finds no gem left
  // and clears the selection, though all five attempts succeeded.
  Own({{Res(3, 1), 0}});
  Change(GameEvent::gemComResultChange, {{"comNum", 5}, {"okNum", 5}});
  EXPECT_EQ(view->resSysId, 0);
  EXPECT_EQ(view->kong1Btn->title(), "+");
}

TEST_F(GemTest, HoleCellsShowTheirStateAndALockedHoleOpensForDiamonds) {
  // In the hole list -1 is a locked hole, 0 an open empty one, and a positive number the table id
  // of the gem in it. 102 is level 2 of type 1, hence the title "2".
  HeroItem* card = Card(Turret(5, 1, 3, 1, {-1, 0, 102}));
  struct Hole {
    int page;
    const char* title;
  };
  const Hole holes[] = {{1, "锁"}, {0, "+"}, {2, "2"}};
  for (int i = 0; i < 3; ++i) {
    HeroGemItem* cell = CellOf<HeroGemItem>(card->list, i);
    EXPECT_EQ(Page(cell->viewCtr), holes[i].page) << i;
    EXPECT_EQ(cell->button->title(), holes[i].title) << i;
  }

  EXPECT_TRUE(Tap(CellOf<HeroGemItem>(card->list, 0)->button));
  ASSERT_TRUE(Showing(ComName::Confirm));
  EXPECT_EQ(Confirm()->title->text(), "解锁孔洞");
  EXPECT_EQ(Confirm()->desc->text(), "确定花费" + StringExtension::BlueDia("200钻石") + "解锁孔洞？");
  // The stock is set after the dialog has opened, so the price is checked on confirming. 199 is
  // one diamond short.
  Own({{kDia, 199}});
  EXPECT_TRUE(Tap(Confirm()->confirmBtn));
  EXPECT_EQ(tips, std::vector<std::string>{"钻石不足"});
  Step();
  EXPECT_EQ(SentCount("/Role/heroOpenHole"), 0u);

  Own({{kDia, 200}});
  // The answer's turret entry turns hole 0 from -1 to 0. That change redraws the card; the cell is
  // looked up again afterwards.
  Reply("/Role/heroOpenHole", {Entry(GameEvent::heroChange, Turret(5, 1, 3, 1, {0, 0, 102}))});
  EXPECT_TRUE(Tap(CellOf<HeroGemItem>(card->list, 0)->button));
  EXPECT_TRUE(Tap(Confirm()->confirmBtn));
  Step();
  EXPECT_EQ(Sent("/Role/heroOpenHole"), (Json{{"id", 5}, {"index", 0}}));
  EXPECT_EQ(CellOf<HeroGemItem>(card->list, 0)->button->title(), "+") << "the card redraws its holes";

  EXPECT_TRUE(Tap(CellOf<HeroGemItem>(card->list, 1)->button));
  EXPECT_TRUE(Showing(ComName::HeroGemInset));
  // ShowView leaves the turret id and the hole index in static fields, which tell which hole was
  // tapped.
  EXPECT_EQ(HeroGemInsetView::heroId, 5);
  EXPECT_EQ(HeroGemInsetView::gemIndex, 1);
}

TEST_F(GemTest, AnInlaidGemIsUpgradedOrUnloadedThroughThePopup) {
  // Hole 2 holds type 1 at level 2 and hole 3 holds it at level 10, so one card serves both the
  // normal upgrade and the top level.
  HeroItem* card = Card(Turret(5, 1, 3, 1, {-1, 0, 102, 110}));
  auto tapGem = [&](int hole) { return Tap(CellOf<HeroGemItem>(card->list, hole)->button); };
  // Takes a pointer to member so that one helper can press either button. The popup is read anew
  // at each call, and a missing popup makes the result false.
  auto answer = [&](ui::Button* HeroGemHandleView::*button) {
    HeroGemHandleView* popup = HeroGemHandleView::classView.get();
    return popup != nullptr && Tap(popup->*button);
  };

  EXPECT_TRUE(tapGem(2));
  EXPECT_TRUE(GemPopupShowing());
  EXPECT_TRUE(answer(&HeroGemHandleView::upLevelGemBtn));
  EXPECT_FALSE(GemPopupShowing());
  EXPECT_EQ(HeroGemHandleView::callback, nullptr) << "used once";
  EXPECT_EQ(tips, std::vector<std::string>{RedText("宝石数量不足")}) << "the bag holds no such gem";
  // The bag has no level 10 gem either, yet the tip is about the level: in the popup the level is
  // checked before the count.
  EXPECT_TRUE(tapGem(3));
  EXPECT_TRUE(answer(&HeroGemHandleView::upLevelGemBtn));
  EXPECT_EQ(tips.back(), RedText("无法合成更高级的宝石"));
  EXPECT_FALSE(Showing(ComName::Confirm));

  // One gem in the bag is enough here, while the compound panel asks for two.
  Own({{Res(1, 2), 1}});
  Reply("/Role/compoundGemByHero");
  EXPECT_TRUE(tapGem(2));
  EXPECT_TRUE(answer(&HeroGemHandleView::upLevelGemBtn));
  ASSERT_TRUE(Showing(ComName::Confirm));
  EXPECT_EQ(Confirm()->title->text(), "升级宝石");
  EXPECT_EQ(Confirm()->desc->text(),
            "确定升级2级" + role->GetGemName(1) + "？\n此次升级成功率" + RedText("90%"));
  EXPECT_TRUE(Tap(Confirm()->confirmBtn));
  Step();
  // The call names the turret and the hole, not the gem.
  EXPECT_EQ(Sent("/Role/compoundGemByHero"), (Json{{"id", 5}, {"index", 2}}));
  EXPECT_EQ(sounds, std::vector<std::string>{"宝石升级"});

  Reply("/Role/gemUnload");
  // The scripted upgrade answer carried no turret change, so hole 3 still holds its level 10 gem.
  EXPECT_TRUE(tapGem(3));
  EXPECT_TRUE(answer(&HeroGemHandleView::unloadGemBtn));
  EXPECT_EQ(Confirm()->title->text(), "卸下宝石");
  EXPECT_EQ(Confirm()->desc->text(), "确定卸下10级" + role->GetGemName(1) + "？");
  EXPECT_TRUE(Tap(Confirm()->confirmBtn));
  Step();
  EXPECT_EQ(Sent("/Role/gemUnload"), (Json{{"id", 5}, {"index", 3}}));
  EXPECT_EQ(sounds.size(), 1u) << "unloading plays nothing";
}

TEST_F(GemTest, TheInlayDialogOffersTheLevelsOfAnUnheldTypeAndInlaysTheChoice) {
  // Hole 0 already holds type 1 and the dialog is opened for the empty hole 1. The bag has types
  // 1, 2 and 3, so each outcome of choosing a type can be reached.
  OwnTurret(Turret(5, 2, 3, 1, {101, 0}));
  Own({{Res(1, 2), 1}, {Res(2, 1), 2}, {Res(2, 3), 1}, {Res(3, 1), 1}});
  HeroGemInsetView* dialog = HeroGemInsetView::ShowView(5, 1);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title->text(), StringExtension::Color("寒冰炮", "4FC3F7") + " 3级");
  EXPECT_EQ(dialog->list->numItems(), 2);
  EXPECT_EQ(dialog->gemBox->items().size(), 7u);
  EXPECT_EQ(dialog->gemBox->items()[1], role->GetGemName(2));
  EXPECT_EQ(dialog->gemBox->title(), "选择宝石");
  EXPECT_EQ(dialog->levelBox->title(), StringExtension::Gray("选择等级"));
  EXPECT_FALSE(Tap(dialog->levelBox)) << "no level before a type";

  struct Case {
    int type;
    const char* title;
  };
  // Both types keep the level box shut for different reasons: type 5 has no gem in the bag, while
  // type 1 has one but is already in hole 0. The box index is the type less 1.
  for (const Case c : {Case{5, "没有宝石"}, Case{1, "已镶嵌同类宝石"}}) {
    EXPECT_TRUE(Choose(dialog->gemBox, c.type - 1));
    EXPECT_EQ(dialog->levelBox->title(), StringExtension::Gray(c.title)) << c.type;
    EXPECT_FALSE(Tap(dialog->levelBox)) << c.type;
  }
  EXPECT_TRUE(Choose(dialog->gemBox, 1));
  // The levels come from the bag, so level 2 is missing. The values keep the resource ids behind
  // the labels; index 1 is therefore 1203, not level 2.
  EXPECT_EQ(dialog->levelBox->items(), (std::vector<std::string>{"1级宝石", "3级宝石"}));
  EXPECT_EQ(dialog->levelBox->values(), (std::vector<std::string>{"1201", "1203"}));
  EXPECT_EQ(dialog->levelBox->title(), "选择等级");
  EXPECT_TRUE(Tap(dialog->okBtn));
  EXPECT_EQ(tips, std::vector<std::string>{"请选择宝石"});

  EXPECT_TRUE(Choose(dialog->levelBox, 1));
  Refuse("/Role/gemInset");
  EXPECT_TRUE(Tap(dialog->okBtn));
  Step();
  EXPECT_TRUE(Showing(ComName::HeroGemInset)) << "a refused inlay keeps the dialog and its choices";
  Reply("/Role/gemInset");
  EXPECT_TRUE(Tap(dialog->okBtn));
  Step();
  // Index 1 is the second request. It was sent without choosing again and still carries 1203, so
  // the refusal kept the choice.
  EXPECT_EQ(Sent("/Role/gemInset", 1), (Json{{"id", 5}, {"index", 1}, {"resSysId", 1203}}));
  EXPECT_FALSE(Showing(ComName::HeroGemInset));
  EXPECT_FALSE(dialog->touchLevelBox);
}

TEST_F(GemTest, ALevelChosenForOneTypeIsNotInlaidForAnother) {
  OwnTurret(Turret(5, 2, 3, 1, {0, 0}));
  Own({{Res(2, 1), 1}, {Res(3, 4), 1}});
  HeroGemInsetView* dialog = HeroGemInsetView::ShowView(5, 0);
  EXPECT_TRUE(Choose(dialog->gemBox, 1));
  EXPECT_TRUE(Choose(dialog->levelBox, 0));
  // Without a reset here the dialog would show type 3 while 1201, chosen for type 2, was still
  // waiting to be sent.
  EXPECT_TRUE(Choose(dialog->gemBox, 2));
  EXPECT_EQ(dialog->levelBox->title(), "选择等级");
  EXPECT_TRUE(Tap(dialog->okBtn));
  EXPECT_EQ(tips, std::vector<std::string>{"请选择宝石"});
  EXPECT_TRUE(Choose(dialog->gemBox, 4));  // no gems of type 5
  EXPECT_TRUE(Tap(dialog->okBtn));
  Step();
  // Counts over both taps on OK: a new type without a level, and a type with no gems.
  EXPECT_EQ(SentCount("/Role/gemInset"), 0u);
}

TEST_F(GemTest, TheInlayDialogNamesATurretWithANameOfItsOwn) {
  OwnTurret(Turret(5, 2, 7));
  // The change names just the id and the new name; the level 7 from before has to stay for the
  // title below.
  Change(GameEvent::heroChange, {{"id", 5}, {"name", "小[冰]"}});
  HeroGemInsetView* dialog = HeroGemInsetView::ShowView(5, 0);
  // The opening bracket is doubled so that the player's "[冰]" is shown as text and not read as
  // markup. The turret's own name comes first and its type name follows in size 30.
  EXPECT_EQ(dialog->title->text(), StringExtension::Color("小[[冰]", "4FC3F7") + " " +
                                       StringExtension::Size("寒冰炮", 30) + " 7级");
  dialog->Close();
  HeroGemInsetView::ShowView(404, 0);
  EXPECT_EQ(dialog->list->numItems(), 0) << "a turret the player does not own has no holes";
}

}  // namespace
