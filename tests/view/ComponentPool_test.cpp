/*
 * Tests UIManager against a small UI package held in a string: pooling of components, controllers
 * attached to them, binding of children to fields by name, and placement arithmetic. The fixture
 * installs and loads the package before each test, so the tests can ask for its components by
 * name. Pool tests take a component, give it back and take it again, checking counts, identity and
 * the hook order that the Probe controllers write to a shared journal. Binding tests fill
 * reflected target classes from the "Binding" component and read failures from the log. The
 * placement test builds its own objects and needs nothing from the package.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ReflectFields.h"
#include "platform/ui/ui.h"
#include "tests/view/view_test_util.h"
#include "view/UIManager.h"

namespace {

using Events = std::vector<std::string>;
using viewtest::Probe;

// The names under "Binding" match fields of BindTarget and Mismatch, so renaming one here changes
// which case is tested. "title" occurs in both "Binding" and "Inner" with different texts, which
// lets a test tell which of the two was bound last.
inline constexpr const char* kPoolPackage = R"({
  "name": "Pool",
  "components": [
    {"name": "Popup", "size": [300, 200],
     "children": [{"type": "text", "name": "title"}, {"type": "button", "name": "okBtn", "size": [100, 50]}]},
    {"name": "Host", "size": [1080, 2160],
     "children": [{"type": "component", "name": "slot", "src": "Popup", "xy": [0, 100]}]},
    {"name": "Binding", "size": [600, 600],
     "controllers": [{"name": "state", "pages": ["a", "b"]}, {"name": "viewCtr", "pages": ["x"]}],
     "children": [
       {"type": "text", "name": "title", "text": "outer"},
       {"type": "button", "name": "wrongType", "size": [10, 10]},
       {"type": "text", "name": "label", "text": "after the wrong one"},
       {"type": "text", "name": "viewCtrMissing"},
       {"type": "text", "name": "count"},
       {"type": "text", "name": "baseOnly", "text": "base"},
       {"type": "component", "name": "inner", "src": "Inner"}
     ],
     "transitions": [{"name": "show", "items": [{"type": "alpha", "duration": 0.1, "start": 0, "end": 1}]}]},
    {"name": "Inner", "size": [100, 100],
     "children": [{"type": "text", "name": "title", "text": "inner"}, {"type": "text", "name": "deep"}]}
  ]
})";

// The base SetUp runs first, and the package has to be installed under the name "Pool" before
// LoadResource asks for that name.
class Pools : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    InstallPackage("Pool", kPoolPackage);
    UIManager::LoadResource("Pool");
  }
};

// The fields are private on purpose, to show that binding reaches them through reflection; the two
// getters are the tests' way to read them back.
class BindBase : public reflect::Reflected {
 public:
  TORVESSA_REFLECT(BindBase, void)
  ui::TextField* baseTitle() const { return title; }
  ui::TextField* baseOnlyField() const { return baseOnly; }

 private:
  ui::TextField* title = nullptr;  // hidden by the derived class's own "title"
  ui::TextField* baseOnly = nullptr;
};

// Each field stands for one outcome of binding by name: stored, refused because the kinds differ,
// or left alone because no child, controller or transition has its name.
class BindTarget : public BindBase {
 public:
  TORVESSA_REFLECT(BindTarget, BindBase)
  ui::TextField* title = nullptr;
  ui::Controller* state = nullptr;
  ui::Transition* show = nullptr;
  ui::Button* wrongType = nullptr;     // the child is a button: fits
  ui::TextField* label = nullptr;
  ui::Controller* viewCtrMissing = nullptr;  // a text child cannot go into a controller field
  std::string count = "kept";          // not a UI pointer
  ui::Component* inner = nullptr;
  ui::TextField* deep = nullptr;       // a grandchild: never bound by the first pass
  ui::TextField* untouched = nullptr;
};

// Pairs a field that cannot take its child with one that can. In the package "title" also comes
// before "label", so a binding that stopped at the first failure would leave label null.
class Mismatch : public reflect::Reflected {
 public:
  TORVESSA_REFLECT(Mismatch, void)
  ui::Button* title = nullptr;  // the child is a text field
  ui::TextField* label = nullptr;
};

}  // namespace

// Each list holds only the class's own fields; baseOnly is still bound on a BindTarget because
// TORVESSA_REFLECT names BindBase as its base. Private members need the TORVESSA_PRIVATE wrapper.
TORVESSA_FIELDS(BindBase, TORVESSA_PRIVATE(title), TORVESSA_PRIVATE(baseOnly))
TORVESSA_FIELDS(BindTarget, title, state, show, wrongType, label, viewCtrMissing, count, inner, deep, untouched)
TORVESSA_FIELDS(Mismatch, title, label)

TEST_F(Pools, FreedComponentsAreReusedOldestFirstAndAreFreeOnceWhateverTheGiveBacks) {
  auto* a = UIManager::GetGComponent<ui::Component>(&root(), "Pool", "Popup");
  auto* b = UIManager::GetGComponent<ui::Component>(&root(), "Pool", "Popup");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->parent(), &root());
  EXPECT_TRUE(a->onStage());
  EXPECT_EQ(UIManager::UsingCount("Popup"), 2u);

  // The order a, b, a matters: the free list must stay a, b. If the repeated give-back were queued
  // too, the free count would be 3 and a could be handed out to two users.
  UIManager::PutGComponet(a);
  UIManager::PutGComponet(b);
  UIManager::PutGComponet(a);
  EXPECT_EQ(UIManager::FreeCount("Popup"), 2u) << "a second give-back changes nothing";
  EXPECT_EQ(UIManager::UsingCount("Popup"), 0u);
  EXPECT_FALSE(a->visible());
  EXPECT_EQ(a->parent(), nullptr);

  EXPECT_EQ(UIManager::GetGComponent<ui::Component>(nullptr, "Pool", "Popup"), a) << "freed first, reused first";
  EXPECT_FALSE(a->onStage()) << "no parent given";
}

TEST_F(Pools, PoolNamesTypesAndForeignComponentsAreChecked) {
  // The fourth argument names the pool. It replaces "Popup" both as the component's name and as
  // the key for the counts.
  auto* named = UIManager::GetGComponent<ui::Component>(nullptr, "Pool", "Popup", "tips");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->name(), "tips");
  UIManager::PutGComponet(named);
  EXPECT_EQ(UIManager::FreeCount("tips"), 1u);

  // The free component in "tips" was taken as a plain ui::Component, so a request for a ui::Button
  // gets null instead of a wrongly cast pointer.
  EXPECT_EQ(UIManager::GetGComponent<ui::Button>(nullptr, "Pool", "Popup", "tips"), nullptr);
  EXPECT_TRUE(log.Contains("holds another type"));
  EXPECT_EQ(UIManager::FreeCount("tips"), 1u) << "the mismatched component stays free";

  // Created straight from the package, so no pool has a record of it; giving it back only logs.
  auto stray = ui::Package::CreateObject("Pool", "Popup");
  UIManager::PutGComponet(stray.get());
  EXPECT_TRUE(log.Contains("was not taken from a pool"));
  // PutGComponet also accepts controllers, so a bare nullptr needs the cast to select the
  // overload. The call passes if it simply returns.
  UIManager::PutGComponet(static_cast<ui::Object*>(nullptr));
}

TEST_F(Pools, APooledPopupKeepsItsControllerAndGetsActivateBeforeResetWhenReused) {
  auto* popup = UIManager::GetGComponentAndBindComponent<ui::Component, Probe>(&root(), "Pool", "Popup");
  ASSERT_NE(popup, nullptr);
  // On first use Reset comes before create and activate. On reuse, checked below, there is no
  // SetView or create, and activate comes before Reset.
  EXPECT_EQ(journal(), (Events{"Popup:SetView", "Popup:Reset", "Popup:create", "Popup:activate"}));
  ui::Component* component = popup->view;

  journal().clear();
  UIManager::PutGComponet(popup);
  EXPECT_EQ(journal(), (Events{"Popup:dispose", "Popup:deactivate"}));

  journal().clear();
  auto* again = UIManager::GetGComponentAndBindComponent<ui::Component, Probe>(&root(), "Pool", "Popup");
  EXPECT_EQ(again, popup);
  EXPECT_EQ(again->view, component);
  EXPECT_EQ(journal(), (Events{"Popup:activate", "Popup:Reset"}));

  UIManager::PutGComponet(again->view);
  // The pooled component still carries its Probe. A Probe is not an Other, so the request yields
  // null rather than a second controller on the same view.
  class Other : public Probe {};
  EXPECT_EQ((UIManager::GetGComponentAndBindComponent<ui::Component, Other>(&root(), "Pool", "Popup")), nullptr);
  EXPECT_TRUE(log.Contains("carries an object of another class"));
}

TEST_F(Pools, AControllerForAnExistingChildIsMadeOnceAndDisposedWithItsView) {
  Probe* host = UIManager::ShowView<Probe>("Pool", "Host");
  ASSERT_NE(host, nullptr);
  auto slot = host->view->GetChild<ui::Component>("slot");
  journal().clear();
  Probe* cell = host->AddComponent<Probe>(slot.get(), true);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(journal(), (Events{"slot:SetView", "slot:Reset", "slot:create", "slot:activate"}));

  journal().clear();
  // The slot already has its controller, so the same one comes back and only Reset runs again.
  EXPECT_EQ(host->AddComponent<Probe>(slot.get(), true), cell);
  EXPECT_EQ(journal(), (Events{"slot:Reset"}));

  journal().clear();
  host->Close();
  // The child is disposed before its host, but deactivated after it.
  EXPECT_EQ(journal(), (Events{"Host:close", "slot:dispose", "Host:dispose", "Host:deactivate", "slot:deactivate"}));
}

TEST_F(Pools, BindingStoresControllersTransitionsAndDirectChildrenByNameAcrossBaseClasses) {
  auto binding = ui::Package::CreateObject("Pool", "Binding");
  auto* component = static_cast<ui::Component*>(binding.get());
  BindTarget target;
  // A non-null start value shows that binding leaves an unmatched field alone; with null, a field
  // that had been cleared would look the same.
  auto sentinel = std::make_shared<ui::TextField>();
  target.untouched = sentinel.get();
  UIManager::AutoBindGObject(&target, component);

  EXPECT_EQ(target.title, component->GetChild("title").get());
  EXPECT_EQ(target.baseTitle(), nullptr) << "the run-time class's field wins";
  EXPECT_EQ(target.baseOnlyField(), component->GetChild("baseOnly").get()) << "a private base field is bound";
  EXPECT_EQ(target.state, component->GetController("state").get());
  EXPECT_EQ(target.show, component->GetTransition("show").get());
  EXPECT_EQ(target.wrongType, component->GetChild("wrongType").get());
  EXPECT_EQ(target.label, component->GetChild("label").get());
  EXPECT_EQ(target.viewCtrMissing, nullptr) << "a controller field takes only a controller";
  EXPECT_EQ(target.count, "kept");
  EXPECT_EQ(target.deep, nullptr) << "grandchildren are not bound";
  EXPECT_EQ(target.untouched, sentinel.get()) << "a field no name matches keeps its value";
  EXPECT_TRUE(log.Contains("转换失败:viewCtrMissing"));
  EXPECT_TRUE(log.Contains("转换失败:count"));

  // A second binding on a sub-component: the later store wins.
  UIManager::AutoBindGObject(&target, target.inner);
  // The inner component was itself bound by the first pass. Binding from it moves title from
  // "outer" to "inner" and fills deep, which is now a direct child.
  EXPECT_EQ(target.title->text(), "inner");
  EXPECT_EQ(target.deep, target.inner->GetChild("deep").get());
}

TEST_F(Pools, AChildThatDoesNotFitItsFieldIsLoggedAndBindingGoesOn) {
  auto binding = ui::Package::CreateObject("Pool", "Binding");
  Mismatch target;
  UIManager::AutoBindGObject(&target, static_cast<ui::Component*>(binding.get()));
  EXPECT_EQ(target.title, nullptr);
  EXPECT_TRUE(log.Contains("转换失败:title"));
  EXPECT_TRUE(log.Contains("does not fit the field"));
  EXPECT_NE(target.label, nullptr) << "the next child is still bound";
}

TEST_F(Pools, PlacementFollowsTheFormulas) {
  auto parent = std::make_shared<ui::Component>();
  parent->SetXY(50, 400);
  root().AddChild(parent);
  auto target = std::make_shared<ui::Component>();
  target->SetSize(101, 60);
  target->SetXY(10, 20);
  parent->AddChild(target);
  auto popup = std::make_shared<ui::Component>();
  popup->SetSize(300, 100);
  root().AddChild(popup);

  UIManager::Center(target.get(), popup.get());
  // In root coordinates the target stands at (50 + 10, 400 + 20) = (60, 420). Half the size
  // difference is (101 - 300) / 2 = -99.5, cut to -99, and (60 - 100) / 2 = -20, so the popup
  // lands at (-39, 400).
  EXPECT_EQ(popup->xy(), (engine::Vector2{60 - 99, 420 - 20})) << "(101 - 300) / 2 truncated toward zero";
  UIManager::Center(target.get(), popup.get(), 2, 5);
  // The 2 adds half the target's size, 50.5 and 30, and the 5 shifts x only, giving (16.5, 430).
  EXPECT_EQ(popup->xy(), (engine::Vector2{60 - 99 + 50.5f + 5, 420 - 20 + 30}));

  // The odd y of 777 shows that CenterX changes x alone: 60 - 99.5 = -39.5 is cut to -39, then 3
  // is added, giving -36.
  popup->SetXY(0, 777);
  UIManager::CenterX(target.get(), popup.get(), 3);
  EXPECT_EQ(popup->xy(), (engine::Vector2{std::trunc(60 - 99.5f) + 3, 777}));
  UIManager::CenterY(target.get(), popup.get(), -1);
  EXPECT_EQ(popup->xy(), (engine::Vector2{std::trunc(60 - 99.5f) + 3, 400 - 1}));

  // The result is the target's middle, not its corner: (110.5, 450).
  EXPECT_EQ(UIManager::GetLocalToRoot(target.get()), (engine::Vector2{60 + 50.5f, 420 + 30}));

  auto source = std::make_shared<ui::Component>();
  source->SetSize(200, 50);
  source->SetXY(100, 10);
  popup->SetXY(0, 777);
  EXPECT_EQ(UIManager::LeftToLeft(source.get(), popup.get(), false), (engine::Vector2{0, 777}));
  EXPECT_EQ(popup->xy(), (engine::Vector2{0, 777})) << "changeXY false moves nothing";
  // x is the source's x plus its width minus the popup's width, 100 + 200 - 300 = 0, while y stays
  // the popup's own.
  EXPECT_EQ(UIManager::LeftToLeft(source.get(), popup.get(), true), (engine::Vector2{100 + 200 - 300, 777}));
  EXPECT_EQ(popup->xy(), (engine::Vector2{0, 777}));
  EXPECT_EQ(UIManager::RightToRight(source.get(), popup.get(), true), (engine::Vector2{100, 777}));
  EXPECT_EQ(popup->xy(), (engine::Vector2{100, 777}));
}
