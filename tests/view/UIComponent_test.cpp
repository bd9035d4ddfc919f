/*
 * Runs windows from a small JSON package through opening, closing and reopening, and checks the
 * state and hooks each step leaves. Every test opens its window by component name through
 * UIManager, then steps time with Frames, because the show and hide transitions advance frame by
 * frame. It closes the window by a tap, by OnClose or by UIManager::CloseView, which differ in
 * whether the hide animation is awaited. Hooks land in a shared journal, which has to be cleared
 * before the step whose events are compared.
 */
#include "view/UIComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ReflectFields.h"
#include "platform/ui/ui.h"
#include "tests/view/view_test_util.h"

namespace {

using Events = std::vector<std::string>;

// The times here fix the frame counts in the tests: showEnd sits at 0.3, which 10 frames do not
// reach and 20 do, and hide lasts 0.2, which 15 frames cover. Window is the complete pattern;
// CloseOutside, NoClose, NoContent and Plain each move or drop a part of it.
inline constexpr const char* kWindowPackage = R"({
  "name": "Win",
  "components": [
    {"name": "WindowButton", "type": "button", "size": [600, 600],
     "children": [{"type": "loader", "name": "icon", "size": [600, 600]}],
     "transitions": [
       {"name": "show", "autoPlay": true, "labels": {"showEnd": 0.3},
        "items": [{"type": "alpha", "duration": 0.3, "start": 0, "end": 1}]},
       {"name": "hide", "items": [{"type": "alpha", "duration": 0.2, "start": 1, "end": 0}]}]},
    {"name": "Content", "size": [600, 600],
     "children": [{"type": "text", "name": "title", "text": "内容"},
                  {"type": "button", "name": "_closeGButton", "xy": [520, 0], "size": [80, 80]}]},
    {"name": "Bare", "size": [600, 600]},
    {"name": "Window", "size": [1080, 2160],
     "children": [{"type": "button", "name": "_viewGButton", "src": "WindowButton", "xy": [240, 780],
                   "icon": "ui://Win/Content"}]},
    {"name": "CloseOutside", "size": [1080, 2160],
     "children": [{"type": "button", "name": "_viewGButton", "src": "WindowButton", "icon": "ui://Win/Bare"},
                  {"type": "button", "name": "_closeGButton", "xy": [900, 0], "size": [80, 80]}]},
    {"name": "NoClose", "size": [1080, 2160],
     "children": [{"type": "button", "name": "_viewGButton", "src": "WindowButton", "icon": "ui://Win/Bare"}]},
    {"name": "NoContent", "size": [1080, 2160],
     "children": [{"type": "button", "name": "_viewGButton", "src": "WindowButton"}]},
    {"name": "Plain", "size": [1080, 2160]}
  ]
})";

class WindowProbe : public viewtest::Probe {
 public:
  TORVESSA_REFLECT(WindowProbe, UIComponent)
  using UIComponent::_closeGButton;
  using UIComponent::_viewGButton;
  using UIComponent::baseView;
  using UIComponent::HIDE;
  // No test assigns this: binding fills it by the name listed in TORVESSA_FIELDS, from the text
  // child of Content.
  ui::TextField* title = nullptr;
};

class Windows : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    InstallPackage("Win", kWindowPackage);
  }
  WindowProbe* Open(const std::string& name) { return UIManager::ShowView<WindowProbe>("Win", name); }
};

}  // namespace

TORVESSA_FIELDS(WindowProbe, title)

TEST_F(Windows, TheCloseButtonWorksOnlyAfterShowEndAndClosesWhenHideCompletes) {
  WindowProbe* w = Open("Window");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->_closeGButton, nullptr) << "the close button inside the window content";
  EXPECT_NE(w->baseView, nullptr);
  EXPECT_EQ(w->title->text(), "内容") << "the content's children are bound";
  EXPECT_TRUE(w->view->batching());

  EXPECT_FALSE(Tap(w->_closeGButton)) << "dead during the opening animation";
  Frames(10);
  EXPECT_FALSE(Tap(w->_closeGButton));
  Frames(10);
  EXPECT_TRUE(w->_closeGButton->touchable());

  journal().clear();
  EXPECT_TRUE(Tap(w->_closeGButton));
  EXPECT_TRUE(w->HIDE->playing());
  EXPECT_TRUE(UIManager::IsShowing("Window")) << "closes only when hide completes";
  EXPECT_FALSE(Tap(w->_closeGButton)) << "no second click during hide";
  Frames(15);
  EXPECT_FALSE(UIManager::IsShowing("Window"));
  // The dispose hook runs on a close but the view object survives it, which is why the next Open
  // returns the same pointer.
  EXPECT_EQ(journal(), (Events{"Window:close", "Window:dispose", "Window:deactivate"}));

  journal().clear();
  EXPECT_EQ(Open("Window"), w);
  EXPECT_EQ(journal(), (Events{"Window:Reset", "Window:activate"})) << "reopening does not create again";
  EXPECT_FALSE(Tap(w->_closeGButton)) << "dead again until showEnd";
  Frames(20);
  EXPECT_TRUE(Tap(w->_closeGButton));
  Frames(15);

  // Closed by other means while the button was live: dead again on the next showing.
  Open("Window");
  Frames(20);
  // This path skips the hide animation, so the button is still touchable when the view goes; the
  // next showing has to switch it off itself.
  UIManager::CloseView("Window");
  Open("Window");
  EXPECT_FALSE(Tap(w->_closeGButton));
}

TEST_F(Windows, AWindowWhoseHideIsAlreadyPlayingClosesAtOnce) {
  WindowProbe* w = Open("Window");
  Frames(20);
  // Started by hand so that OnClose finds hide running. It then closes within the call, with no
  // frames stepped.
  w->HIDE->Play();
  w->OnClose();
  EXPECT_FALSE(UIManager::IsShowing("Window"));
}

TEST_F(Windows, AHideCutShortByAnotherCloseDoesNotCloseTheNextShowing) {
  WindowProbe* w = Open("Window");
  Frames(20);
  EXPECT_TRUE(Tap(w->_closeGButton));
  ASSERT_TRUE(w->HIDE->playing());
  UIManager::CloseView("Window");  // closed some other way while it hides
  EXPECT_FALSE(w->HIDE->playing());
  journal().clear();
  Open("Window");
  // Longer than show and hide together (0.5), so a completion left over from the stopped hide
  // would have fired by now.
  Frames(30);
  EXPECT_TRUE(UIManager::IsShowing("Window")) << "the earlier use's close is dropped with its hide";
  EXPECT_EQ(journal(), (Events{"Window:Reset", "Window:activate"}));
  EXPECT_TRUE(Tap(w->_closeGButton)) << "this showing closes as usual";
  Frames(15);
  EXPECT_FALSE(UIManager::IsShowing("Window"));
}

TEST_F(Windows, ACloseButtonOutsideTheContentIsBoundToo) {
  WindowProbe* w = Open("CloseOutside");
  ASSERT_NE(w->_closeGButton, nullptr);
  // The parent tells the two places apart: here the button is a direct child of the view, not of
  // the content in the loader.
  EXPECT_EQ(w->_closeGButton->parent(), w->view);
  Frames(20);
  EXPECT_TRUE(Tap(w->_closeGButton));
  Frames(15);
  EXPECT_FALSE(UIManager::IsShowing("CloseOutside"));
}

TEST_F(Windows, WindowsWithoutACloseButtonContentOrWindowButtonShowAndCloseAtOnce) {
  // In turn these lack the close button, the content in the icon loader, and the window button.
  // OnClose must not wait for an animation in any of them, so the check follows with no frames
  // between.
  for (const char* name : {"NoClose", "NoContent", "Plain"}) {
    SCOPED_TRACE(name);
    WindowProbe* w = Open(name);
    ASSERT_NE(w, nullptr);
    Frames(20);
    EXPECT_TRUE(UIManager::IsShowing(name));
    w->OnClose();
    EXPECT_FALSE(UIManager::IsShowing(name));
  }
}
