/*
 * Sends synthetic clicks and touches into a UI tree through the shared root and checks which
 * objects receive them, in what order, and where popups open and close. A test builds objects,
 * attaches them to the root, hooks listeners that append to a local log or counter, and then
 * compares that record with the expected one. Clicks go in either by object or by root coordinate,
 * and the table-driven tests run some cases both ways. Root state and the button click hook are
 * shared between tests, so the toolkit is reset before objects are made, and again inside loops
 * whose cases alter the root.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui_test_util.h"

namespace {

using uitest::UiTest;
using Calls = std::vector<std::string>;

// The default size puts the centre of a button placed at (100, 200) at (150, 225), which is the
// position that a click by object reports. The button belongs to the caller until it is added to a
// parent.
std::shared_ptr<ui::Button> MakeButton(const char* name, float x, float y, float w = 100, float h = 50) {
  auto b = std::make_shared<ui::Button>();
  b->SetName(name);
  b->SetXY(x, y);
  b->SetSize(w, h);
  return b;
}

// Fixes the order within one click: the shared hook, then the change of selection with its
// onChanged, then the onClick listeners in the order they were added.
TEST_F(UiTest, ClickHookRunsBeforeSelectionAndListeners) {
  Calls calls;
  auto b = MakeButton("check", 0, 0);
  b->SetMode(ui::ButtonMode::Check);
  root().AddChild(b);
  // The hook reads the state from before the click, so the first click logs "hook:check:off"
  // although "changed:on" follows it.
  ui::Button::clickHook().Add([&](ui::Button& which) {
    calls.push_back("hook:" + which.name() + (which.selected() ? ":on" : ":off"));
  });
  b->onChanged.Add([&](ui::Button& which) { calls.push_back(which.selected() ? "changed:on" : "changed:off"); });
  // Add returns a handle, kept here so that this one listener can be removed later while its
  // neighbour stays.
  int second = b->onClick.Add([&](ui::InputEvent&) { calls.push_back("second"); });
  b->onClick.Add([&](ui::InputEvent& ev) { calls.push_back(std::string("third:") + ev.target->name()); });

  EXPECT_TRUE(root().Click(*b));
  EXPECT_EQ(calls, (Calls{"hook:check:off", "changed:on", "second", "third:check"}));

  calls.clear();
  EXPECT_TRUE(b->onClick.Remove(second));
  // A handle works once: removing it again returns false and leaves the "third" listener in place.
  EXPECT_FALSE(b->onClick.Remove(second));
  EXPECT_TRUE(root().Click(*b));
  EXPECT_EQ(calls, (Calls{"hook:check:on", "changed:off", "third:check"}));

  // Radio buttons select themselves once; common buttons never change.
  calls.clear();
  // The two check-mode clicks went on and then off, so the radio part starts unselected. The first
  // radio click therefore reports a change and the second has nothing to change.
  b->SetMode(ui::ButtonMode::Radio);
  root().Click(*b);
  root().Click(*b);
  EXPECT_TRUE(b->selected());
  // Hook and click entries are in the log too, so only the change entries are counted.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "changed:on"), 1);
}

// The tie runs both ways: pressing a button moves the controller to its page, and moving the
// controller selects the matching button.
TEST_F(UiTest, ButtonsTiedToAControllerKeepExactlyTheSelectedPageSelected) {
  // The controller starts on index 1, page "b", while cBtn claims to be selected, so the two
  // sources disagree on purpose. The last three children carry broken ties: an unknown page, an
  // unknown controller, and a text where a button is needed.
  ui::Package::AddPackage(R"({"name": "Tabs", "components": [
      {"name": "Bar", "size": [600, 100],
       "controllers": [{"name": "tabCtr", "pages": ["a", "b", "c"], "selected": 1}],
       "children": [
         {"type": "button", "name": "aBtn", "size": [200, 100], "mode": "radio", "controller": "tabCtr", "page": "a"},
         {"type": "button", "name": "bBtn", "xy": [200, 0], "size": [200, 100], "mode": "radio", "controller": "tabCtr", "page": "b"},
         {"type": "button", "name": "cBtn", "xy": [400, 0], "size": [200, 100], "mode": "radio", "selected": true,
          "controller": "tabCtr", "page": "c"},
         {"type": "button", "name": "lost", "mode": "radio", "controller": "tabCtr", "page": "z"},
         {"type": "button", "name": "stray", "mode": "radio", "controller": "nope", "page": "a"},
         {"type": "text", "name": "label", "controller": "tabCtr", "page": "a"}
       ]}]})",
                          "", {});
  auto bar = uitest::Make("Bar", "Tabs");
  ASSERT_TRUE(bar);
  root().AddChild(bar);
  auto controller = bar->GetController("tabCtr");
  std::vector<std::shared_ptr<ui::Button>> tabs;
  for (const char* name : {"aBtn", "bBtn", "cBtn"}) tabs.push_back(bar->GetChild<ui::Button>(name));
  // Joins the names of all selected tabs. Two selected at once would give "aBtnbBtn" and none
  // would give "", so one string comparison proves that exactly one is selected.
  auto selected = [&] {
    std::string which;
    for (auto& tab : tabs)
      if (tab->selected()) which += tab->name();
    return which;
  };
  EXPECT_EQ(selected(), "bBtn") << "the controller's page, not the description's flag";

  Calls changes;
  // Only the tab that becomes selected shows up here. Pressing aBtn while bBtn is selected logs
  // "aBtn" alone, although bBtn loses its selection in the same step.
  for (auto& tab : tabs) tab->onChanged.Add([&](ui::Button& b) { changes.push_back(b.name()); });
  // Pressed one after another, through the hit test, and again.
  const std::pair<size_t, const char*> presses[] = {{0, "aBtn"}, {2, "cBtn"}, {2, "cBtn"}, {1, "bBtn"}, {0, "aBtn"}};
  for (auto& [index, want] : presses) {
    // The local point (100, 50) is the middle of a 200 x 100 tab; for bBtn, at x 200, it maps to
    // (300, 50).
    ASSERT_TRUE(root().Click(tabs[index]->LocalToRoot({100, 50}))) << want;
    EXPECT_EQ(selected(), want);
    // The tabs were collected in page order, so a tab's index is also its page index.
    EXPECT_EQ(controller->selectedIndex(), static_cast<int>(index));
  }
  EXPECT_EQ(changes, (Calls{"aBtn", "cBtn", "bBtn", "aBtn"})) << "a press on the selected tab changes nothing";

  // No press is involved here: cBtn has to follow the controller's own change of page.
  controller->SetSelectedPage("c");  // from code
  EXPECT_EQ(selected(), "cBtn");

  // Ties that name no page or controller, or no button, are logged and left out.
  EXPECT_EQ(bar->GetChild<ui::Button>("lost")->relatedController(), nullptr);
  EXPECT_EQ(bar->GetChild<ui::Button>("stray")->relatedController(), nullptr);
  // One log entry each for "lost", "stray" and "label".
  EXPECT_EQ(log.Count("cannot be tied"), 3u);

  // A disposed button lets go of the controller.
  size_t listeners = controller->onChanged.count();
  // The vector still holds the button, so disposal, not destruction, has to drop its one listener
  // on the controller.
  tabs[0]->Dispose();
  EXPECT_EQ(controller->onChanged.count(), listeners - 1);
  controller->SetSelectedPage("a");
  // Page "a" belonged to the disposed button. cBtn is deselected and nothing takes its place, so
  // the joined names are empty.
  EXPECT_EQ(selected(), "");
}

// Each case spoils one condition between the root and the button. Reachability, a click by object
// and a click by point must then agree.
TEST_F(UiTest, ClicksHonourTouchableAndVisibleUpTheChain) {
  struct Case {
    const char* what;
    std::function<void(ui::Component& outer, ui::Button& button)> setup;
    bool delivered;
  };
  const Case cases[] = {
      {"reachable", [](ui::Component&, ui::Button&) {}, true},
      {"button untouchable", [](ui::Component&, ui::Button& b) { b.SetTouchable(false); }, false},
      {"parent untouchable", [](ui::Component& o, ui::Button&) { o.SetTouchable(false); }, false},
      {"parent hidden", [](ui::Component& o, ui::Button&) { o.SetVisible(false); }, false},
      {"root untouchable", [](ui::Component&, ui::Button&) { ui::Root::inst().SetTouchable(false); }, false},
      {"detached", [](ui::Component& o, ui::Button&) { o.RemoveFromParent(); }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The click hook is shared by all buttons and captures this pass's counters by reference, and
    // one case makes the root itself untouchable, so neither may carry over into the next pass.
    testsupport::ResetAll();
    int hooks = 0, clicks = 0;
    ui::Button::clickHook().Add([&](ui::Button&) { ++hooks; });
    auto outer = std::make_shared<ui::Component>();
    outer->SetSize(500, 500);
    auto button = MakeButton("b", 10, 10);
    button->onClick.Add([&](ui::InputEvent&) { ++clicks; });
    outer->AddChild(button);
    root().AddChild(outer);
    // Runs after the tree is attached, because the "detached" case takes outer off the root again.
    c.setup(*outer, *button);
    EXPECT_EQ(root().CanReach(*button), c.delivered);
    EXPECT_EQ(root().Click(*button), c.delivered);
    // The button covers x 10 to 110 and y 10 to 60, so this point is inside it. Together with the
    // click by object, a delivered case counts 2 clicks.
    EXPECT_EQ(root().Click(engine::Vector2{20, 20}), c.delivered);
    EXPECT_EQ(clicks, c.delivered ? 2 : 0);
    // A refused click must not run the hook either.
    EXPECT_EQ(hooks, clicks);
  }
}

// below covers 0 to 300 on both axes and above covers 100 to 400. The panel over them covers the
// whole root but is transparent, except for its opaque 50 x 50 blocker in the corner.
TEST_F(UiTest, ClickAtAPointReachesTheTopmostClickable) {
  auto below = MakeButton("below", 0, 0, 300, 300);
  auto above = MakeButton("above", 100, 100, 300, 300);
  auto panel = std::make_shared<ui::Component>();  // transparent container over both
  panel->SetSize(1080, 2160);
  auto blocker = std::make_shared<ui::Component>();
  blocker->SetSize(50, 50);
  blocker->SetXY(0, 0);
  blocker->SetOpaque(true);
  panel->AddChild(blocker);
  auto caption = std::make_shared<ui::TextField>();  // a text over the button passes the click on
  caption->SetSize(100, 40);
  above->AddChild(caption);
  root().AddChild(below);
  root().AddChild(above);
  root().AddChild(panel);
  Calls calls;
  // Logs the listener's owner and the event's target, which differ when a child was hit. The
  // pointer b is captured by value because the loop variable does not outlive its pass.
  for (auto* b : {below.get(), above.get()})
    b->onClick.Add([&calls, b](ui::InputEvent& ev) { calls.push_back(b->name() + "<" + ev.target->name()); });
  caption->SetName("caption");

  // Both buttons contain this point. The one added later lies on top and wins, and y 150 is past
  // the caption, which ends at 140.
  EXPECT_TRUE(root().Click(engine::Vector2{150, 150}));
  // Just past the blocker and short of above, so the click falls through the panel to below.
  EXPECT_TRUE(root().Click(engine::Vector2{60, 60}));
  // Inside the caption at 100 to 200 by 100 to 140: the caption is the target, yet the listener on
  // above runs.
  EXPECT_TRUE(root().Click(engine::Vector2{120, 120}));
  EXPECT_FALSE(root().Click(engine::Vector2{20, 20})) << "an opaque container takes the touch";
  // Only the transparent panel is here, and nothing under it is clickable.
  EXPECT_FALSE(root().Click(engine::Vector2{900, 900}));
  EXPECT_EQ(calls, (Calls{"above<above", "below<below", "above<caption"}));
  // The hit test still names the blocker; Click returned false there because nothing on it handles
  // a click.
  EXPECT_EQ(root().HitTest({20, 20}), blocker);
}

TEST_F(UiTest, TouchBeginReportsRootAndScreenPositions) {
  // The scale becomes 540 / 1080 = 0.5, so root point (10, 20) is screen point (5, 10).
  root().SetScreenSize(540, 1080);  // half the design size
  auto b = MakeButton("b", 100, 200);
  root().AddChild(b);
  std::vector<ui::InputEvent> seen;
  // Events are stored as copies, because the reference is only passed in for the call. The copied
  // target pointer stays valid while b lives.
  root().onTouchBegin.Add([&](ui::InputEvent& ev) { seen.push_back(ev); });
  root().Touch({10, 20});
  root().Click(*b);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].position, (engine::Vector2{10, 20}));
  EXPECT_EQ(seen[0].screenPosition, (engine::Vector2{5, 10}));
  // Touching bare root space still raises the event, but with no target.
  EXPECT_EQ(seen[0].target, nullptr);
  // A click by object lands on its centre: 100 + 100 / 2 and 200 + 50 / 2. It begins with a touch,
  // so it is the second event seen.
  EXPECT_EQ(seen[1].position, (engine::Vector2{150, 225}));
  EXPECT_EQ(seen[1].target, b.get());
  EXPECT_EQ(root().ScreenToRoot({5, 10}), (engine::Vector2{10, 20}));
  // The last touch is kept in root units, not screen pixels.
  EXPECT_EQ(root().lastTouchPosition(), (engine::Vector2{150, 225}));
}

TEST_F(UiTest, ContentScalesToTheDesignSize) {
  struct Case {
    int w, h;
    ui::ScreenMatchMode mode;
    float scale, rootW, rootH;
  };
  // MatchWidthOrHeight takes the smaller ratio: for 1080 x 1920 that is min(1, 0.889), and the
  // root becomes 1080 / 0.889 = 1215 wide. MatchWidth at 1440 x 2160 uses 1.333, so the height is
  // 2160 / 1.333 = 1620.
  const Case cases[] = {
      {1080, 2160, ui::ScreenMatchMode::MatchWidthOrHeight, 1, 1080, 2160},
      {540, 1080, ui::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1080, 2160},
      {1080, 1920, ui::ScreenMatchMode::MatchWidthOrHeight, 1920.0f / 2160, 1215, 2160},
      {1440, 2160, ui::ScreenMatchMode::MatchWidthOrHeight, 1, 1440, 2160},
      {1440, 2160, ui::ScreenMatchMode::MatchWidth, 1440.0f / 1080, 1080, 1620},
      {1080, 1920, ui::ScreenMatchMode::MatchHeight, 1920.0f / 2160, 1215, 2160},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    testsupport::ResetAll();
    int resized = 0;
    root().onSizeChanged.Add([&](ui::Root&) { ++resized; });
    root().SetContentScaleFactor(1080, 2160, c.mode);
    root().SetScreenSize(c.w, c.h);
    EXPECT_NEAR(root().contentScaleFactor(), c.scale, 1e-5);
    EXPECT_NEAR(root().width(), c.rootW, 0.01);
    EXPECT_NEAR(root().height(), c.rootH, 0.01);
    // How many events the set-up raised depends on the case, so the count is taken as it stands
    // and only compared across the repeated call.
    int before = resized;
    root().SetScreenSize(c.w, c.h);
    EXPECT_EQ(resized, before) << "no event without a change";
  }
  testsupport::ResetAll();
  int resized = 0;
  root().onSizeChanged.Add([&](ui::Root&) { ++resized; });
  root().SetScreenSize(800, 1600);
  // A single change of screen size raises exactly one event.
  EXPECT_EQ(resized, 1);
}

// Puts a 200 x 100 target button on the root and prepares a 400 x 300 popup holding a button. The
// popup stays off the root until ShowPopup attaches it.
struct PopupFixture : UiTest {
  std::shared_ptr<ui::Button> target, inside;
  std::shared_ptr<ui::Component> popup;
  void SetUp() override {
    UiTest::SetUp();  // resets the toolkit: objects are made afterwards
    target = MakeButton("target", 300, 1000, 200, 100);
    inside = MakeButton("inside", 10, 10);
    popup = std::make_shared<ui::Component>();
    root().AddChild(target);
    popup->SetName("popup");
    popup->SetSize(400, 300);
    // An opaque container takes touches on its bare area, so a press beside the inner button still
    // lands on the popup.
    popup->SetOpaque(true);
    popup->AddChild(inside);
  }
};

TEST_F(PopupFixture, ShowsBesideTheTargetInsideTheRoot) {
  struct Case {
    const char* what;
    engine::Vector2 targetAt;
    ui::PopupDirection dir;
    engine::Vector2 expected;
  };
  // Down gives y 1000 + 100 and Up gives 1000 - 300. At y 1900 the popup would end at 2300, past
  // 2160, so Auto flips to 1900 - 300 = 1600. On the right x is held at 1080 - 400 = 680. Down at
  // the bottom does not flip: it is held at 2160 - 300 = 1860 and overlaps the target.
  const Case cases[] = {
      {"down", {300, 1000}, ui::PopupDirection::Down, {300, 1100}},
      {"up", {300, 1000}, ui::PopupDirection::Up, {300, 700}},
      {"auto below", {300, 1000}, ui::PopupDirection::Auto, {300, 1100}},
      {"auto flips up at the bottom", {300, 1900}, ui::PopupDirection::Auto, {300, 1600}},
      {"kept inside on the right", {900, 1000}, ui::PopupDirection::Down, {680, 1100}},
      {"kept inside at the bottom", {300, 2000}, ui::PopupDirection::Down, {300, 1860}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    target->SetXY(c.targetAt);
    // The popup is not hidden between cases, so showing one that is already open must move it.
    root().ShowPopup(popup, target.get(), c.dir);
    EXPECT_EQ(popup->xy(), c.expected);
    EXPECT_TRUE(root().IsPopupShowing(*popup));
    EXPECT_EQ(popup->parent(), &root());
  }
  root().HidePopup(popup.get());
  EXPECT_FALSE(root().IsPopupShowing(*popup));
  // One hide is enough after six shows, so repeated shows do not stack up.
  EXPECT_FALSE(root().HasAnyPopup());
}

TEST_F(PopupFixture, OutsideTouchClosesAndInsideTouchKeeps) {
  // Watching starts before the first show, so that the "popup+" of its activation is logged.
  Watch(*popup, "popup");
  root().ShowPopup(popup, target.get());
  EXPECT_EQ(events, (Calls{"popup+"}));
  int insideClicks = 0;
  inside->onClick.Add([&](ui::InputEvent&) { ++insideClicks; });
  EXPECT_TRUE(root().Click(*inside));
  EXPECT_EQ(insideClicks, 1);
  EXPECT_TRUE(root().IsPopupShowing(*popup));

  // The popup covers (300, 1100) to (700, 1400), and this point misses the target button as well.
  root().Touch({50, 50});  // empty space
  EXPECT_FALSE(root().IsPopupShowing(*popup));
  EXPECT_EQ(popup->parent(), nullptr);
  EXPECT_EQ(events, (Calls{"popup+", "popup-"})) << "hiding a popup deactivates it";

  // A click on another object closes the popup first, then reaches that object.
  root().ShowPopup(popup, target.get());
  int targetClicks = 0;
  // Adds 100 if a popup is still open when the click arrives, so a total of 1 proves both a single
  // delivery and that the popup closed first.
  target->onClick.Add([&](ui::InputEvent&) { targetClicks += root().HasAnyPopup() ? 100 : 1; });
  EXPECT_TRUE(root().Click(*target));
  EXPECT_EQ(targetClicks, 1);
}

// Popups stack: a touch closes those opened after the one it lands in, and a touch outside them
// all closes the whole stack.
TEST_F(PopupFixture, NestedPopupsCloseFromTheNewest) {
  auto second = std::make_shared<ui::Component>();
  second->SetName("second");
  second->SetSize(100, 100);
  second->SetOpaque(true);
  root().ShowPopup(popup, target.get());
  root().ShowPopup(second, inside.get());  // opened from a button inside the first
  ASSERT_TRUE(root().IsPopupShowing(*second));

  root().Click(*second);  // inside the newest keeps both
  EXPECT_TRUE(root().IsPopupShowing(*popup));
  EXPECT_TRUE(root().IsPopupShowing(*second));
  // Local (390, 290) is the popup's far corner, well away from the second popup beside the inner
  // button.
  root().Touch(popup->LocalToRoot({390, 290}));  // inside the first only
  EXPECT_TRUE(root().IsPopupShowing(*popup));
  EXPECT_FALSE(root().IsPopupShowing(*second));

  root().ShowPopup(second, inside.get());
  root().HidePopup(popup.get());  // hiding one leaves the others
  EXPECT_TRUE(root().IsPopupShowing(*second));
  // Outside everything, and also the last touch, which the popup without a target is placed at
  // further down.
  root().Touch({5, 5});
  EXPECT_FALSE(root().HasAnyPopup());

  root().ShowPopup(second, inside.get());
  // The popup state has to follow the object's removal, or a popup would count as open with
  // nothing on screen.
  second->RemoveFromParent();  // taken off without the popup service
  EXPECT_FALSE(root().HasAnyPopup());

  root().ShowPopup(popup, nullptr);  // no target: at the last touch
  EXPECT_EQ(popup->xy(), (engine::Vector2{5, 5}));
  root().HidePopup();
  EXPECT_FALSE(root().HasAnyPopup());
}

TEST_F(PopupFixture, APopupWithoutALayerOpensAboveEveryScreen) {
  // A full-screen layer above the target's, as a pushed screen lies over another.
  auto screen = std::make_shared<ui::Component>();
  screen->SetName("screen");
  screen->SetSize(1080, 2160);
  screen->SetOpaque(true);
  // Order 10 lifts the opaque, full-size screen above the target, so it would take the press below
  // if the popup opened beneath it.
  screen->SetSortingOrder(10);
  root().AddChild(screen);
  int insideClicks = 0;
  inside->onClick.Add([&](ui::InputEvent&) { ++insideClicks; });
  root().ShowPopup(popup, target.get());
  EXPECT_GT(popup->sortingOrder(), 10);
  // Half the size is the inner button's centre, here passed as a root point so that the hit test
  // decides who gets it.
  EXPECT_TRUE(root().Click(inside->LocalToRoot(inside->size() / 2)));
  EXPECT_EQ(insideClicks, 1) << "a press on the popup reaches it, not the screen beneath";

  // A popup with a layer of its own keeps it.
  root().HidePopup();
  // An order set by the caller wins, even though 5 puts the popup under the screen at 10.
  popup->SetSortingOrder(5);
  root().ShowPopup(popup, target.get());
  EXPECT_EQ(popup->sortingOrder(), 5);
}

// Searches for fragments rather than comparing the whole dump, so other objects in the window can
// change. Leading spaces are part of a fragment where depth matters: two per level, with the root
// at none.
TEST_F(UiTest, DumpShowsTheVisibleTree) {
  uitest::AddTestPackages();
  auto window = uitest::Make("Window");
  window->SetSortingOrder(90);
  window->GetController("viewCtr")->SetSelectedIndex(1);
  window->GetChild("cancelBtn")->SetVisible(false);
  // The variable is flushed before the dump, so that the text line already reads with the 3 filled
  // in.
  window->GetChild<ui::TextField>("count")->SetVar("n", "3").FlushVars();
  root().AddChild(window);
  std::string dump = ui::DumpTree();
  EXPECT_NE(dump.find("root \"UIRoot\""), std::string::npos) << dump;
  // A controller prints as name=index:page, so index 1 of viewCtr shows as "1:warn".
  EXPECT_NE(dump.find("  component \"Window\" order=90 viewCtr=1:warn"), std::string::npos) << dump;
  EXPECT_NE(dump.find("    button \"okBtn\" text=\"确定\""), std::string::npos) << dump;
  // The title sits one level deeper than okBtn because it is the button's own child, and it
  // repeats the button's text.
  EXPECT_NE(dump.find("      text \"title\" text=\"确定\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("    text \"count\" text=\"还剩3次\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("    combo \"box\" text=\"全部\" value=\"0\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("    list \"list\" items=2"), std::string::npos) << dump;
  EXPECT_NE(dump.find("    component \"sub\" c1=1:b"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("cancelBtn"), std::string::npos) << "hidden objects are left out";
  EXPECT_NE(dump.find("image \"bg\" text=\"ui://Test/bg\" untouchable"), std::string::npos) << dump;
}

}  // namespace
