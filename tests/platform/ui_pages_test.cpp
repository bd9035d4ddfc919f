// What controller pages show on children, children tied to their parent's size, popups kept
// inside the root, and combo box items as rich text.
#include <gtest/gtest.h>

#include "tests/platform/ui_test_util.h"

namespace {

using uitest::UiTest;

// Three components serve the tests below. Dialog starts on page "warn" and has two controllers
// that both set the stamp's visibility; its page values are keyed by page name or by index, as
// with "2". Button has one child for each way of tying to the parent's size. Screen places Button
// with and without a size of its own, and Dialog with another page selected. The tests use these
// coordinates directly, so changing one here changes their expected numbers.
constexpr const char* kPages = R"({
  "name": "Pages",
  "components": [
    {"name": "Dialog", "size": [600, 400],
     "controllers": [{"name": "viewCtr", "pages": ["normal", "warn", "busy"], "selected": 1},
                     {"name": "lockCtr", "pages": ["open", "locked"]}],
     "children": [
       {"type": "text", "name": "title", "xy": [0, 0], "size": [600, 80], "text": "提示", "color": "#FFFFFF",
        "onPage": {"viewCtr": {"warn": {"text": "警告", "color": "#FF0000", "xy": [0, 20]},
                               "2": {"size": [300, 40]}}}},
       {"type": "image", "name": "stamp", "xy": [500, 300], "size": [80, 80], "visible": false,
        "url": "ui://Pages/grey",
        "onPage": {"viewCtr": {"busy": {"visible": true, "url": "ui://Pages/lit"}},
                   "lockCtr": {"open": {"visible": true}, "locked": {"visible": false}}}},
       {"type": "button", "name": "okBtn", "src": "Button", "xy": [150, 300],
        "onPage": {"viewCtr": {"normal": {"text": "好"}}}}
     ],
     "transitions": [{"name": "slide", "items": [{"type": "xy", "target": "title", "duration": 1,
                                                   "start": [0, 100], "end": [0, 200]}]}]},
    {"name": "Button", "type": "button", "size": [300, 100],
     "children": [{"type": "image", "name": "bg", "size": [300, 100], "tie": "stretch", "touchable": false},
                  {"type": "text", "name": "title", "size": [300, 100], "align": "center", "tie": "stretch",
                   "touchable": false},
                  {"type": "image", "name": "badge", "xy": [270, 0], "size": [30, 30], "tie": ["far", "near"], "touchable": false},
                  {"type": "image", "name": "dot", "xy": [140, 40], "size": [20, 20], "tie": "center", "touchable": false},
                  {"type": "image", "name": "foot", "xy": [0, 90], "size": [300, 10], "tie": ["stretch", "far"],
                   "touchable": false}]},
    {"name": "Screen", "size": [1080, 2160],
     "children": [{"type": "button", "name": "small", "src": "Button", "xy": [10, 10], "size": [160, 70]},
                  {"type": "button", "name": "plain", "src": "Button", "xy": [10, 200]},
                  {"type": "component", "name": "busy", "src": "Dialog", "xy": [0, 400], "pages": {"viewCtr": 2}}]}
  ]
})";

class UiPages : public UiTest {
 protected:
  // The base set-up has to run first. The assertion is fatal, and googletest skips the test body
  // after a fatal failure in SetUp, so the tests can rely on the package being there.
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(ui::Package::AddPackage(kPages, "UI/Pages", {}));
  }
  static std::shared_ptr<ui::TextField> Title(const ui::Component& c) { return c.GetChild<ui::TextField>("title"); }
  static std::shared_ptr<ui::Image> Stamp(const ui::Component& c) { return c.GetChild<ui::Image>("stamp"); }
};

TEST_F(UiPages, TheSelectedPageIsShownWhenTheComponentIsMadeAndOnEveryChange) {
  auto dialog = uitest::Make("Dialog", "Pages");
  ASSERT_TRUE(dialog);
  auto view = dialog->GetController("viewCtr");
  auto title = Title(*dialog);
  auto ok = dialog->GetChild<ui::Button>("okBtn");
  // Made on page "warn".
  EXPECT_EQ(title->text(), "警告");
  EXPECT_EQ(title->xy(), (engine::Vector2{0, 20}));
  EXPECT_NEAR(title->color().g, 0, 1e-6);
  // The empty title is the button's own value: okBtn gets a text on page "normal" and nothing on
  // "warn".
  EXPECT_EQ(ok->title(), "") << "a page that sets nothing for the button leaves its own title";

  struct Case {
    int page;
    const char* text;
    float y, width, green;
    bool stamp;
    const char* url;
    const char* okTitle;
  };
  // The order 0, 2, 1 makes each step undo the one before. Page 0 sets nothing for the title, so
  // it has to go back from the warning to its own text, position and colour. Page 2 changes the
  // width to 300, which page 1 must return to 600. Green tells the colours apart: 1 in white, 0 in
  // red.
  const Case cases[] = {
      {0, "提示", 0, 600, 1, false, "ui://Pages/grey", "好"},   // the child's own values on an unnamed page
      {2, "提示", 0, 300, 1, true, "ui://Pages/lit", ""},       // a page given by its index
      {1, "警告", 20, 600, 0, false, "ui://Pages/grey", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    view->SetSelectedIndex(c.page);
    EXPECT_EQ(title->text(), c.text);
    EXPECT_EQ(title->y(), c.y);
    EXPECT_EQ(title->width(), c.width);
    EXPECT_NEAR(title->color().g, c.green, 1e-6);
    EXPECT_EQ(Stamp(*dialog)->visible(), c.stamp);
    EXPECT_EQ(Stamp(*dialog)->url(), c.url);
    EXPECT_EQ(ok->title(), c.okTitle);
  }
}

// The stamp is visible when both controllers agree. On "busy" and "open" both say yes; "locked"
// alone hides it. A controller with no value for its page stands for the child's own setting,
// which is hidden here, so "open" alone does not show it on "normal".
TEST_F(UiPages, VisibilityNeedsEveryControllersPage) {
  auto dialog = uitest::Make("Dialog", "Pages");
  auto view = dialog->GetController("viewCtr");
  auto lock = dialog->GetController("lockCtr");
  view->SetSelectedIndex(2);
  EXPECT_TRUE(Stamp(*dialog)->visible());
  lock->SetSelectedIndex(1);
  EXPECT_FALSE(Stamp(*dialog)->visible()) << "hidden by the other controller";
  // Leaving page 2 and coming back applies its "visible": true again while the lock is still
  // closed. If the last change simply won, the stamp would appear here.
  view->SetSelectedIndex(0);
  view->SetSelectedIndex(2);
  EXPECT_FALSE(Stamp(*dialog)->visible()) << "still hidden: the lock's page has not changed";
  lock->SetSelectedIndex(0);
  EXPECT_TRUE(Stamp(*dialog)->visible());
}

// A page change and a running transition both want to set the title's position. The transition has
// priority for the property it moves, and the other properties follow the page as usual.
TEST_F(UiPages, APlayingTransitionKeepsThePropertyItMoves) {
  auto dialog = uitest::Make("Dialog", "Pages");
  auto view = dialog->GetController("viewCtr");
  auto title = Title(*dialog);
  dialog->GetTransition("slide")->Play();
  // Play() sets the start value at once: y is 100, the start of the slide, before any frame has
  // run.
  EXPECT_EQ(title->y(), 100);
  view->SetSelectedIndex(0);
  EXPECT_EQ(title->y(), 100) << "the transition owns the position while it plays";
  EXPECT_EQ(title->text(), "提示") << "what it does not move follows the page";
  dialog->GetTransition("slide")->Stop();
  // Once the transition has stopped, the page controls the position again, and "warn" puts the
  // title at y 20.
  view->SetSelectedIndex(1);
  EXPECT_EQ(title->y(), 20);
}

// Dialog itself selects page 1, but the reference in Screen asks for page 2. The page values must
// follow the reference: on "warn" the stamp would be hidden and the title 600 wide.
TEST_F(UiPages, ACopysPageSelectionShowsThatPage) {
  auto screen = uitest::Make("Screen", "Pages");
  auto busy = screen->GetChild<ui::Component>("busy");
  EXPECT_EQ(busy->GetController("viewCtr")->selectedIndex(), 2);
  EXPECT_TRUE(Stamp(*busy)->visible());
  EXPECT_EQ(Title(*busy)->width(), 300);
}

// A tie says how a child follows the parent's change in size, separately for x and y. For the
// small button, 140 narrower and 30 lower, stretch takes the change into the size (300 to 160),
// far into the position (270 to 130), and center takes half of it (140 to 70, and 40 to 25). The
// foot combines two: it stretches across and keeps to the bottom, moving from 90 to 60.
TEST_F(UiPages, TiesLayOutACopyGivenAnotherSizeAndALaterResize) {
  auto screen = uitest::Make("Screen", "Pages");
  auto small = screen->GetChild<ui::Button>("small");
  auto plain = screen->GetChild<ui::Button>("plain");
  struct Expect {
    const char* child;
    engine::Vector2 xy, size;
  };
  auto check = [](const ui::Component& button, std::initializer_list<Expect> want) {
    for (const Expect& e : want) {
      SCOPED_TRACE(e.child);
      auto c = button.GetChild(e.child);
      EXPECT_EQ(c->xy(), e.xy);
      EXPECT_EQ(c->size(), e.size);
    }
  };
  check(*plain, {{"bg", {0, 0}, {300, 100}}, {"badge", {270, 0}, {30, 30}}, {"dot", {140, 40}, {20, 20}}});
  // 300 x 100 made 160 x 70: 140 narrower, 30 lower.
  check(*small, {{"bg", {0, 0}, {160, 70}},
                 {"title", {0, 0}, {160, 70}},
                 {"badge", {130, 0}, {30, 30}},
                 {"dot", {70, 25}, {20, 20}},
                 {"foot", {0, 60}, {160, 10}}});
  // 100 wider at the same height: the badge moves by the full 100 to 370, the dot by half to 190,
  // and no y changes.
  plain->SetSize(400, 100);
  check(*plain, {{"bg", {0, 0}, {400, 100}}, {"badge", {370, 0}, {30, 30}}, {"dot", {190, 40}, {20, 20}}});
  // Going back to the first size must restore the first layout exactly, so repeated resizing may
  // not let positions drift.
  plain->SetSize(300, 100);
  check(*plain, {{"bg", {0, 0}, {300, 100}}, {"badge", {270, 0}, {30, 30}}, {"dot", {140, 40}, {20, 20}}});
}

TEST_F(UiPages, TheTouchAreaOfAResizedButtonIsWhatItDraws) {
  auto screen = uitest::Make("Screen", "Pages");
  root().AddChild(screen);
  auto small = screen->GetChild<ui::Button>("small");
  // The button's own area is 160 x 70 at (10, 10); its background is drawn there too.
  EXPECT_EQ(root().HitTest({165, 75}), small);
  // Five units past the button's right edge at x 170. The background was described as 300 wide, so
  // if it had not followed the button's size, this point would look like part of the button but
  // not react.
  EXPECT_EQ(root().HitTest({175, 75}), nullptr);
  // The background's far corner is (160, 70) in its own coordinates, and the button's position of
  // (10, 10) brings it to (170, 80) in the root.
  EXPECT_EQ(small->GetChild("bg")->LocalToRoot(small->GetChild("bg")->size()), (engine::Vector2{170, 80}));
}

// Names that match no controller or page are reported when the component is made, and the
// component is still created. Page values of the wrong shape, in the next test, already stop the
// package from being added.
TEST_F(UiPages, PageValuesThatNameNothingAreReported) {
  constexpr const char* kBad = R"({"name": "Bad", "components": [
    {"name": "C", "controllers": [{"name": "c", "pages": ["a"]}],
     "children": [{"type": "text", "name": "t", "onPage": {"c": {"zz": {"visible": false}}, "nope": {"a": {"text": "x"}}}}]}]})";
  ASSERT_TRUE(ui::Package::AddPackage(kBad, "", {}));
  auto c = uitest::Make("C", "Bad");
  ASSERT_TRUE(c);
  EXPECT_TRUE(log.Contains("Bad/C/t\" has values for page \"zz\" of the missing controller or page \"c\""));
  EXPECT_TRUE(log.Contains("of the missing controller or page \"nope\""));
  // The "visible": false belonged to the unknown page "zz", so it must not take effect.
  EXPECT_TRUE(c->GetChild("t")->visible());
}

TEST_F(UiTest, WrongTiesAndPageValuesRejectThePackage) {
  // In order: an unknown tie word, a tie list with one entry instead of one for each axis, a
  // position that is a single number, and pages given as a list instead of by name.
  const char* const bad[] = {
      R"({"name": "B", "components": [{"name": "C", "children": [{"type": "image", "tie": "middle"}]}]})",
      R"({"name": "B", "components": [{"name": "C", "children": [{"type": "image", "tie": ["far"]}]}]})",
      R"({"name": "B", "components": [{"name": "C", "children": [{"type": "image", "onPage": {"c": {"a": {"xy": 3}}}}]}]})",
      R"({"name": "B", "components": [{"name": "C", "children": [{"type": "image", "onPage": {"c": ["a"]}}]}]})",
  };
  ExpectRefused(bad);
}

TEST_F(UiPages, APopupIsKeptInsideTheRootMovedTheLeast) {
  struct Case {
    engine::Vector2 placed;  // where the caller puts the popup after showing it
    engine::Vector2 kept;
  };
  // The expected positions come from a root of 1080 x 2160 and a popup of 400 x 300, so the
  // furthest allowed corner is (1080 - 400, 2160 - 300) = (680, 1860). Each axis is corrected on
  // its own: off the left edge, x becomes 0 and y stays 500.
  const Case cases[] = {
      {{-400, 500}, {0, 500}},      // off the left edge
      {{900, 2100}, {680, 1860}},   // off the right and the bottom
      {{100, -50}, {100, 0}},       // off the top
      {{300, 300}, {300, 300}},     // inside: left where it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placed.x);
    auto popup = std::make_shared<ui::Component>();
    popup->SetSize(400, 300);
    root().ShowPopup(popup);
    popup->SetXY(c.placed);
    // The caller moved the popup after it was shown, so the correction is made by the next frame.
    // Without running one, the position would still be the one just set.
    Frames(1);
    EXPECT_EQ(popup->xy(), c.kept);
    root().HidePopup();
  }
  // Larger than the root: its top-left corner stays in.
  auto wide = std::make_shared<ui::Component>();
  // At 1200 wide it cannot fit in 1080. Aligning its right edge would put x at -120, so the left
  // edge takes precedence and x becomes 0.
  wide->SetSize(1200, 300);
  root().ShowPopup(wide);
  wide->SetXY(-50, 100);
  Frames(1);
  EXPECT_EQ(wide->xy(), (engine::Vector2{0, 100}));
  // A popup opened below a target at the bottom goes up into the root at once.
  auto target = std::make_shared<ui::Component>();
  target->SetSize(100, 100);
  target->SetXY(1000, 2100);
  root().AddChild(target);
  auto below = std::make_shared<ui::Component>();
  below->SetSize(400, 300);
  // No frame runs before the check, so ShowPopup itself has to correct the position. Below the
  // target would be y 2200, which is pulled back to 1860; opening above the target instead would
  // give 1800.
  root().ShowPopup(below, target.get(), ui::PopupDirection::Down);
  EXPECT_EQ(below->xy(), (engine::Vector2{680, 1860}));
}

TEST_F(UiPages, ComboBoxItemsAndTitleShowMarkupAsRichText) {
  // The package describes the box alone, with no component for a dropdown or its items, so the
  // items examined below are made by the box itself and take their font size from its title.
  constexpr const char* kCombo = R"({"name": "Combo", "components": [
    {"name": "Box", "type": "combo", "size": [300, 80],
     "children": [{"type": "richtext", "name": "title", "size": [300, 80], "fontSize": 30}]}]})";
  ASSERT_TRUE(ui::Package::AddPackage(kCombo, "", {}));
  auto box = uitest::Make<ui::ComboBox>("Box", "Combo");
  root().AddChild(box);
  box->SetItems({"[color=#02E702]减速宝石[/color]", "普通"});
  box->SetSelectedIndex(0);
  auto title = box->GetChild<ui::RichText>("title");
  ASSERT_TRUE(title);
  // plainText() is the text without its markup, so equality here shows that the colour tag was
  // parsed and is not displayed as characters.
  EXPECT_EQ(title->plainText(), "减速宝石");
  // The dropdown is opened before its children are read, and its first child stands for the first
  // item.
  box->OpenDropdown();
  auto item = std::dynamic_pointer_cast<ui::Component>(box->dropdown()->GetChildAt(0));
  ASSERT_TRUE(item);
  auto itemTitle = item->GetChild<ui::RichText>("title");
  ASSERT_TRUE(itemTitle) << "an item shows its text as rich text";
  EXPECT_EQ(itemTitle->plainText(), "减速宝石");
  EXPECT_EQ(itemTitle->fontSize(), 30) << "in the size of the box's title";
  EXPECT_EQ(itemTitle->size(), item->size());
}

}  // namespace
