// The turret screens: the list with its filter and buy box, the card's display and its level-up,
// star-up and rename actions, the new-turret overlay and the rename dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TimerManager.h"
#include "data/SysGem.h"
#include "platform/tween/tween.h"
#include "screens/ChangeHeroNameView.h"
#include "screens/HeroItem.h"
#include "screens/HeroView.h"
#include "screens/NewHeroView.h"
#include "tests/screens/screen_fixture.h"

namespace {

using screentest::Json;

// Shipped kinds: 1 速射炮 (fragments 21, limit 5, no stage, colour E8E8E8), 2 寒冰炮 (limit 5,
// stage 5, prices 200 400 800 ...), 5 狙击炮 (limit 3). Stars go up to 7, levels up to 60.
constexpr int kShards1 = 21;

// Each test puts turrets into the player model, opens a real screen, taps it as a player would and
// compares texts, controller pages, tips, sounds and the requests sent. Scripted answers are
// queued before the tap that triggers the request, and Step then runs the frames that carry the
// answer back to the screen. Tips and sounds pile up over a test until it clears them. Values one
// below a limit and exactly on it are tried in pairs, so a changed comparison shows up as a
// failure.
class TurretTest : public screentest::ScreenTest {
 protected:
  HeroView* ShowList() {
    HeroView* list = HeroView::ShowView();
    EXPECT_NE(list, nullptr);
    return list;
  }
  // The card of the list's first cell.
  HeroItem* FirstCard(HeroView* list) {
    // A first child that is not a Component casts to null, and the caller then gets a null card
    // instead of a crash.
    auto cell = std::dynamic_pointer_cast<ui::Component>(list->list->GetChildAt(0));
    return cell ? UIManager::AddComponent<HeroItem>(cell.get()) : nullptr;
  }
  // The turret has to be in the model before the list opens, or there is no first cell to take the
  // card from.
  HeroItem* CardOf(const Json& turret) {
    OwnTurret(turret);
    return FirstCard(ShowList());
  }
  // Page gives -99 for a null controller, so a missing star shows up as a wrong number in the
  // comparison.
  static std::vector<int> Pages(const std::array<ui::Controller*, HeroItem::kStarsPerTier>& controllers) {
    std::vector<int> pages;
    for (auto* c : controllers) pages.push_back(Page(c));
    return pages;
  }
};

TEST_F(TurretTest, TheListFiltersByKindAndReloadsWhenTurretsChange) {
  OwnTurret(Turret(1, 1));
  OwnTurret(Turret(2, 1));
  OwnTurret(Turret(3, 2));
  HeroView* view = ShowList();
  EXPECT_EQ(view->list->numItems(), 3);
  // The filter holds "全部" plus the five kinds, so kind k sits at index k. The buy box has no such
  // first entry, so kind k sits at index k - 1 there.
  ASSERT_EQ(view->heroBox->items().size(), 6u);
  EXPECT_EQ(view->heroBox->items()[0], "全部");
  EXPECT_EQ(view->heroBox->items()[2], StringExtension::Color("寒冰炮", "4FC3F7"));
  EXPECT_EQ(view->heroBox->values()[2], "2");
  EXPECT_EQ(view->buyHeroBox->items().size(), 5u);
  EXPECT_EQ(view->buyHeroBox->title(), "购买炮台");

  // Of the kinds 1, 1 and 2 one turret remains. The filter outlives a reload: turret 4 of kind 2
  // makes it two, and going back to index 0 lists all four.
  EXPECT_TRUE(Choose(view->heroBox, 2));
  EXPECT_EQ(view->list->numItems(), 1);
  Change(GameEvent::heroesChange, Json::array({Turret(4, 2)}));
  EXPECT_EQ(view->list->numItems(), 2);
  EXPECT_TRUE(Choose(view->heroBox, 0));
  EXPECT_EQ(view->list->numItems(), 4);

  // Turret 5 still reaches the model, but the popped list keeps its count of 4.
  UIManager::PopView("Main", true);
  Change(GameEvent::heroesChange, Json::array({Turret(5, 2)}));
  EXPECT_EQ(view->list->numItems(), 4) << "a hidden list does not listen";
}

TEST_F(TurretTest, BuyingChecksTheLimitAndTheStageBeforeThePriceAndTheDiamondsOnConfirm) {
  struct Case {
    int kind;
    int owned;
    int stage;
    const char* tip;  // null: the confirm dialog opens
  };
  // Kind 5 with three owned gives the limit tip at stage 100 and at stage 0 alike. Kind 2 opens at
  // stage 5, so stage 4 is the last one refused.
  const Case refusals[] = {
      {5, 3, 100, "已达购买上限"},
      {5, 3, 0, "已达购买上限"},
      {2, 0, 4, "通过第5关后可购买"},
  };
  HeroView* view = ShowList();
  int nextId = 100;
  for (const Case& c : refusals) {
    tips.clear();
    // The dictionary is emptied directly, without an event, so each case owns exactly c.owned
    // turrets. nextId runs on across the cases to keep the ids distinct.
    role->heroDict.clear();
    for (int i = 0; i < c.owned; ++i) OwnTurret(Turret(nextId++, c.kind));
    Change(GameEvent::roleChange, {{"number", c.stage}});
    EXPECT_TRUE(Choose(view->buyHeroBox, c.kind - 1));
    EXPECT_EQ(tips, std::vector<std::string>{c.tip}) << c.kind << " " << c.owned << " " << c.stage;
    EXPECT_FALSE(Showing(ComName::Confirm));
    // The box serves as a menu: its title goes back to the prompt after a choice, and the same
    // kind can be chosen again, as happens twice below.
    EXPECT_EQ(view->buyHeroBox->title(), "购买炮台");
  }

  // The third turret of a kind costs the kind's third price.
  role->heroDict.clear();
  OwnTurret(Turret(1, 2));
  OwnTurret(Turret(2, 2));
  // Stage 5 is exactly the stage kind 2 asks for, the passing side of the refusal at stage 4.
  Change(GameEvent::roleChange, {{"number", 5}});
  // Two are owned, so the third of the prices 200, 400, 800 applies and 799 is one short. The
  // dialog opens all the same, because the diamonds are compared when the player confirms.
  Own({{kDia, 799}});
  EXPECT_TRUE(Choose(view->buyHeroBox, 1));
  ASSERT_TRUE(Showing(ComName::Confirm));
  EXPECT_EQ(Confirm()->title->text(), "购买寒冰炮");
  EXPECT_EQ(Confirm()->desc->text(), "确定花费" + StringExtension::BlueDia("800钻石") + "购买寒冰炮？");
  tips.clear();
  EXPECT_TRUE(Tap(Confirm()->confirmBtn));
  EXPECT_EQ(tips, std::vector<std::string>{"钻石不足"});
  Step();
  EXPECT_EQ(SentCount("/Role/heroBuy"), 0u);

  // Exactly 800 is enough. The scripted answer brings turret 9, which makes the list three long.
  Own({{kDia, 800}});
  Reply("/Role/heroBuy", {Entry(GameEvent::heroesChange, Json::array({Turret(9, 2)}))});
  EXPECT_TRUE(Choose(view->buyHeroBox, 1));
  EXPECT_TRUE(Tap(Confirm()->confirmBtn));
  Step();
  EXPECT_EQ(Sent("/Role/heroBuy"), (Json{{"sysId", 2}}));
  // The earlier shortage tip is still in the vector, so the last entry is the one compared.
  EXPECT_EQ(tips.back(), "购买成功");
  EXPECT_EQ(sounds, std::vector<std::string>{"SSR"});
  EXPECT_TRUE(Showing(ComName::NewHero));
  EXPECT_EQ(NewHeroView::newHeroId, 9);
  EXPECT_EQ(view->list->numItems(), 3) << "the new turret is listed";
}

TEST_F(TurretTest, NewTurretsOfAChangeEntryAreAnnouncedInOrder) {
  // A null entry and an entry without data must both pass silently, without a sound or an overlay.
  HeroView::OnHeroesChange(nullptr);
  const Json noData = Json::object();
  HeroView::OnHeroesChange(&noData);
  EXPECT_TRUE(sounds.empty());
  EXPECT_FALSE(Showing(ComName::NewHero));
  OwnTurret(Turret(3, 1));
  // The entry goes straight to the handler and does not update the model. Each of the two turrets
  // sounds once, and newHeroId ends on 3, the last in the array.
  const Json entry = Entry(GameEvent::heroesChange, Json::array({Turret(2, 1), Turret(3, 1)}));
  HeroView::OnHeroesChange(&entry);
  EXPECT_EQ(sounds, (std::vector<std::string>{"SSR", "SSR"}));
  EXPECT_EQ(NewHeroView::newHeroId, 3);
  EXPECT_TRUE(Showing(ComName::NewHero));
}

TEST_F(TurretTest, TheCardShowsNameStatsGemsAndStars) {
  // The gems -1 and 0 still get a cell but add no text, so four holes give four cells and a
  // description joined from gems 101 and 201.
  HeroItem* card = CardOf(Turret(5, 1, 3, 8, {-1, 0, 101, 201}));
  ASSERT_NE(card, nullptr);
  const Hero& hero = *role->GetHero(5);
  EXPECT_EQ(card->lvText->text(), "Lv.3");
  EXPECT_EQ(card->name->text(), StringExtension::Color("速射炮", "E8E8E8"));
  EXPECT_EQ(card->damageText->text(), "伤害：" + std::to_string(hero.GetDamage()));
  EXPECT_EQ(card->speedText->text(), "攻速：2");
  EXPECT_EQ(card->rangeText->text(), "范围：320");
  EXPECT_EQ(card->desc->text(),
            SysGemController::GetBySysId(101)->desc + "、" + SysGemController::GetBySysId(201)->desc);
  EXPECT_EQ(card->list->numItems(), 4) << "one cell per hole";

  // The change names just some fields, and the rest of the turret stays. Each "[" of the name is
  // doubled so the text field prints it instead of reading it as markup.
  Change(GameEvent::heroChange, {{"id", 5}, {"gems", {-1, 0}}, {"name", "[b]王[/b]"}});
  EXPECT_EQ(card->desc->text(), StringExtension::Gray("未镶嵌任何宝石"));
  EXPECT_EQ(card->name->text(), StringExtension::Color("[[b]王[[/b]", "E8E8E8") + "\n" + StringExtension::Size("速射炮", 30))
      << "a name of its own, markup escaped, with the kind below";

  struct Stars {
    int star;
    int tier;
    std::vector<int> lit;
  };
  // Seven stars make a tier: the tier is (star - 1) / 7 and (star - 1) % 7 + 1 stars are lit. Star
  // 8 gives tier 1 with one lit, star 14 tier 1 with all seven.
  for (const Stars& s : {Stars{1, 0, {1, 0, 0, 0, 0, 0, 0}}, Stars{7, 0, {1, 1, 1, 1, 1, 1, 1}},
                         Stars{8, 1, {1, 0, 0, 0, 0, 0, 0}}, Stars{14, 1, {1, 1, 1, 1, 1, 1, 1}}}) {
    Change(GameEvent::heroChange, {{"id", 5}, {"star", s.star}});
    EXPECT_EQ(Pages(card->lvsCtr), std::vector<int>(7, s.tier)) << s.star;
    EXPECT_EQ(Pages(card->starsCtr), s.lit) << s.star;
  }
}

TEST_F(TurretTest, TheProgressShowsTheShardsAgainstTheNextStar) {
  HeroItem* card = CardOf(Turret(5, 1, 59, 2));
  // Going from star 2 to 3 takes 20 shards. The value is not cut to the maximum: 25 of 20 is shown
  // as it is, on page 1.
  Own({{kShards1, 25}});
  EXPECT_TRUE(card->starUpBtn->visible());
  EXPECT_EQ(card->starUpPro->titleType(), ui::ProgressTitle::ValueAndMax);
  EXPECT_EQ(card->starUpPro->max(), 20);
  EXPECT_EQ(card->starUpPro->value(), 25);
  EXPECT_EQ(Page(card->proCtr), 1) << "enough for the next star";
  Own({{kShards1, 10}});
  EXPECT_EQ(card->starUpPro->value(), 10) << "redrawn on the item change";
  EXPECT_EQ(Page(card->proCtr), 0);
  EXPECT_TRUE(card->upLvBtn->visible());

  // At the last star there is no next cost, so the bar shows its value without a maximum, max
  // falls back to 1 and the page is 2.
  Change(GameEvent::heroChange, {{"id", 5}, {"star", 7}, {"level", 60}});
  EXPECT_FALSE(card->starUpBtn->visible());
  EXPECT_FALSE(card->upLvBtn->visible()) << "the last level";
  EXPECT_EQ(card->starUpPro->titleType(), ui::ProgressTitle::Value);
  EXPECT_EQ(card->starUpPro->max(), 1);
  EXPECT_EQ(Page(card->proCtr), 2);
}

TEST_F(TurretTest, LevelUpWarnsWithTheCostThenChecksTheGold) {
  HeroItem* card = CardOf(Turret(5, 1, 3));
  EXPECT_TRUE(Tap(card->upLvBtn));
  ASSERT_NE(Warning(), nullptr);
  EXPECT_EQ(Warning()->view->text(), "需要消耗\n" + StringExtension::Gold("130金币") + "\n确定升级?");
  EXPECT_EQ(Page(Warning()->viewCtr), 1) << "the warning page";
  // The gold is set while the popup is already open, so the refusal shows that it is compared on
  // accepting. 129 is one short of the cost of 130, and no request leaves.
  Own({{kGold, 129}});
  EXPECT_TRUE(AcceptWarning());
  EXPECT_EQ(tips, std::vector<std::string>{RedText("金币不足")});
  Step();
  EXPECT_EQ(SentCount("/Role/heroUpLevel"), 0u);

  Own({{kGold, 130}});
  // Answers to one path are used in the order they were queued: the first pass of the loop is
  // refused, the second accepted. The turret stays at level 3 after the refusal, so 130 gold
  // covers both tries.
  Refuse("/Role/heroUpLevel");
  Reply("/Role/heroUpLevel", {Entry(GameEvent::heroChange, Turret(5, 1, 4))});
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Tap(card->upLvBtn));
    EXPECT_TRUE(AcceptWarning());
    Step();
  }
  EXPECT_EQ(Sent("/Role/heroUpLevel"), (Json{{"id", 5}}));
  EXPECT_EQ(SentCount("/Role/heroUpLevel"), 2u);
  EXPECT_EQ(sounds, std::vector<std::string>{"升星"}) << "only the accepted level-up sounds";
  EXPECT_EQ(card->lvText->text(), "Lv.4") << "redrawn from the turret change";
  EXPECT_TRUE(card->force->playing());
}

TEST_F(TurretTest, AStaleCardAtTheLastLevelOrStarRefusesOnThePhone) {
  // Level 59 and star 6 are one below the limits, so both buttons show. The 1000 shards rule out a
  // shortage as the cause of the refusal.
  HeroItem* card = CardOf(Turret(5, 1, 59, 6));
  Own({{kShards1, 1000}});
  ASSERT_TRUE(card->upLvBtn->visible());
  ASSERT_TRUE(card->starUpBtn->visible());
  role->GetHero(5)->level = 60;  // changed without an event: the card still shows level 59
  role->GetHero(5)->star = 7;
  EXPECT_TRUE(Tap(card->upLvBtn));
  EXPECT_TRUE(Tap(card->starUpBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{"已满级，不可再升级", "已满星，不可再升星"}));
  EXPECT_EQ(Warning(), nullptr);
  Step();
  EXPECT_TRUE(transport->requests().empty());
}

TEST_F(TurretTest, StarUpNeedsTheShardsOfTheNextStar) {
  HeroItem* card = CardOf(Turret(5, 1, 1, 2));
  Own({{kShards1, 19}});
  EXPECT_TRUE(Tap(card->starUpBtn));
  EXPECT_EQ(tips, std::vector<std::string>{RedText("炮台碎片不足")});
  Own({{kShards1, 20}});
  // The answer holds no change entries, yet the sound plays, so it follows the success itself and
  // not a turret change. Unlike the level-up, the tap sends the request without a popup.
  Reply("/Role/heroUpStar");
  EXPECT_TRUE(Tap(card->starUpBtn));
  Step();
  EXPECT_EQ(Sent("/Role/heroUpStar"), (Json{{"id", 5}}));
  EXPECT_EQ(SentCount("/Role/heroUpStar"), 1u);
  EXPECT_EQ(sounds, std::vector<std::string>{"升星"});
}

TEST_F(TurretTest, AChangeOfAnotherTurretLeavesTheCardAlone) {
  OwnTurret(Turret(6, 2, 9));
  HeroItem* card = CardOf(Turret(5, 1, 30));
  // Turret 6 was added first, so this makes sure the card really belongs to turret 5 before the
  // other one changes.
  ASSERT_EQ(card->info.id, 5);
  Change(GameEvent::heroChange, Turret(6, 2, 10));
  EXPECT_EQ(card->lvText->text(), "Lv.30");
  EXPECT_FALSE(card->force->playing());
}

TEST_F(TurretTest, TheCardMarksSquadMembersAndWorksWithoutItsOptionalParts) {
  HeroItem* card = CardOf(Turret(5, 1));
  (*role->numberSquad())[3] = 5;
  // Turret 5 was put into the squad of numberSquad alone, so the mark depends on the type asked
  // for: page 1 for 关卡, page 0 for 钻石本.
  EXPECT_EQ(Page(card->SetIsUp(SelectType::关卡)->upCtr), 1);
  EXPECT_EQ(Page(card->SetIsUp(SelectType::钻石本)->upCtr), 0);
  card->HideBtns();
  EXPECT_FALSE(card->upLvBtn->visible());
  EXPECT_FALSE(card->starUpBtn->visible());

  // This card has a level text and one button. The members for the other parts stay null, and
  // every call of the chain below has to cope with that.
  ASSERT_TRUE(LoadResourceAdapter::AddPackage(R"({"name": "CardTest", "components": [
      {"name": "Card", "size": [600, 200], "children": [{"type": "text", "name": "lvText"},
       {"type": "button", "name": "upLvBtn"}]}]})", "UI/CardTest", nullptr));
  auto bare = std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject("CardTest", "Card"));
  ASSERT_TRUE(bare);
  HeroItem* plain = UIManager::AddComponent<HeroItem>(bare.get());
  plain->SetInfo(*role->GetHero(5))->SetIsUp(SelectType::关卡)->Fresh()->HideBtns();
  EXPECT_EQ(plain->lvText->text(), "Lv.1");
  EXPECT_EQ(plain->editorBtn, nullptr);
  EXPECT_EQ(plain->upCtr, nullptr);
}

TEST_F(TurretTest, RenamingAcceptsOneToThreeCharactersAndReturnsToTheList) {
  HeroView* list = ShowList();
  OwnTurret(Turret(5, 1));
  // The turret arrives after the list was opened, so the list is sorted again before its first
  // cell is taken.
  list->OnSort();
  HeroItem* card = FirstCard(list);
  EXPECT_TRUE(Tap(card->editorBtn));
  auto* dialog = UIManager::GetViewClass<ChangeHeroNameView>(ComName::ChangeHeroName);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(UIManager::GetTopView("Main"), dialog);
  EXPECT_EQ(dialog->nameInput->text(), "");

  struct Case {
    const char* name;
    bool accepted;
  };
  // The results fit a count in UTF-16 units, where an emoji takes two: "a😀" is 3 and passes, "😀😀"
  // is 4 and fails. Counting bytes would refuse "炮台王", which has 9.
  const Case cases[] = {{"", false}, {"abcd", false}, {"炮台王者", false}, {"😀😀", false}, {"a😀", true}, {"炮台王", true}};
  for (const Case& c : cases) {
    tips.clear();
    dialog->nameInput->SetText(c.name);
    if (c.accepted) Reply("/Role/heroName", {Entry(GameEvent::heroChange, {{"id", 5}, {"name", c.name}})});
    EXPECT_TRUE(Tap(dialog->okBtn)) << c.name;
    Step();
    if (!c.accepted) {
      EXPECT_EQ(tips, std::vector<std::string>{RedText("名字长度在1~3个字符")}) << c.name;
      continue;
    }
    // The index is the count less one, which picks the latest request instead of the first.
    EXPECT_EQ(Sent("/Role/heroName", SentCount("/Role/heroName") - 1), (Json{{"id", 5}, {"name", c.name}}));
    EXPECT_EQ(tips, std::vector<std::string>{StringExtension::Green("修改成功!")});
    EXPECT_EQ(UIManager::GetTopView("Main"), list) << "back on the list";
    EXPECT_NE(card->name->text().find(c.name), std::string::npos) << "the card shows the new name";
    // The dialog is opened again for the next case, and after the last case for the close button
    // below.
    EXPECT_TRUE(Tap(card->editorBtn));
    EXPECT_EQ(dialog->nameInput->text(), "") << "emptied on every showing";
  }
  // Six names were tried and two requests went out, so the refused names never reached the
  // transport.
  EXPECT_EQ(SentCount("/Role/heroName"), 2u);
  EXPECT_TRUE(Tap(dialog->closeBtn));
  EXPECT_EQ(UIManager::GetTopView("Main"), list);
}

TEST_F(TurretTest, TheNewTurretOverlayShowsTheCardAndCanStopTheClocks) {
  OwnTurret(Turret(7, 2, 12));
  NewHeroView* overlay = NewHeroView::ShowView(7, false);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->heroCom->visible());
  EXPECT_EQ(overlay->heroItem->lvText->text(), "Lv.12");
  EXPECT_FLOAT_EQ(TimerManager::timeScale, 1);
  EXPECT_TRUE(Tap(overlay->backBtn));
  EXPECT_FALSE(Showing(ComName::NewHero));

  // The second argument stops the timers and the tweens together. Both scales are static, so the
  // back button has to set both to 1 again, or whatever runs on them would stay frozen.
  NewHeroView::ShowView(7, true);
  EXPECT_FLOAT_EQ(TimerManager::timeScale, 0);
  EXPECT_FLOAT_EQ(tween::Tweens::timeScale(), 0);
  EXPECT_TRUE(Tap(overlay->backBtn));
  EXPECT_FLOAT_EQ(TimerManager::timeScale, 1);
  EXPECT_FLOAT_EQ(tween::Tweens::timeScale(), 1);

  // The first overlay pointer is used again below, which relies on later showings reusing the same
  // view.
  NewHeroView::ShowView(404, false);
  EXPECT_TRUE(Showing(ComName::NewHero)) << "a turret the player does not own shows no card, and no failure";
  EXPECT_FALSE(overlay->heroCom->visible());
}

}  // namespace
