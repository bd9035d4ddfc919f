// The layout check on small packages that each break one rule.
#include <gtest/gtest.h>

#include "tests/platform/ui_test_util.h"
#include "tests/render/render_test_util.h"
#include "tests/support/layout_check.h"
#include "tests/support/page_pixels.h"

namespace {

// Button and TiedButton differ only in "tie": the children of TiedButton stretch with it, while
// those of Button stay 300 x 100 whatever size the button is given. Clean holds the near misses
// that must pass: markup in a richtext, a resized button with tied children, and a long text that
// clips itself. The other screens each carry the faults listed in the case table below, and their
// positions and sizes are chosen to give the numbers expected there.
constexpr const char* kFaults = R"({
  "name": "Faults",
  "components": [
    {"name": "Button", "type": "button", "size": [300, 100],
     "children": [{"type": "image", "name": "bg", "size": [300, 100], "touchable": false},
                  {"type": "text", "name": "title", "size": [300, 100], "align": "center", "touchable": false}]},
    {"name": "TiedButton", "type": "button", "size": [300, 100],
     "children": [{"type": "image", "name": "bg", "size": [300, 100], "touchable": false, "tie": "stretch"},
                  {"type": "text", "name": "title", "size": [300, 100], "align": "center", "touchable": false,
                   "tie": "stretch"}]},
    {"name": "Clean", "size": [1080, 2160],
     "children": [{"type": "button", "name": "ok", "src": "Button", "xy": [100, 100], "title": "确定"},
                  {"type": "richtext", "name": "desc", "xy": [100, 300], "size": [600, 60], "text": "[color=#FF0000]红[/color]"},
                  {"type": "button", "name": "resized", "src": "TiedButton", "xy": [100, 500], "size": [160, 70], "title": "改名"},
                  {"type": "text", "name": "long", "xy": [100, 700], "size": [120, 50], "fontSize": 40, "autoSize": "clip",
                   "text": "一二三四五六七八九十"}]},
    {"name": "Covered", "size": [1080, 2160],
     "children": [{"type": "button", "name": "get", "src": "Button", "xy": [100, 100], "title": "领取"},
                  {"type": "image", "name": "balloon", "xy": [50, 50], "size": [180, 180]}]},
    {"name": "Bigger", "size": [1080, 2160],
     "children": [{"type": "button", "name": "rename", "src": "Button", "xy": [100, 100], "size": [160, 70], "title": "改名"},
                  {"type": "button", "name": "edge", "src": "Button", "xy": [900, 100], "title": "右"}]},
    {"name": "Tagged", "size": [1080, 2160],
     "children": [{"type": "text", "name": "gem", "xy": [100, 100], "size": [600, 60], "text": "[color=#02E702]减速宝石[/color]"},
                  {"type": "richtext", "name": "log", "xy": [100, 200], "size": [600, 60], "text": "<color=#ff0000ff>错误</color>"}]},
    {"name": "Listed", "size": [1080, 2160],
     "children": [{"type": "list", "name": "holes", "xy": [100, 100], "size": [400, 40], "layout": "row",
                   "defaultItem": "ui://Faults/Button", "listItems": [{"name": "hole", "title": "1"}]}]},
    {"name": "Over", "size": [1080, 2160],
     "children": [{"type": "button", "name": "back", "src": "Button", "xy": [40, 100], "title": "返回"},
                  {"type": "text", "name": "count", "xy": [200, 120], "size": [200, 60], "fontSize": 40, "text": "0/5"}]},
    {"name": "Cut", "size": [1080, 2160],
     "controllers": [{"name": "lenCtr", "pages": ["short", "long"]}],
     "children": [{"type": "text", "name": "line", "xy": [100, 100], "size": [200, 50], "fontSize": 40, "autoSize": "none",
                   "text": "短", "onPage": {"lenCtr": {"long": {"text": "这是一段很长很长的说明文字"}}}}]}
  ]
})";

class LayoutCheck : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a package
    // that did not load.
    ASSERT_TRUE(ui::Package::AddPackage(kFaults, "UI/Faults", {}));
  }
  // Puts the component on the root, above what is already there, and checks it on each page of its
  // controllers. The screen stays on the root afterwards, so a test can look at its state, and a
  // test that shows several screens has to remove each one itself.
  std::vector<layoutcheck::Breach> Show(const char* component) {
    auto screen = uitest::Make(component, "Faults");
    EXPECT_TRUE(screen);
    root().AddChild(screen);
    return layoutcheck::CheckEveryPage(root(), layoutcheck::MeasuredBy(rendertest::Renderer()));
  }
  // The path must match exactly, but the description only has to contain the given words. Other
  // breaches in the list do not matter, so this shows that a fault is found, not that it is the
  // only one.
  static bool Lists(const std::vector<layoutcheck::Breach>& breaches, const std::string& path, const std::string& what) {
    for (auto& b : breaches)
      if (b.path == path && b.what.find(what) != std::string::npos) return true;
    return false;
  }
};

TEST_F(LayoutCheck, ASoundScreenHasNoBreach) {
  auto breaches = Show("Clean");
  EXPECT_TRUE(breaches.empty()) << layoutcheck::Describe(breaches);
}

TEST_F(LayoutCheck, EachFaultIsListedWithTheObjectsPath) {
  struct Case {
    const char* screen;
    const char* path;
    const char* what;
  };
  // The numbers follow from the package. The balloon spans 50 to 230 on both axes and so hides the
  // corner of "get" at (100, 100). "edge" starts at x 900 and is 300 wide, ending at 1200 on a
  // 1080 wide screen. The list is 40 high, so it shows 40 of the 100 rows of its button. "back"
  // spans x 40 to 340 and y 100 to 200, and "count" begins inside it at (200, 120).
  const Case cases[] = {
      {"Covered", "UIRoot/Covered/get", "is not reached at its top-left corner: covered by UIRoot/Covered/balloon"},
      {"Bigger", "UIRoot/Bigger/rename", "is drawn 300 x 100 at (100, 100) but takes touches on 160 x 70 at (100, 100)"},
      {"Bigger", "UIRoot/Bigger/edge", "lies outside the screen: 300 x 100 at (900, 100)"},
      {"Tagged", "UIRoot/Tagged/gem", "shows the markup tag \"[color=#02E702]\""},
      {"Tagged", "UIRoot/Tagged/log", "shows the markup tag \"<color=#ff0000ff>\""},
      {"Cut", "UIRoot/Cut/line", "text runs out of its field"},
      {"Listed", "UIRoot/Listed/holes/hole", "is cut by its list to 300 x 40 at (100, 100) of 300 x 100 at (100, 100)"},
      {"Over", "UIRoot/Over/back", "is drawn over by UIRoot/Over/count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    auto breaches = Show(c.screen);
    EXPECT_TRUE(Lists(breaches, c.path, c.what)) << layoutcheck::Describe(breaches);
    // The next screen must be checked alone; a screen left on the root would add its own breaches
    // and could be covered by the new one.
    root().RemoveChildren(true);
  }
}

TEST_F(LayoutCheck, ABreachOnOnePageNamesThePageAndThePagesArePutBack) {
  auto breaches = Show("Cut");
  // Exactly one breach: the short text of the first page fits, and only the page "long" overflows
  // the 200 x 50 field. The assertion also guards the index below.
  ASSERT_EQ(breaches.size(), 1u) << layoutcheck::Describe(breaches);
  EXPECT_EQ(breaches[0].where, "UIRoot/Cut.lenCtr=long");
  // 16 is the length of "UIRoot/Cut/line:", so the description starts with the path of the object.
  EXPECT_EQ(layoutcheck::Describe(breaches).substr(0, 16), "UIRoot/Cut/line:");
  auto cut = root().GetChild<ui::Component>("Cut");
  // The check had to switch to "long" to find the breach. Both the selected page and the text that
  // page had replaced must be back as they were.
  EXPECT_EQ(cut->GetController("lenCtr")->selectedIndex(), 0);
  EXPECT_EQ(cut->GetChild("line")->text(), "短");
}

TEST_F(LayoutCheck, ObjectsUnderAPopupOrAScreenWideMaskAreNotCovered) {
  auto screen = uitest::Make("Clean", "Faults");
  root().AddChild(screen);
  auto mask = std::make_shared<ui::Image>();
  mask->MakeFullScreen();
  mask->SetName("mask");
  auto dialog = std::make_shared<ui::Component>();
  dialog->SetSize(1080, 2160);
  dialog->AddChild(mask);
  // Added after the screen, so the mask lies over everything in it. Clean has no breach of its
  // own, which means that anything reported here would come from the mask.
  root().AddChild(dialog);
  EXPECT_TRUE(layoutcheck::Check(root(), layoutcheck::MeasuredBy(rendertest::Renderer())).empty());
  // Taken away so that the popup alone lies over the screen in the second half.
  dialog->RemoveFromParent();
  auto popup = std::make_shared<ui::Image>();
  popup->SetSize(400, 400);
  root().ShowPopup(popup);
  // Placed after ShowPopup so that this position is the one that holds. At (0, 0) its 400 x 400
  // area reaches over the whole "ok" button, which spans x 100 to 400 and y 100 to 200.
  popup->SetXY(0, 0);
  EXPECT_TRUE(layoutcheck::Check(root(), {}).empty()) << layoutcheck::Describe(layoutcheck::Check(root(), {}));
}

// The page-pixel helper: a page that shows a stamp changes the pixels where the stamp is.
TEST_F(LayoutCheck, APageChangeIsSeenInThePixelsWhereItShows) {
  // The stamp is hidden by default and made visible only by the page "taken", so it is the sole
  // difference between the two pages.
  constexpr const char* kStamp = R"({"name": "Stamp", "components": [
    {"name": "Cell", "size": [200, 100], "controllers": [{"name": "takenCtr", "pages": ["open", "taken"]}],
     "children": [{"type": "image", "name": "bg", "size": [200, 100], "color": "#203040"},
                  {"type": "image", "name": "stamp", "xy": [120, 20], "size": [60, 60], "color": "#E04040",
                   "visible": false, "onPage": {"takenCtr": {"taken": {"visible": true}}}}]}]})";
  ASSERT_TRUE(ui::Package::AddPackage(kStamp, "", {}));
  auto cell = uitest::Make("Cell", "Stamp");
  // Renders page 0 into diff.a and page 1 into diff.b, then compares the two.
  auto diff = pagepixels::RenderPages(rendertest::Renderer(), *cell, "takenCtr", 0, 1);
  EXPECT_EQ(diff.a.width, 200);
  EXPECT_EQ(diff.a.height, 100);
  // The stamp is a plain 60 x 60 square lying wholly inside the cell, so exactly 3600 pixels
  // change and the changed box is the stamp's own.
  EXPECT_EQ(diff.changed, 60u * 60u);
  EXPECT_EQ(diff.changedBox.x, 120);
  EXPECT_EQ(diff.changedBox.w, 60);
  // The area is x, y, width and height; it ends at x 120, just where the stamp begins.
  EXPECT_EQ(diff.ChangedIn({0, 0, 120, 100}), 0u);
  // (150, 50) is the centre of the stamp, which spans x 120 to 180 and y 20 to 80. Only the three
  // colour channels are taken from the picture; alpha is filled in as 255 on both sides.
  EXPECT_TRUE(rendertest::Near({diff.b.at(150, 50)[0], diff.b.at(150, 50)[1], diff.b.at(150, 50)[2], 255},
                               {0xE0, 0x40, 0x40, 255}));
  EXPECT_EQ(diff.b.Crop(120, 20, 60, 60).width, 60);
  EXPECT_EQ(cell->GetController("takenCtr")->selectedIndex(), 0) << "the page is put back";
}

}  // namespace
