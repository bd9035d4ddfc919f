// The result screen (rewards, each turret's share, the OK button by mode), the slot popup and
// what a click on a slot opens.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "battle/FightBatteryInfoView.h"
#include "battle/FightCardView.h"
#include "battle/FightSelectHeroView.h"
#include "battle/FightSettlementView.h"
#include "core/FormulaExtension.h"
#include "core/StringExtension.h"
#include "platform/engine/prefs.h"
#include "screens/HeroItem.h"
#include "tests/battle/battle_fixture.h"
#include "tests/support/press.h"
#include "view/ConfirmView.h"
#include "view/ResourceItem.h"
#include "view/TipWindow.h"

namespace battletest {
namespace {

// Puts a damage list into a battle field, opens the result screen on that field and reads the
// shown widgets back as plain values. The field stays in the fixture because the view sorts the
// field's own list, and a test can look at that list afterwards. The slot tests build on the same
// tip capture and picker check, but fill a field with a squad instead of opening a result.
class Settlement : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    UIManager::OnPopTip([this](const std::string& text) { tips.push_back(text); });
  }
  FightSettlementView* Show(bool win, SelectType mode, std::optional<std::vector<Item>> items,
                            std::vector<BatteryStatis> rows) {
    field = MakeField(mode);
    // The rows have to be in the field before ShowView, which is handed the field and not the
    // rows.
    field->GetStatisList() = std::move(rows);
    return FightSettlementView::ShowView(win, mode, std::move(items), field);
  }
  static std::vector<std::string> DamageTexts(FightSettlementView* view) {
    std::vector<std::string> out;
    // The texts come out in child order, so comparing the vector also checks the order of the rows
    // on screen.
    for (auto& row : view->damageList->children())
      out.push_back(std::dynamic_pointer_cast<ui::Component>(row)->GetChild("damageText")->text());
    return out;
  }

  // The resource and count that each reward cell shows.
  static std::vector<std::pair<int32_t, int32_t>> ShownItems(FightSettlementView* view) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (auto& row : view->list->children()) {
      auto* cell = UIManager::AddComponent<ResourceItem>(dynamic_cast<ui::Component*>(row.get()));
      EXPECT_NE(cell, nullptr);
      // The numbers are the ones the view gave the cell. A row without a cell fails the
      // expectation above and is left out, so the test goes on and reports the shorter list too.
      if (cell != nullptr) out.emplace_back(cell->_sysId, cell->_num);
    }
    return out;
  }
  // The hero picker on top of the "Main" stack, for its mode and place; taken off the stack.
  static std::optional<std::pair<SelectType, int32_t>> TakePicker() {
    // With anything else on top the stack is left as it is, so a test can call this to prove that
    // no picker opened.
    if (dynamic_cast<FightSelectHeroView*>(UIManager::GetTopView("Main")) == nullptr) return std::nullopt;
    UIManager::PopView("Main");
    // Mode and place are static members of the picker, so they can still be read after its view
    // has been popped.
    return std::pair{FightSelectHeroView::selectType, FightSelectHeroView::index};
  }

  FightSpaceView* field = nullptr;
  std::vector<std::string> tips;
};

TEST_F(Settlement, AShareIsCutToTwoDecimalsAndWrittenShortest) {
  // Cutting differs from rounding in 2/3, which gives 66.66 and not 66.67, and in 1/7 =
  // 14.2857..., which gives 14.28. One in ten million is 0.00001 % and is cut to 0. A total of 0
  // gives 0 instead of a division, and the pair in the billions needs 64-bit counts.
  const std::tuple<int64_t, int64_t, const char*> cases[] = {
      {1, 3, "33.33"}, {2, 3, "66.66"}, {1, 2, "50"},  {3, 3, "100"}, {0, 10, "0"},
      {5, 0, "0"},     {1, 10000000, "0"}, {4000000000, 8000000000, "50"}, {1, 7, "14.28"},
  };
  for (auto [dams, total, text] : cases)
    EXPECT_EQ(FightSettlementView::ShareText(FightSettlementView::Share(dams, total)), text) << dams << "/" << total;
}

TEST_F(Settlement, TheResultShowsTheRewardsAndTheDamageRowsLargestFirst) {
  AddHero(1);
  AddHero(2);
  AddHero(3);
  // The total is 5000000100, so turret 2 has 99.999998 %: cut it reads 99.99, rounded it would
  // read 100. The 100 of turret 1 are far below 0.01 % and read as 0.
  FightSettlementView* view = Show(true, SelectType::关卡, std::vector<Item>{{1, 600}, {2, 10}},
                                   {{.id = 1, .dams = 100}, {.id = 2, .dams = 5000000000}, {.id = 3, .dams = 0}});
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->viewCtr->selectedIndex(), 1);
  EXPECT_EQ(ShownItems(view), (std::vector<std::pair<int32_t, int32_t>>{{1, 600}, {2, 10}}));
  EXPECT_FALSE(view->listTip->visible());
  std::vector<int32_t> order;
  // The order is read from the field's list, not from the widgets: showing the result has sorted
  // that list in place.
  for (const BatteryStatis& s : field->GetStatisList()) order.push_back(s.id);
  EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 3})) << "beyond 32 bits sorts like any other";
  // The gold markup goes to the first row alone and wraps the share and the damage together.
  EXPECT_EQ(DamageTexts(view), (std::vector<std::string>{
                                   StringExtension::Gold("(99.99%)\n" + FormulaExtension::Numdispose(int64_t{5000000000})),
                                   "(0%)\n100", "(0%)\n0"}));
  // Each row's slot shows its turret.
  auto first = std::dynamic_pointer_cast<ui::Component>(view->damageList->GetChildAt(0));
  auto slot = first->GetChild<ui::Button>("button");
  EXPECT_EQ(slot->title(), "[size=36][color=#FFFFFF]测试炮[/color][/size]");
  // The press itself has to succeed, otherwise the missing picker would prove nothing.
  EXPECT_TRUE(testsupport::Press(slot.get()));
  EXPECT_EQ(TakePicker(), std::nullopt) << "a result row's slot opens nothing";
}

TEST_F(Settlement, ALossWithoutRewardsShowsTheTipAndNoDamageAtAllGivesZeroShares) {
  // Neither row names its damage, so both count 0 and the total is 0. The first row is still gold,
  // which shows that the colour follows the place in the list and not the damage.
  FightSettlementView* view = Show(false, SelectType::宝石本, std::nullopt, {{.id = 1}, {.id = 2}});
  EXPECT_EQ(view->viewCtr->selectedIndex(), 0);
  EXPECT_TRUE(view->listTip->visible());
  EXPECT_TRUE(ShownItems(view).empty());
  EXPECT_EQ(DamageTexts(view), (std::vector<std::string>{StringExtension::Gold("(0%)\n0"), "(0%)\n0"}));
}

TEST_F(Settlement, OkLeavesOneOrTwoScreensByMode) {
  struct Case {
    const char* name;
    SelectType mode;
    int number, gemBenNum, cardBenNum;
    // Views left on "Main" after OK, out of three: 2 means that just the result closed, 1 that the
    // window under it went as well.
    size_t left;
  };
  const Case cases[] = {
      {"stage with a next stage", SelectType::关卡, 5, 0, 0, 2},
      {"stage without a further stage", SelectType::关卡, 500, 0, 0, 1},
      {"gem battle with attempts", SelectType::宝石本, 0, 1, 0, 2},
      {"gem battle without attempts", SelectType::宝石本, 0, 0, 0, 1},
      {"fragment battle without attempts", SelectType::碎片本, 0, 0, 0, 1},
      {"fragment battle with attempts", SelectType::碎片本, 0, 0, 2, 2},
      {"diamond battle", SelectType::钻石本, 0, 0, 0, 2},
  };
  int previews = 0;
  for (const Case& c : cases) {
    // Cleared for each case, so that the sum below counts what this case's result did and not a
    // flag left from an earlier one.
    FightCardView::resetPos = false;
    role->main().number = c.number;
    role->main().gemBenNum = c.gemBenNum;
    role->main().cardBenNum = c.cardBenNum;
    // Two windows of other kinds lie under the result, so that closing one view and closing two
    // leave different stack sizes.
    UIManager::PushView<ConfirmView>("Common", "组件-确认窗口", "Main");
    UIManager::PushView<TipWindow>("Common", "组件-提示窗口", "Main");
    FightSettlementView* view = Show(true, c.mode, std::nullopt, {});
    ASSERT_EQ(UIManager::GetStack("Main")->size(), 3u);
    ASSERT_TRUE(testsupport::Press(view->okBtn)) << c.name;
    EXPECT_EQ(UIManager::GetStack("Main")->size(), c.left) << c.name;
    // The flag adds 0 or 1. Both fragment cases set it, with attempts left and without, and the
    // other five must not, which makes 2.
    previews += FightCardView::resetPos;
    // The next case expects exactly three views, so what OK left behind has to go.
    UIManager::PopAllView("Main");
  }
  EXPECT_EQ(previews, 2) << "each fragment result asks for a new preview";
}

// Fixture with a stage field whose squad has turret 1 on slot 0 and turret 2 on slot 3, so slots 1
// and 2 are free for the tests of empty slots.
class SlotPopup : public Settlement {
 protected:
  void SetUp() override {
    Settlement::SetUp();
    role->OnLogined();
    AddHero(1);
    AddHero(2);
    (*role->numberSquad())[0] = 1;
    (*role->numberSquad())[3] = 2;
    field = MakeField(SelectType::关卡);
    field->FreshHeroes(*role->numberSquad(), true, nullptr);
  }
  // The popup is held by a weak pointer: once it is gone, lock gives null, the cast passes null on
  // and Open reads as false.
  FightBatteryInfoView* Popup() { return dynamic_cast<FightBatteryInfoView*>(FightBatteryInfoView::popup.lock().get()); }
  // The popup object can outlive its closing, so its existence is not enough and the root is asked
  // whether it is showing.
  bool Open() { return Popup() != nullptr && ui::Root::inst().IsPopupShowing(*Popup()->view); }
  bool ClickSlot(size_t k) { return testsupport::Press(field->GetBatterys()[k]->button); }
  // The turret that the popup's card shows, without its buttons.
  int32_t Card() {
    auto* card = UIManager::AddComponent<HeroItem>(Popup()->infoCom);
    if (card == nullptr) return 0;
    EXPECT_FALSE(card->upLvBtn != nullptr && card->upLvBtn->visible()) << "the card shows no buttons";
    EXPECT_TRUE(card->lvText != nullptr && card->lvText->text() == "Lv.1" && card->view->width() > 0)
        << "the popup draws the turret's card";
    return card->info.id;
  }
};

TEST_F(SlotPopup, AnOccupiedSlotOpensThePopupWithTheTurretsCardRangeAndAttackType) {
  ASSERT_TRUE(ClickSlot(0));
  ASSERT_TRUE(Open());
  FightBatteryInfoView* popup = Popup();
  EXPECT_EQ(Card(), 1);
  EXPECT_TRUE(popup->downBtn->visible());
  EXPECT_EQ(popup->attackBox->value(), "1");
  // The circle's size is its diameter: 2 * 3060 = 6120 on both sides.
  EXPECT_EQ(popup->line->size(), (engine::Vector2{2 * (3000 + 60), 2 * (3000 + 60)}));

  // The value is set before the change event is raised by hand, so the handler finds the new
  // choice. It must reach both the stored preference of player p1 for turret 1 and what the hero
  // reports.
  popup->attackBox->SetValue("3");
  popup->attackBox->onChanged.Call(*popup->attackBox);
  EXPECT_EQ(engine::Prefs::GetInt(Hero::AttackTypeKey("p1", 1), 0), 3);
  EXPECT_EQ(role->GetHero(1)->GetAttackType("p1"), AttackType::攻击少血怪);

  // Another turret (its slot lies under the open popup): a touch beside the popup closes it, and
  // that slot opens the same popup for its turret.
  ui::Root::inst().Touch({40, 2100});
  EXPECT_FALSE(Open());
  ASSERT_TRUE(ClickSlot(3));
  // The same object as before: the popup is reused and filled with the other turret.
  EXPECT_EQ(Popup(), popup);
  EXPECT_TRUE(Open());
  EXPECT_EQ(Card(), 2);
}

TEST_F(SlotPopup, TakingATurretOffWorksOnlyBeforeTheBattle) {
  ASSERT_TRUE(ClickSlot(0));
  ASSERT_TRUE(testsupport::Press(Popup()->downBtn));
  EXPECT_FALSE(Open());
  EXPECT_EQ((*role->numberSquad())[0], 0);
  // Places 0 and 1 are both empty in the stored squad. Comparing the first five characters keeps
  // the check independent of the places after them.
  EXPECT_EQ(engine::Prefs::GetString(RoleModel::SquadKey(SelectType::关卡, "p1")).substr(0, 5), "[0,0,");
  EXPECT_EQ(field->GetBatterys()[0]->hero(), nullptr) << "the field placed the squad again";

  field->Enter(Stage(94001, Json::array({Row(0, 0, 1, 0, 100000)})));
  ASSERT_TRUE(ClickSlot(3));
  EXPECT_FALSE(Popup()->downBtn->visible());
  ui::InputEvent event;
  // The hidden button cannot be pressed, so its handler is called directly. It has to refuse by
  // itself, with a tip and with turret 2 still in place 3.
  Popup()->downBtn->onClick.Call(event);  // the battle began while the popup was open
  EXPECT_EQ(tips, (std::vector<std::string>{StringExtension::Red("战斗已开始，无法下阵")}));
  EXPECT_EQ((*role->numberSquad())[3], 2);
}

TEST_F(SlotPopup, AnEmptySlotOpensTheHeroPickerOnlyBeforeTheBattleAndEverySlotOfTheIdlePageDoes) {
  using Picker = std::optional<std::pair<SelectType, int32_t>>;
  ASSERT_TRUE(ClickSlot(1));
  EXPECT_EQ(TakePicker(), Picker({SelectType::关卡, 1}));
  field->Enter(Stage(94002, Json::array({Row(0, 0, 1, 0, 100000)})));
  ASSERT_TRUE(ClickSlot(2));
  EXPECT_EQ(TakePicker(), std::nullopt) << "not once the battle runs";
  FightSpaceView* idle = MakeField(SelectType::选择挂机英雄, "组件-战斗区域-挂机");
  AddHero(3);
  idle->FreshHeroes({3, 0, 0, 0, 0}, false, nullptr);
  ASSERT_TRUE(testsupport::Press(idle->GetBatterys()[0]->button));
  // Slot 0 holds turret 3 and slot 4 is empty, yet both lead to the picker: on the idle field an
  // occupied slot does not open the info popup.
  EXPECT_EQ(TakePicker(), Picker({SelectType::选择挂机英雄, 0}));
  ASSERT_TRUE(testsupport::Press(idle->GetBatterys()[4]->button));
  EXPECT_EQ(TakePicker(), Picker({SelectType::选择挂机英雄, 4}));
  EXPECT_FALSE(Open());
}

}  // namespace
}  // namespace battletest
