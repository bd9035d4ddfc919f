/*
 * Checks how a scrolling list creates, reuses, lays out and selects its items, and how a combo box
 * offers its choices in a drop-down. The list fixture's renderer logs each index it is asked to
 * fill, so tests can tell a fresh render from an untouched row. Plain lists make an object per
 * item, while virtual ones make only the rows in view and hand objects from row to row as they
 * scroll. Combo tests click through the root to open the drop-down and pick from it, and
 * separately set values from code.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/platform/ui_test_util.h"

namespace {

using uitest::UiTest;

// A list of 800 x 100 items ("ui://Test/Item") with a line gap of 10, 350 high: 3.2 rows show.
struct ListFixture : UiTest {
  std::shared_ptr<ui::List> list;
  // Indexes in the order they were rendered since the log was last taken.
  std::vector<int> rendered;
  // The object last rendered for each index, kept as a raw pointer only to compare identity.
  std::map<int, ui::Object*> objectOf;
  void SetUp() override {
    UiTest::SetUp();
    uitest::AddTestPackages();
    list = std::make_shared<ui::List>();
    list->SetName("list");
    list->SetDefaultItem("ui://Test/Item");
    list->SetSize(800, 350);
    list->SetGaps(10, 0);
    // Set before any item count, because setting the count is what triggers rendering.
    list->itemRenderer = [this](int index, const ui::Object::Ptr& item) {
      rendered.push_back(index);
      objectOf[index] = item.get();
      item->SetText("row " + std::to_string(index));
    };
    root().AddChild(list);
  }
  // Returns the log and leaves it empty, so each check sees only the renders since the previous
  // one.
  std::vector<int> TakeRendered() { return std::exchange(rendered, {}); }
};

TEST_F(ListFixture, PlainListMakesEveryItemAndReusesThem) {
  list->SetNumItems(5);
  EXPECT_EQ(TakeRendered(), (std::vector<int>{0, 1, 2, 3, 4}));
  ASSERT_EQ(list->numChildren(), 5u);
  // Four steps of 100 + 10. The content height is 5 * 100 + 4 * 10 = 540, with no gap after the
  // last item.
  EXPECT_EQ(list->GetChildAt(4)->y(), 440);
  EXPECT_EQ(list->GetChildAt(2)->text(), "row 2");
  EXPECT_FLOAT_EQ(list->scrollPane().contentHeight(), 540);
  ui::Object* third = list->GetChildAt(2).get();
  list->GetChildAt(2)->data = 42;

  list->SetNumItems(2);
  EXPECT_EQ(list->numChildren(), 2u);
  list->SetNumItems(4);
  // Both calls render all their items again: 0 and 1 for the count of two, then 0 to 3 for four.
  EXPECT_EQ(TakeRendered(), (std::vector<int>{0, 1, 0, 1, 2, 3}));
  std::set<ui::Object*> now;
  for (auto& c : list->children()) now.insert(c.get());
  // Three objects went to the pool and two came back, so the object is looked for at any index
  // rather than at its old one.
  EXPECT_TRUE(now.count(third)) << "items come back from the list's pool";
  int withData = 0;
  for (auto& c : list->children()) withData += c->data.has_value();
  EXPECT_EQ(withData, 1) << "and keep their data slot";
}

TEST_F(ListFixture, VirtualListMakesOnlyTheItemsInView) {
  list->SetVirtual();
  list->SetNumItems(100);
  // Row 3 starts at 330, inside the 350 high view, and row 4 starts at 440.
  EXPECT_EQ(TakeRendered(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(list->numChildren(), 4u);
  EXPECT_FLOAT_EQ(list->scrollPane().contentHeight(), 100 * 110 - 10);
  EXPECT_EQ(list->ItemIndexToChildIndex(2), 2);
  EXPECT_EQ(list->ItemIndexToChildIndex(10), -1);

  // The view now covers 55 to 405: row 0 still shows up to 100, and row 4 at 440 has not entered.
  list->scrollPane().SetPosY(55);  // rows 0..3 still in view: nothing renders again
  EXPECT_TRUE(TakeRendered().empty());
  // A child's y is relative to the view, so it moves as the list scrolls.
  EXPECT_EQ(list->GetChildAt(1)->y(), 110 - 55);

  ui::Object* row0 = objectOf[0];
  // The view covers 110 to 460, past row 0's end at 100 and reaching row 4 at 440.
  list->scrollPane().SetPosY(110);  // row 0 leaves, row 4 enters on row 0's object
  EXPECT_EQ(TakeRendered(), (std::vector<int>{4}));
  EXPECT_EQ(objectOf[4], row0);
  EXPECT_EQ(list->ChildIndexToItemIndex(0), 1) << "children stay in item order";
  list->scrollPane().SetPosY(0);
  EXPECT_EQ(TakeRendered(), (std::vector<int>{0})) << "a row renders again when it scrolls back";

  list->ScrollToView(50);
  // Row 50 ends at 5600, so the view stops at 5250. Row 47 ends at 5270 and still shows, which
  // makes four rows.
  EXPECT_FLOAT_EQ(list->scrollPane().posY(), 50 * 110 + 100 - 350) << "the least scroll that shows it whole";
  EXPECT_EQ(TakeRendered(), (std::vector<int>{47, 48, 49, 50}));
  list->ScrollToView(48);
  EXPECT_TRUE(TakeRendered().empty()) << "already in view";
  // With the last argument true the row goes to the top of the view, even though it already shows.
  list->ScrollToView(48, false, true);
  EXPECT_FLOAT_EQ(list->scrollPane().posY(), 48 * 110);
  list->scrollPane().ScrollBottom();
  EXPECT_FLOAT_EQ(list->scrollPane().posY(), 100 * 110 - 10 - 350);
  list->ScrollToView(500);  // out of range: ignored
  list->scrollPane().ScrollTop();
  EXPECT_FLOAT_EQ(list->scrollPane().posY(), 0);
  // Drops the renders made by the jumps to the bottom and top, so the next check starts empty.
  TakeRendered();

  list->SetNumItems(2);  // the scroll stays inside the content
  EXPECT_EQ(TakeRendered(), (std::vector<int>{0, 1}));
  EXPECT_EQ(list->numChildren(), 2u);
  // Renders the rows in view again although neither the count nor the scroll changed.
  list->RefreshVirtualList();
  EXPECT_EQ(TakeRendered(), (std::vector<int>{0, 1}));
  EXPECT_LE(ui::Object::liveCount(), 400u);
}

TEST_F(ListFixture, ScrollingFarReusesABoundedSetOfObjects) {
  list->SetVirtual();
  list->SetNumItems(1000);
  std::set<ui::Object*> seen;
  // A jump of seven rows is 770, more than the view's height, so hardly any row carries over and
  // reuse is tested at its hardest. Four rows show at a time, and the bound of 8 leaves room for
  // two viewfuls.
  for (int i = 0; i < 1000; i += 7) {
    list->ScrollToView(i, false, true);
    for (auto& c : list->children()) seen.insert(c.get());
  }
  EXPECT_LE(seen.size(), 8u);
}

TEST_F(ListFixture, FlowLayoutWrapsIntoRows) {
  list->SetDefaultItem("ui://Test/Cell");  // 200 x 200
  list->SetLayout(ui::ListLayout::FlowHorizontal);
  list->SetSize(650, 450);
  // The first gap lies between rows, the second between columns. Three cells then fill the width
  // exactly, 3 * 200 + 2 * 25 = 650, and rows at 0, 210 and 420 show nine cells.
  list->SetGaps(10, 25);
  list->SetVirtual();
  list->SetNumItems(10);
  EXPECT_EQ(TakeRendered(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Works only for an index in view: otherwise the lookup gives -1, which the cast turns into a
  // huge child index.
  auto at = [&](int index) { return list->GetChildAt(static_cast<size_t>(list->ItemIndexToChildIndex(index)))->xy(); };
  EXPECT_EQ(at(4), (engine::Vector2{225, 210}));
  EXPECT_FLOAT_EQ(list->scrollPane().contentHeight(), 4 * 210 - 10);
  // Two columns instead of the three that fit, so ten cells need five rows.
  list->SetColumnCount(2);
  EXPECT_FLOAT_EQ(list->scrollPane().contentHeight(), 5 * 210 - 10);
}

TEST_F(ListFixture, ItemProviderChoosesTheItemPerIndex) {
  // An empty string falls back to the default item, so even indexes use Item and odd ones Cell.
  list->itemProvider = [](int index) { return index % 2 ? std::string("ui://Test/Cell") : std::string(); };
  list->SetNumItems(3);
  EXPECT_EQ(list->GetChildAt(0)->name(), "Item");
  EXPECT_EQ(list->GetChildAt(1)->name(), "Cell");
  // 100 + 10 for the first item, plus 200 + 10 for the taller cell.
  EXPECT_EQ(list->GetChildAt(2)->y(), 320) << "plain lists use each item's own height";
}

TEST_F(ListFixture, ClickingAnItemSelectsItAndReportsIt) {
  list->SetVirtual();
  list->SetNumItems(10);
  std::vector<std::string> clicks;
  list->onClickItem.Add([&](const ui::Object::Ptr& item) { clicks.push_back(item->text()); });
  auto item1 = list->GetChildAt(1);
  EXPECT_TRUE(root().Click(*item1));
  EXPECT_EQ(list->selectedIndex(), 1);
  // The cast is unchecked and relies on the test package's Item being a button.
  EXPECT_TRUE(std::static_pointer_cast<ui::Button>(item1)->selected());

  auto getBtn = std::static_pointer_cast<ui::Component>(list->GetChildAt(2))->GetChild("getBtn");
  int got = 0;
  getBtn->onClick.Add([&](ui::InputEvent&) { ++got; });
  EXPECT_TRUE(root().Click(*getBtn));
  EXPECT_EQ(got, 1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"row 1"})) << "a button inside an item is not an item click";

  // Row 3 starts at 330 in a view 350 high, so only its top 20 show and the point has to lie
  // within them.
  EXPECT_TRUE(root().Click(list->GetChildAt(3)->LocalToRoot({10, 10})));  // a point on the item's title
  EXPECT_EQ(clicks, (std::vector<std::string>{"row 1", "row 3"}));
  EXPECT_EQ(list->GetSelection(), (std::vector<int>{3}));
  EXPECT_FALSE(std::static_pointer_cast<ui::Button>(item1)->selected());

  // Scrolling away and back may put item 3 on a different object, which must be given the selected
  // look again.
  list->ScrollToView(9);  // selection follows the item index, not the object
  list->ScrollToView(0);
  EXPECT_TRUE(std::static_pointer_cast<ui::Button>(list->GetChildAt(3))->selected());

  list->SetSelectionMode(ui::SelectionMode::Multiple);
  list->AddSelection(5);
  // In Multiple mode a click toggles: item 3 was still selected from before, so this takes it out
  // and leaves 5.
  root().Click(*list->GetChildAt(3));
  EXPECT_EQ(list->GetSelection(), (std::vector<int>{5}));
  list->ClearSelection();
  EXPECT_EQ(list->selectedIndex(), -1);

  // Items below the list's bottom edge are clipped away from touches.
  EXPECT_EQ(root().HitTest(list->LocalToRoot({10, 360})), nullptr);
}

TEST_F(ListFixture, MissingItemComponentRendersNothing) {
  list->SetDefaultItem("ui://Test/Nope");
  list->SetNumItems(3);
  EXPECT_EQ(list->numChildren(), 0u);
  EXPECT_TRUE(rendered.empty());
  // The same miss is tried on the virtual path, which must also make no items and not call the
  // renderer.
  list->SetVirtual();
  list->SetNumItems(3);
  EXPECT_EQ(list->numChildren(), 0u);
  EXPECT_TRUE(log.Contains("has no component \"Nope\""));
}

// Takes the combo box out of the test window. The root keeps the window alive after the local
// pointer goes.
struct ComboFixture : UiTest {
  std::shared_ptr<ui::ComboBox> box;
  void SetUp() override {
    UiTest::SetUp();
    uitest::AddTestPackages();
    auto window = uitest::Make("Window");
    root().AddChild(window);
    box = window->GetChild<ui::ComboBox>("box");
  }
};

TEST_F(ComboFixture, ChoosingFromTheDropDown) {
  std::vector<std::string> changes;
  // Records value and title together, so a choice that updated only one of them would show.
  box->onChanged.Add([&](ui::ComboBox& c) { changes.push_back(c.value() + ":" + c.title()); });
  EXPECT_TRUE(root().Click(*box));
  auto dropdown = box->dropdown();
  ASSERT_TRUE(dropdown);
  EXPECT_TRUE(root().IsPopupShowing(*dropdown));
  ASSERT_EQ(dropdown->numItems(), 3);
  EXPECT_EQ(dropdown->GetChildAt(2)->text(), "冰");
  EXPECT_EQ(dropdown->LocalToRoot(), box->LocalToRoot({0, box->height()})) << "opens below the box";

  EXPECT_TRUE(root().Click(*dropdown->GetChildAt(2)));
  EXPECT_EQ(box->selectedIndex(), 2);
  EXPECT_FALSE(root().IsPopupShowing(*dropdown));
  EXPECT_EQ(changes, (std::vector<std::string>{"2:冰"}));

  // The second "2:冰" shows that choosing puts the item's title back over the custom one, and that
  // it reports although the index stays 2.
  box->SetTitle("购买炮台");  // a title of its own; choosing the same item again still reports
  root().Click(*box);
  root().Click(*box->dropdown()->GetChildAt(2));
  EXPECT_EQ(changes, (std::vector<std::string>{"2:冰", "2:冰"}));

  root().Click(*box);
  root().Touch({1000, 2100});  // touching elsewhere closes it without a choice
  EXPECT_FALSE(root().HasAnyPopup());
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ComboFixture, ProgrammaticSelection) {
  int changes = 0;
  box->onChanged.Add([&](ui::ComboBox&) { ++changes; });
  box->SetValue("1");
  EXPECT_EQ(box->selectedIndex(), 1);
  EXPECT_EQ(box->title(), "火");
  box->SetValue("9");
  // A value that no item has clears the selection, and value() then reads as empty.
  EXPECT_EQ(box->selectedIndex(), -1);
  EXPECT_EQ(box->value(), "");
  box->SetSelectedIndex(7);
  EXPECT_EQ(box->selectedIndex(), -1);
  EXPECT_EQ(changes, 0) << "only the player's choices report";
  box->SetItems({"一"});
  box->SetSelectedIndex(0);
  // Removing the items also drops the selection, which would otherwise point past the end.
  box->SetItems({});
  EXPECT_EQ(box->selectedIndex(), -1);
  box->SetTouchable(false);
  EXPECT_FALSE(root().Click(*box));
  EXPECT_FALSE(root().HasAnyPopup());
}

}  // namespace
