/*
 * Drives the shared windows and labels: confirm dialog, notice window, pop-up tips, loading
 * overlay and update window. A test opens one through its static ShowView, taps buttons or steps
 * frames so that transitions can run, then reads the widgets and what UIManager reports. Windows
 * and tip labels are reused objects, so many checks concern what one use leaves to the next:
 * texts, callbacks, and a hide or show still in progress. UIManager::Init therefore runs in the
 * set-up, ahead of any window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/App.h"
#include "platform/engine/application.h"
#include "platform/ui/ui.h"
#include "tests/view/view_test_util.h"
#include "view/CommonText.h"
#include "view/ConfirmView.h"
#include "view/LoadingView.h"
#include "view/TipView.h"
#include "view/TipWindow.h"
#include "view/UpdateAppView.h"

namespace {

using Events = std::vector<std::string>;

class CommonWindows : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    UIManager::Init();
  }
  static bool Showing(const std::string& name) { return UIManager::IsShowing(name); }
  static const std::string kConfirm;
};
// UIManager knows the dialog by this exact name, both for IsShowing and for GetViewClass.
const std::string CommonWindows::kConfirm = "组件-确认窗口";

}  // namespace

// Both calls to ShowView return the same object, so texts set for one use would appear in the next
// if ShowView did not reset them. Setters must therefore follow ShowView, not precede it.
TEST_F(CommonWindows, TheConfirmDialogStartsFromItsDefaultsAndIsOneObject) {
  ConfirmView* dialog = ConfirmView::ShowView();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title->text(), "标题");
  EXPECT_EQ(dialog->desc->text(), "确认内容");
  EXPECT_EQ(dialog->confirmBtn->title(), "确定");
  EXPECT_EQ(dialog->cancelBtn->title(), "取消");
  EXPECT_EQ(dialog->view->sortingOrder(), 90);

  dialog->SetTitle("购买")->SetDesc("花费100钻石?")->SetConfirmTitle("买")->SetCancelTitle("不买");
  EXPECT_EQ(dialog->confirmBtn->title(), "买");
  EXPECT_EQ(ConfirmView::ShowView(), dialog);
  EXPECT_EQ(dialog->title->text(), "标题") << "showing again restores the defaults";
  EXPECT_EQ(dialog->cancelBtn->title(), "取消");
}

TEST_F(CommonWindows, ConfirmRunsItsActionAndClosesUnlessToldNotToWhileCancelAlwaysCloses) {
  Events ran;
  ConfirmView::ShowView()
      ->SetConfirmAction([&] { ran.push_back("confirm"); })
      ->SetCancelAction([&] { ran.push_back("cancel"); })
      ->SetIsClose(false);
  ConfirmView* dialog = UIManager::GetViewClass<ConfirmView>(kConfirm);
  EXPECT_TRUE(Tap(dialog->confirmBtn));
  EXPECT_TRUE(Showing(kConfirm));
  EXPECT_TRUE(Tap(dialog->cancelBtn));
  EXPECT_FALSE(Showing(kConfirm));
  EXPECT_EQ(ran, (Events{"confirm", "cancel"}));

  // This use does not call SetIsClose, and confirm closes the dialog again: the false of the
  // earlier use is not carried over.
  ConfirmView::ShowView()->SetConfirmAction([&] { ran.push_back("second"); });
  EXPECT_TRUE(Tap(dialog->confirmBtn));
  EXPECT_FALSE(Showing(kConfirm));
  // No action is set for this use, so a callback left from the last one would show up as a fourth
  // entry.
  ConfirmView::ShowView();
  EXPECT_TRUE(Tap(dialog->confirmBtn));
  EXPECT_EQ(ran, (Events{"confirm", "cancel", "second"})) << "callbacks are dropped after each close";
}

// A close has three steps: the dialog is hidden, the close action runs, the default texts return.
// The action notes visibility and title at the moment it runs, so "confirm hidden title=confirm"
// can only come from between the outer two.
TEST_F(CommonWindows, TheCloseActionRunsAfterEveryCloseOnceHiddenAndBeforeTheDefaultsReturn) {
  Events seen;
  ConfirmView* dialog = nullptr;
  auto open = [&](const std::string& tag) {
    dialog = ConfirmView::ShowView();
    // The tag is captured by copy because the parameter is gone when the action runs; the list and
    // the dialog pointer live in the test itself.
    dialog->SetTitle(tag)->SetCloseAction([&, tag] {
      seen.push_back(tag + (Showing(kConfirm) ? " shown" : " hidden") + " title=" + dialog->title->text());
    });
  };
  open("confirm");
  Tap(dialog->confirmBtn);
  open("cancel");
  Tap(dialog->cancelBtn);
  open("button");
  // The close button takes taps only once the opening transition is over.
  Frames(30);  // past "showEnd"
  auto* close = Find(dialog->view, "_closeGButton");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(Tap(close));
  // Confirm and cancel hide the dialog at once, but the close button plays a hide transition
  // first, so its close action needs these frames.
  Frames(30);
  EXPECT_EQ(seen, (Events{"confirm hidden title=confirm", "cancel hidden title=cancel", "button hidden title=button"}));
  EXPECT_EQ(dialog->title->text(), "标题");
  ConfirmView::CloseView();
  EXPECT_EQ(seen.size(), 3u) << "the close action of a finished use never fires again";
}

// CloseView cuts the hide short after two frames and a new use begins at once. The 30 frames that
// follow give anything left of the old hide time to act, and it must neither close the dialog nor
// reset its title.
TEST_F(CommonWindows, ADialogOpenedWhileTheLastOneWasHidingKeepsItsQuestionAndActions) {
  ConfirmView* dialog = ConfirmView::ShowView();
  Frames(30);
  EXPECT_TRUE(Tap(Find(dialog->view, "_closeGButton")));
  Frames(2);
  ConfirmView::CloseView();
  bool retried = false;
  ConfirmView::ShowView()->SetTitle("出错了")->SetConfirmAction([&] { retried = true; });
  Frames(30);
  ASSERT_TRUE(Showing(kConfirm));
  EXPECT_EQ(dialog->title->text(), "出错了");
  EXPECT_TRUE(Tap(dialog->confirmBtn));
  EXPECT_TRUE(retried);
}

// Unlike the test above, nothing ends the hide before the dialog is shown again, so ShowView
// itself has to stop the fade and undo what it has done to the window and the close button.
TEST_F(CommonWindows, ADialogShownAgainDuringItsHideStaysOpenWithItsQuestionAndActions) {
  ConfirmView* dialog = ConfirmView::ShowView();
  Frames(30);
  auto* close = Find(dialog->view, "_closeGButton");
  auto* window = Find(dialog->view, "_viewGButton");
  ASSERT_NE(close, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Tap(close));
  Frames(3);  // hiding
  ASSERT_LT(window->alpha(), 1.0f);

  // A new question arrives (a request's answer) before the hide ends; nothing closes it.
  bool retried = false;
  EXPECT_EQ(ConfirmView::ShowView()->SetTitle("出错了")->SetConfirmAction([&] { retried = true; }), dialog);
  // Long enough for the old hide to have ended and the new opening to finish, so the checks see
  // the settled state.
  Frames(60);
  ASSERT_TRUE(Showing(kConfirm)) << "the earlier use's hide does not close the new question";
  EXPECT_EQ(dialog->title->text(), "出错了");
  EXPECT_FLOAT_EQ(window->alpha(), 1.0f) << "the window is drawn again, not left faded out";
  EXPECT_TRUE(close->touchable()) << "the close button works again once the window has opened";
  EXPECT_TRUE(Tap(dialog->confirmBtn));
  EXPECT_TRUE(retried);
  EXPECT_FALSE(Showing(kConfirm));

  // The close button of the new use closes it as usual.
  ConfirmView::ShowView();
  Frames(30);
  EXPECT_TRUE(Tap(close));
  Frames(3);
  // A second interrupted hide, this time followed by a normal close: the interruption must not
  // stop the next tap from closing the dialog.
  ConfirmView::ShowView();
  Frames(30);
  EXPECT_TRUE(Tap(close));
  Frames(30);
  EXPECT_FALSE(Showing(kConfirm));
}

TEST_F(CommonWindows, TheNoticeWindowShowsOutsideTextLiterallyAndClosesAfterItsAction) {
  TipWindow* window = TipWindow::ShowView();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->desc->text(), "提示内容");
  EXPECT_EQ(window->completeBtn->title(), "确定");
  EXPECT_EQ(window->view->sortingOrder(), 91);

  bool done = false;
  window->SetDesc("登录已过期[color=#00FF00]x[/color]")->SetBtnTitle("重新登录")->SetCompleteAction([&] {
    done = true;
    EXPECT_TRUE(Showing("组件-提示窗口")) << "the action runs before the close";
  });
  // The field may be rich or plain, and each has its own way to read what the player sees. That is
  // compared rather than text(), which may hold the markup in escaped form.
  auto* rich = dynamic_cast<ui::RichText*>(window->desc);
  EXPECT_EQ(rich ? rich->plainText() : window->desc->displayText(), "登录已过期[color=#00FF00]x[/color]")
      << "the player sees the server's text as sent";
  EXPECT_TRUE(Tap(window->completeBtn));
  EXPECT_TRUE(done);
  EXPECT_FALSE(Showing("组件-提示窗口"));
  // The defaults are back as soon as the window has closed, without another ShowView.
  EXPECT_EQ(window->desc->text(), "提示内容");
  EXPECT_EQ(window->completeBtn->title(), "确定");
}

// A rich field would take the tags for a colour, so the text must be made literal on its way in; a
// plain field receives it unchanged. A null field is accepted and ignored.
TEST_F(CommonWindows, OutsideTextNeverReadsAsMarkup) {
  const std::string server = "[color=#FF0000]免费[/color]";
  ui::RichText rich;
  SetOutsideText(&rich, server);
  EXPECT_EQ(rich.plainText(), server) << "shown as typed, nothing coloured";
  ui::TextField plain;
  SetOutsideText(&plain, server);
  EXPECT_EQ(plain.text(), server);
  SetOutsideText(nullptr, server);
}

TEST_F(CommonWindows, EachTipTakesItsOwnLabelAndGivesItBackWhenItsShowEnds) {
  const std::string pool = "标签-弹出提示";
  TipView::ShowView("");
  // Used and free labels together are all that the pool has made, so a sum of 0 shows that no
  // label was even created.
  EXPECT_EQ(UIManager::UsingCount(pool) + UIManager::FreeCount(pool), 0u) << "an empty message takes no label";

  TipView::ShowView("[color=#FF0000]金币不足[/color]");
  Frames(1);
  TipView::ShowView("second");
  ASSERT_EQ(TipView::tips.size(), 2u);
  TipView* first = TipView::tips[0];
  EXPECT_NE(first, TipView::tips[1]);
  EXPECT_EQ(first->title->text(), "[color=#FF0000]金币不足[/color]");
  EXPECT_EQ(first->view->sortingOrder(), SortingOrder::Label_Tip);
  EXPECT_EQ(first->view->width(), root().width());
  // Centred on a whole pixel: with a root height of 1001 and a label height of 100, half the rest
  // is 450.5, which is cut to 450.
  EXPECT_EQ(first->view->y(), std::trunc((root().height() - first->view->height()) / 2));
  EXPECT_EQ(first->view->parent(), &root());

  // Long enough for both show transitions to end, and it is their end that moves a label from the
  // used to the free side of the pool.
  Frames(150);
  EXPECT_TRUE(TipView::tips.empty());
  EXPECT_EQ(UIManager::FreeCount(pool), 2u);
  EXPECT_EQ(UIManager::UsingCount(pool), 0u);

  TipView::ShowView("third");
  ASSERT_EQ(TipView::tips.size(), 1u);
  EXPECT_EQ(TipView::tips[0], first) << "the label freed first is reused first";
  EXPECT_EQ(first->title->text(), "third");
  EXPECT_TRUE(first->show->playing());
}

TEST_F(CommonWindows, TipsRestackNewestLowestAndClearEndsThemAll) {
  const std::string pool = "标签-弹出提示";
  for (const char* text : {"a", "b", "c"}) TipView::ShowView(text);
  ASSERT_EQ(TipView::tips.size(), 3u);
  const float H = root().height(), W = root().width();
  const float h = TipView::tips[0]->view->height();
  TipView::ChangePositions();
  for (int i = 0; i < 3; ++i) {
    // The stack ends at two thirds of the root height. Tip 0, the oldest, starts three label
    // heights above that line, tip 1 two and tip 2 one, so the newest is lowest.
    EXPECT_FLOAT_EQ(TipView::tips[i]->view->y(), H * 2 / 3 - h * static_cast<float>(3 - i)) << i;
    EXPECT_FLOAT_EQ(TipView::tips[i]->view->x(), 0) << "a full-width label, centred";
  }

  TipView* tip = TipView::tips[1];
  tip->SetMessage("改");
  EXPECT_EQ(tip->title->text(), "改");
  // At full width all three alignments would give x = 0, so the label is narrowed to tell them
  // apart.
  tip->view->SetSize(400, h);
  const std::pair<ui::Align, float> placements[] = {
      {ui::Align::Left, 0}, {ui::Align::Center, std::trunc((W - 400) / 2)}, {ui::Align::Right, W - 400}};
  for (auto [alignment, x] : placements) {
    TipView::alignment = alignment;
    // The alignment is shared by all tips and read when a label is placed. Offset 0 puts the top
    // of the label on the two-thirds line itself.
    tip->ChangePosition(0);
    EXPECT_FLOAT_EQ(tip->view->x(), x);
    EXPECT_FLOAT_EQ(tip->view->y(), H * 2 / 3);
  }

  TipView::Clear();
  EXPECT_TRUE(TipView::tips.empty());
  EXPECT_EQ(UIManager::FreeCount(pool), 3u);
  EXPECT_EQ(UIManager::UsingCount(pool), 0u);
  Frames(150);  // the stopped transitions give nothing back a second time
  EXPECT_EQ(UIManager::FreeCount(pool), 3u);
  // Clear stopped the transitions midway, and a label taken from the pool afterwards must still
  // play its show.
  TipView::ShowView("again");
  EXPECT_EQ(UIManager::UsingCount(pool), 1u);
  EXPECT_TRUE(TipView::tips[0]->show->playing());
}

TEST_F(CommonWindows, TheGlobalTipCallbackShowsATip) {
  // Without a callback the message is dropped, not kept for later: once the callback is set, only
  // the second message becomes a tip.
  UIManager::PopTip("before the callback is set");
  EXPECT_TRUE(TipView::tips.empty());
  UIManager::OnPopTip([](const std::string& text) { TipView::ShowView(text); });
  UIManager::PopTip("网络异常");
  ASSERT_EQ(TipView::tips.size(), 1u);
  EXPECT_EQ(TipView::tips[0]->title->text(), "网络异常");
}

TEST_F(CommonWindows, TheLoadingOverlayStaysInvisibleForAWaitShorterThanItsDelay) {
  LoadingView::ShowView(0.5f);
  auto* overlay = UIManager::GetViewClass<LoadingView>("组件-加载界面");
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(Showing("组件-加载界面")) << "it covers the screen at once";
  EXPECT_EQ(overlay->view->sortingOrder(), 95);
  // At 60 frames a second these twelve frames are 0.2 s, well within the 0.5 s delay. The overlay
  // counts as showing all along, but at alpha 0.
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    EXPECT_EQ(overlay->view->alpha(), 0) << "frame " << i;
  }
  LoadingView::HideView();
  EXPECT_FALSE(Showing("组件-加载界面"));
  // Runs past the original delay: the hide must also cancel the pending appearance, or the alpha
  // of the hidden overlay would still rise.
  Frames(60);
  EXPECT_EQ(overlay->view->alpha(), 0);
  EXPECT_TRUE(AssetsLoaded("Common"));

  LoadingView::ShowView(0.1f);
  Frames(30);
  EXPECT_FLOAT_EQ(overlay->view->alpha(), 1) << "a longer wait shows it";
  // Only the stored delay changes. An overlay already visible is not sent back to alpha 0 to wait
  // out the new 5 s.
  LoadingView::ShowView(5);
  EXPECT_FLOAT_EQ(overlay->view->alpha(), 1) << "showing it again while visible changes nothing";
  EXPECT_EQ(overlay->delay, 5);
}

TEST_F(CommonWindows, TheUpdateWindowOpensOnlyForANewerServerVersion) {
  ASSERT_EQ(App::bundleVersion(), "1.0.11");
  struct Case {
    const char* version;
    const char* url;
    bool opens;
    int page;
    const char* log;
  };
  // Version parts are compared as numbers: 1.0.9 is older than 1.0.11 although 9 sorts after 1 as
  // text. Shorter versions work too: 1.1 and 2 are newer, 1.0 is older. Page 1 needs an http or
  // https address, in either letter case; any other address still opens the window, but on page 0
  // without the update button.
  const Case cases[] = {
      {"1.0.12", "https://dl.example.com/t.apk", true, 1, nullptr},
      {"1.0.12", "", true, 0, nullptr},
      {"1.1", "HTTP://dl.example.com/t.apk", true, 1, nullptr},
      {"2", "", true, 0, nullptr},
      {"1.0.12", "javascript:alert(1)", true, 0, "not http or https"},
      {"1.0.9", "", false, 0, nullptr},
      {"1.0", "", false, 0, nullptr},
      {"1.0.11", "", false, 0, nullptr},
      {"0.9.99", "", false, 0, nullptr},
      {"1.x.12", "", false, 0, "is not numeric"},
      {"", "", false, 0, "is not numeric"},
      {"1..12", "", false, 0, "is not numeric"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.url);
    log.Clear();
    // The window of the previous case is closed first, or a case that must not open one would find
    // it still showing.
    UIManager::CloseView("组件-更新界面");
    UpdateAppView::ShowView(c.version, c.url);
    ASSERT_EQ(Showing("组件-更新界面"), c.opens);
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log));
    }
    if (!c.opens) continue;
    auto* window = UIManager::GetViewClass<UpdateAppView>("组件-更新界面");
    EXPECT_EQ(window->view->sortingOrder(), 101);
    EXPECT_EQ(window->viewCtr->selectedIndex(), c.page);
    EXPECT_EQ(window->updateBtn->visible(), c.page == 1);
    EXPECT_EQ(window->desc->text(), std::string(c.page == 1 ? "现在可以下载新版本了。(" : "请前往平台更新最新版本。(") +
                                        c.version + ")");
  }
  // The second argument is the version being asked about: 1.0.5 is not newer than 1.1.0, although
  // its last part is larger.
  EXPECT_FALSE(UpdateAppView::IsNewer({1, 1, 0}, {1, 0, 5})) << "the second part decides";
}

TEST_F(CommonWindows, TheUpdateButtonOpensTheAddressAndTheOtherButtonsClose) {
  UpdateAppView::ShowView("1.0.12", "https://dl.example.com/t.apk");
  auto* window = UIManager::GetViewClass<UpdateAppView>("组件-更新界面");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Tap(window->updateBtn));
  EXPECT_EQ(engine::Application::openedUrls(), (std::vector<std::string>{"https://dl.example.com/t.apk"}));
  // Opening the address leaves the window usable, so the ok button still takes a tap. The second
  // use has no address and is closed from page 0.
  EXPECT_TRUE(Tap(window->okBtn));
  EXPECT_FALSE(Showing("组件-更新界面"));
  UpdateAppView::ShowView("1.0.13", "");
  EXPECT_TRUE(Tap(window->closeBtn));
  EXPECT_FALSE(Showing("组件-更新界面"));
}
