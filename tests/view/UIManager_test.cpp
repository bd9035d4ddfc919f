/*
 * Checks the view manager from naming and sorting through showing, stacking, closing, package
 * unloading and teardown. Views are kept one per component name, and a tagged stack can hold them
 * while they are hidden; a package stays loaded while a shown or stacked view needs it. The tests
 * show, push, pop or close probe views and then read the manager's state, the loaded assets and
 * the journal of hooks. Tests of the root hooks, the version label or the resident Common package
 * call Init first, and those that use Main install it beforehand.
 */
#include "view/UIManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/AudioManager.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"
#include "tests/view/view_test_util.h"
#include "view/ConfirmView.h"
#include "view/LoadingView.h"
#include "view/TipView.h"

namespace {

using Events = std::vector<std::string>;
using viewtest::Probe;

class Views : public viewtest::ViewTest {};

// Closing it also closes the view named in `alsoClose`.
class ClosesAnother : public Probe {
 public:
  // Static because ShowView creates the view itself; the test sets the name beforehand, without an
  // instance.
  static inline std::string alsoClose;
  void Close() override {
    // Its own close comes first, so the journal shows this view's close ahead of the other one's.
    Probe::Close();
    UIManager::CloseView(alsoClose);
  }
};

// A sibling for the class checks: a view kept as a Probe is not an OtherProbe, although both share
// every method.
class OtherProbe : public Probe {};

}  // namespace

TEST_F(Views, SortingOrdersComeFromThePackageThenTheComponentName) {
  struct Case {
    const char* component;
    const char* package;
    int order;
  };
  // The Login package decides for all its components: Menu is 13 there but 9 in Main. In the other
  // packages the component name decides, and names without a rule, such as Hero, get the default
  // 10. The component Login without its package is also 10.
  const Case cases[] = {
      {"Login", "Login", 13},          {"SignIn", "Login", 13},         {"Menu", "Login", 13},
      {"Menu", "Main", 9},             {"Main", "Main", 11},            {"Hero", "Main", 10},
      {"组件-确认窗口", "Common", 90}, {"组件-提示窗口", "Common", 91}, {"组件-加载界面-资源", "Common", 93},
      {"TCPLoading", "", 94},          {"组件-加载界面", "Common", 95}, {"组件-更新界面", "Common", 101},
      {"组件-设置", "Common", 10},     {"Login", "", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + " in " + c.package);
    EXPECT_EQ(SortingOrder::OrderOf(c.component, c.package), c.order);
  }
  // Pins the constants themselves, since the table above compares with plain numbers. The values
  // rise from menu to maximum, and the touch effect and version label sit at the top with 101.
  EXPECT_EQ((std::vector<int>{SortingOrder::Menu, SortingOrder::Default, SortingOrder::Main, SortingOrder::Popup,
                              SortingOrder::Login, SortingOrder::Animation, SortingOrder::Label_Tip,
                              SortingOrder::Max}),
            (std::vector<int>{9, 10, 11, 12, 13, 99, 100, 101}));
}

TEST_F(Views, ComponentAndPackageNamesAreTheSharedTexts) {
  // The count has to be raised with each name added to the list. The sets then catch a repeated
  // identifier or text, because a duplicate would leave a set smaller than 78.
  EXPECT_EQ(ComName::all.size(), 78u);
  std::set<std::string_view> ids, texts;
  for (auto [id, text] : ComName::all) {
    ids.insert(id);
    texts.insert(text);
  }
  EXPECT_EQ(ids.size(), 78u);
  EXPECT_EQ(texts.size(), 78u) << "every component name is distinct";
  // Samples of both styles: identifiers whose text differs from them, and identifiers that are
  // their own text.
  EXPECT_EQ(ComName::Label_Tip, "标签-弹出提示");
  EXPECT_EQ(ComName::ADConfirm, "按钮_提示按钮框（广告）");
  EXPECT_EQ(ComName::Loading, "组件-加载界面");
  EXPECT_EQ(ComName::HeroGemInset, "HeroGemInset");
  EXPECT_EQ(ComName::Backpack, "Backpack");
  EXPECT_EQ((std::vector<std::string>{PkgName::Common, PkgName::Login, PkgName::Role, PkgName::Game, PkgName::Main,
                                      PkgName::Hero}),
            (std::vector<std::string>{"Common", "Login", "Role", "Game", "Main", "Hero"}));
}

TEST_F(Views, InitSetsUpTheRootObjectCommonTheVersionLabelAndTheHooks) {
  int clicks = 0;
  // Stands in for sound loading. Each request for Click is counted, and the empty pointer means no
  // sound is supplied.
  AudioManager::OnLoad([&](const std::string& name, const std::string&) {
    if (name == "Click") ++clicks;
    return engine::ObjectPtr{};
  });
  std::vector<engine::Vector2> touches;
  UIManager::OnTouch([&](engine::Vector2 p) { touches.push_back(p); });
  // Created before Init so that finding UIManager first among the roots proves it was moved there,
  // not merely made first.
  engine::SceneObject::Create("Earlier");
  UIManager::Init();

  auto* home = engine::SceneObject::Find("UIManager");
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->persistent());
  EXPECT_EQ(engine::SceneObject::Roots().front(), home);
  EXPECT_EQ(ui::DefaultFont(), "文道潮黑体");
  EXPECT_TRUE(UIManager::IsResidentResource("Common"));
  EXPECT_TRUE(UIManager::IsUsingPackage("Common"));

  auto version = root().GetChild<ui::Component>("Version");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->sortingOrder(), 101);
  EXPECT_EQ(version->size(), root().size());
  EXPECT_EQ(version->GetChild("versionText")->text(), "ver:" + App::bundleVersion());
  EXPECT_EQ(App::bundleVersion(), "1.0.11");
  // The label is counted under its component name, like other components taken from a package.
  EXPECT_EQ(UIManager::UsingCount("Version"), 1u);

  root().Touch({10, 20});
  EXPECT_EQ(touches, (std::vector<engine::Vector2>{{10, 20}}));

  auto* confirm = ConfirmView::ShowView();
  ASSERT_NE(confirm, nullptr);
  Frames(30);
  // One tap yields two requests for the sound, because two independent handlers react to the same
  // button.
  EXPECT_TRUE(Tap(confirm->cancelBtn));
  EXPECT_EQ(clicks, 2) << "the global button hook and the dialog's own click sound";
}

TEST_F(Views, AViewIsMadeOnceAndItsHooksFollowShowHideAndShowAgain) {
  InstallMainAndLogin();
  Probe* hero = UIManager::ShowView<Probe>("Main", "Hero");
  ASSERT_NE(hero, nullptr);
  // The full sequence of a first show. The create hook waits for that show: a view made with false
  // as its last argument gets only SetView and Reset, as Rank does below.
  EXPECT_EQ(journal(), (Events{"Hero:SetView", "Hero:Reset", "Hero:create", "Hero:activate"}));
  EXPECT_TRUE(UIManager::IsShowing("Hero"));
  EXPECT_EQ(hero->view->parent(), &root());
  EXPECT_EQ(hero->view->size(), root().size());
  EXPECT_EQ(hero->view->sortingOrder(), SortingOrder::Default);

  journal().clear();
  EXPECT_EQ(UIManager::ShowView<Probe>("Main", "Hero"), hero) << "one view per component name";
  // Reset still runs, since each ShowView call in this test triggers it; what a visible view is
  // spared is activate.
  EXPECT_EQ(journal(), (Events{"Hero:Reset"})) << "showing a visible view runs no hook";

  journal().clear();
  UIManager::HideView("Hero");
  EXPECT_FALSE(UIManager::IsShowing("Hero"));
  // Hiding takes the view off the root but keeps the object, so the pointer stays good and showing
  // again needs no SetView or create.
  EXPECT_EQ(hero->view->parent(), nullptr);
  UIManager::ShowView<Probe>("Main", "Hero");
  EXPECT_EQ(journal(), (Events{"Hero:deactivate", "Hero:Reset", "Hero:activate"}));

  journal().clear();
  UIManager::ShowView<Probe>("Main", "Rank", false);
  EXPECT_EQ(journal(), (Events{"Rank:SetView", "Rank:Reset"})) << "made but not shown";
  EXPECT_FALSE(UIManager::IsShowing("Rank"));

  Probe* login = UIManager::ShowView<Probe>("Login");
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->view->name(), "Login") << "an empty component name is the package name";
  EXPECT_EQ(login->view->sortingOrder(), SortingOrder::Login);
}

TEST_F(Views, TheClassKeptForANameIsTheFirstOneAndOthersGetNothing) {
  InstallMainAndLogin();
  Probe* hero = UIManager::ShowView<Probe>("Main", "Hero");
  // The cached view is not replaced by the new class. The caller gets null and a log line, so a
  // result of ShowView needs a null check when another class may have claimed the name.
  EXPECT_EQ(UIManager::ShowView<OtherProbe>("Main", "Hero"), nullptr);
  EXPECT_TRUE(log.Contains("Hero is kept as a"));
  EXPECT_EQ(UIManager::ShowView<UIComponent>("Main", "Hero"), hero) << "a base of the kept class fits";
  EXPECT_EQ(UIManager::GetViewClass<Probe>("Hero"), hero);
  EXPECT_EQ(UIManager::GetViewClass<OtherProbe>("Hero"), nullptr);
  EXPECT_EQ(UIManager::GetViewClass<Probe>("Nobody"), nullptr);

  // Asking for the base class under this name must still build a LoadingView. A plain UIComponent
  // kept here would make the later LoadingView::ShowView fail the class check tested above.
  UIComponent* plain = UIManager::ShowView<UIComponent>("Common", "组件-加载界面", false);
  EXPECT_NE(dynamic_cast<LoadingView*>(plain), nullptr) << "the overlay is a LoadingView whoever shows it first";
  LoadingView::ShowView(0);
  EXPECT_TRUE(UIManager::IsShowing("组件-加载界面"));
}

TEST_F(Views, MissingPackagesAndComponentsGiveNothingAndAFailedPackageIsRegisteredOnItsNextUse) {
  // "Game" names no package that ships.
  EXPECT_EQ(UIManager::ShowView<Probe>("Game", "Hero"), nullptr);
  EXPECT_TRUE(log.Contains("Game包未创建，原因是可能已经通过其他方式创建了$Game包但是未被UIManager引用到"));
  // The failed call leaves no entry for the name. Without that, the successful show below could
  // not create the view.
  EXPECT_EQ(UIManager::GetView("Hero"), nullptr);

  // The package appears only now. The same request then succeeds, so an earlier failure must not
  // be remembered.
  InstallPackage("Game", R"({"name": "Game", "components": [{"name": "Hero", "size": [1080, 2160]}]})");
  Probe* hero = UIManager::ShowView<Probe>("Game", "Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(UIManager::IsShowing("Hero"));

  InstallMainAndLogin();

  EXPECT_EQ(UIManager::ShowView<Probe>("Main", "NoSuchScreen"), nullptr);
  EXPECT_EQ(UIManager::PushView<Probe>("Main", "NoSuchScreen"), nullptr);
  // A push that makes no view must not leave a null entry on the stack.
  EXPECT_EQ(UIManager::GetTopView("Main"), nullptr);
  EXPECT_EQ(UIManager::GetGComponent<ui::Component>(nullptr, "Main", "NoSuchCell"), nullptr);
}

TEST_F(Views, PackagesUnloadWhenNoShownOrStackedViewUsesThemAndReloadOnTheNextShow) {
  InstallMainAndLogin();
  UIManager::Init();
  Probe* main = UIManager::PushView<Probe>("Main", "Main");
  Probe* hero = UIManager::PushView<Probe>("Main", "Hero");
  ASSERT_TRUE(main && hero);
  // Closed is not the same as popped: Main keeps its place under Hero, and that place counts as a
  // use of the package.
  EXPECT_FALSE(UIManager::IsShowing("Main")) << "pushing closes the previous top";
  EXPECT_TRUE(AssetsLoaded("Main")) << "the hidden top stays on the stack and keeps the package";

  UIManager::PopView("Main", true);
  EXPECT_TRUE(UIManager::IsShowing("Main"));
  EXPECT_TRUE(AssetsLoaded("Main"));

  // A pooled cell in use does not keep the package.
  auto* cell = UIManager::GetGComponent<ui::Component>(&root(), "Main", "Cell");
  ASSERT_NE(cell, nullptr);
  // Removes the last stacked view. The cell taken above is still in use at this point, yet the
  // assets go.
  UIManager::PopAllView("Main");
  EXPECT_FALSE(UIManager::IsShowing("Main"));
  EXPECT_FALSE(AssetsLoaded("Main"));
  EXPECT_FALSE(UIManager::IsUsingPackage("Main"));

  UIManager::ShowView<Probe>("Main", "Hero");
  EXPECT_TRUE(AssetsLoaded("Main")) << "reloaded before the view is shown";
  UIManager::CloseView("Hero");
  EXPECT_FALSE(AssetsLoaded("Main"));

  ConfirmView::ShowView();
  ConfirmView::CloseView();
  LoadingView::ShowView(0);
  LoadingView::HideView();
  // Two views of Common have come and gone by now. Init marked the package as resident, so its use
  // dropping to nothing does not unload it.
  EXPECT_TRUE(AssetsLoaded("Common")) << "Common never unloads";
  EXPECT_TRUE(UIManager::IsUsingPackage("Common"));
}

TEST_F(Views, StacksKeepHiddenViewsBelowTheTopAndPopShowsThePreviousOneAgain) {
  InstallMainAndLogin();
  EXPECT_EQ(UIManager::PopView("Main", true), nullptr) << "no stack for the tag";
  Probe* main = UIManager::PushView<Probe>("Main", "Main");
  Probe* hero = UIManager::PushView<Probe>("Main", "Hero");
  EXPECT_EQ(UIManager::GetTopView("Main"), hero);
  // The stack is listed from the bottom up, with the top view last.
  EXPECT_EQ(*UIManager::GetStack("Main"), (std::vector<UIComponent*>{main, hero})) << "the package name is the tag";

  journal().clear();
  EXPECT_EQ(UIManager::PushView<Probe>("Main", "Hero"), hero);
  EXPECT_EQ(*UIManager::GetStack("Main"), (std::vector<UIComponent*>{main, hero})) << "the top is listed once";
  EXPECT_TRUE(UIManager::IsShowing("Hero"));
  // Pushing the view that is already on top neither closes nor activates it; it only gets Reset,
  // as with ShowView on a visible view.
  EXPECT_EQ(journal(), (Events{"Hero:Reset"}));

  Probe* rank = UIManager::PushView<Probe>("Main", "Rank", "Other");
  EXPECT_EQ(UIManager::GetTopView("Other"), rank);
  EXPECT_TRUE(UIManager::IsShowing("Hero")) << "stacks of other tags are left alone";

  journal().clear();
  EXPECT_EQ(UIManager::PopView("Main", true), hero);
  // The popped view finishes all its closing hooks before the one below is activated. Main gets no
  // Reset here, because it returns from the stack and not through ShowView.
  EXPECT_EQ(journal(), (Events{"Hero:close", "Hero:dispose", "Hero:deactivate", "Main:activate"}));
  // With false nothing is shown in its place. The popped view is returned even when it was the
  // last one.
  EXPECT_EQ(UIManager::PopView("Main", false), main);
  EXPECT_FALSE(UIManager::IsShowing("Main"));
  EXPECT_EQ(UIManager::PopView("Main", true), nullptr) << "an empty stack";
  EXPECT_EQ(UIManager::GetTopView("Main"), nullptr);
  EXPECT_EQ(UIManager::GetTopView("Never"), nullptr);
}

TEST_F(Views, CloseAllViewClosesNewestFirstEvenWhenOneCloseClosesAnother) {
  InstallMainAndLogin();
  UIManager::ShowView<Probe>("Main", "Main");
  UIManager::ShowView<Probe>("Main", "Hero");
  ClosesAnother::alsoClose = "Hero";
  // Rank closes Hero from inside its own Close, so the set of showing views changes while
  // CloseAllView is working through it.
  UIManager::ShowView<ClosesAnother>("Main", "Rank");
  UIManager::ShowView<Probe>("Main", "Menu");
  journal().clear();

  // The argument names the view to leave open. Shown in the order Main, Hero, Rank, Menu, the
  // views close as Menu, Rank, Hero, and Hero must appear once although Rank has already closed
  // it.
  UIManager::CloseAllView("Main");
  Events closes;
  // Each close also records dispose and deactivate; only the close events matter for the order.
  for (auto& e : journal())
    if (e.ends_with(":close")) closes.push_back(e);
  EXPECT_EQ(closes, (Events{"Menu:close", "Rank:close", "Hero:close"}));
  EXPECT_TRUE(UIManager::IsShowing("Main")) << "the skipped view";
  EXPECT_FALSE(UIManager::IsShowing("Hero"));

  UIManager::CloseAllView();
  EXPECT_FALSE(UIManager::IsShowing("Main"));
  // Names that were never shown are accepted and do nothing.
  UIManager::CloseView("Nobody");
  UIManager::HideView("Nobody");
  EXPECT_FALSE(UIManager::IsShowing("Nobody"));
}

TEST_F(Views, LoggingOutClosesAndThenPopsTheSameViewsSafely) {
  InstallMainAndLogin();
  UIManager::Init();
  UIManager::PushView<Probe>("Main", "Main");
  UIManager::PushView<Probe>("Main", "Hero");
  ConfirmView::ShowView();
  UIManager::CloseAllView("");
  // Runs over views that the line before has already closed, so popping must tolerate a closed
  // view. It also ends the stack's hold on the package, which can then unload.
  UIManager::PopAllView("Main");
  EXPECT_EQ(UIManager::GetTopView("Main"), nullptr);
  EXPECT_FALSE(UIManager::IsShowing("Hero"));
  EXPECT_FALSE(UIManager::IsShowing("组件-确认窗口"));
  EXPECT_FALSE(AssetsLoaded("Main"));

  Probe* main = UIManager::PushView<Probe>("Main", "Main");
  EXPECT_TRUE(UIManager::IsShowing("Main")) << "the next log-in starts cleanly";
  main->Close();
  // The repeated close must be harmless, as views can be closed by more than one route.
  main->Close();
  EXPECT_FALSE(UIManager::IsShowing("Main"));
}

TEST_F(Views, FullScreenIsAppliedAgainToShowingViewsAndStackTops) {
  InstallMainAndLogin();
  Probe* hero = UIManager::PushView<Probe>("Main", "Hero");
  root().SetScreenSize(1080, 2400);
  // A new screen size changes the root but not the views already showing; they keep their old size
  // until the reset below.
  EXPECT_NE(hero->view->size(), root().size());
  UIManager::ResetAllViewMakeFullScreen();
  EXPECT_EQ(hero->view->size(), root().size());
}

TEST_F(Views, DisposeTearsEverythingDownAndInitCanStartAgain) {
  InstallMainAndLogin();
  UIManager::Init();
  UIManager::PushView<Probe>("Main", "Main");
  auto* taken = UIManager::GetGComponent<ui::Component>(&root(), "Main", "Cell");
  ASSERT_NE(taken, nullptr);
  auto cell = taken->self();  // the pool owned it
  // Leaves a tip on screen so that Dispose has one to clear; the static list would otherwise keep
  // a tip whose label is gone.
  TipView::ShowView("showing while torn down");
  ASSERT_EQ(TipView::tips.size(), 1u);
  UIManager::Dispose();
  EXPECT_TRUE(TipView::tips.empty()) << "no tip outlives its label";
  EXPECT_EQ(root().numChildren(), 0u);
  EXPECT_TRUE(cell->disposed());
  EXPECT_EQ(UIManager::GetView("Main"), nullptr);
  EXPECT_EQ(UIManager::GetTopView("Main"), nullptr);
  EXPECT_TRUE(ui::Package::packages().empty());
  // The object is persistent, so it goes only because Dispose removes it explicitly.
  EXPECT_EQ(engine::SceneObject::Find("UIManager"), nullptr);

  UIManager::Init();
  // Clearing an already empty list after a restart has to work.
  TipView::Clear();
  EXPECT_TRUE(root().GetChild("Version"));
  EXPECT_NE(UIManager::ShowView<Probe>("Main", "Hero"), nullptr);

  // The touch and click hooks are there once, not once per Init.
  int clicks = 0;
  AudioManager::OnLoad([&](const std::string& name, const std::string&) {
    if (name == "Click") ++clicks;
    return engine::ObjectPtr{};
  });
  int touches = 0;
  UIManager::OnTouch([&](engine::Vector2) { ++touches; });
  root().Touch({10, 20});
  EXPECT_EQ(touches, 1);
  auto* confirm = ConfirmView::ShowView();
  ASSERT_NE(confirm, nullptr);
  Frames(30);
  EXPECT_TRUE(Tap(confirm->cancelBtn));
  // A global click hook added again by the second Init would make this 3.
  EXPECT_EQ(clicks, 2) << "the global button hook and the dialog's own click sound";
}
