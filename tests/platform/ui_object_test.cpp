/*
 * Checks the object tree beneath the widgets: when objects become active, how children are
 * ordered, how coordinates map, what disposal releases and which changes mark the UI for
 * redrawing. Activation is watched through a fixture log that gains "name+" or "name-" as an
 * object enters or leaves the stage. Child order is also checked against a plain vector that goes
 * through the same random operations. Many tests attach their trees to the shared root, since a
 * detached tree is never active.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "tests/platform/ui_test_util.h"

namespace {

using uitest::UiTest;
using Log = std::vector<std::string>;

// A chain of parent, child and leaf that is not yet on the root. It holds all three pointers, so a
// test can detach any of them without destroying it.
struct Tree {
  std::shared_ptr<ui::Component> parent = std::make_shared<ui::Component>();
  std::shared_ptr<ui::Component> child = std::make_shared<ui::Component>();
  std::shared_ptr<ui::Button> leaf = std::make_shared<ui::Button>();
  Tree() {
    parent->SetName("parent");
    child->SetName("child");
    leaf->SetName("leaf");
    parent->AddChild(child);
    child->AddChild(leaf);
  }
};

TEST_F(UiTest, SceneObjectActiveExactlyWhileVisibleAndAttachedToTheRoot) {
  Tree t;
  // A reference to the fixture's log, so clearing it here clears what Watch writes to.
  Log& seen = events;
  Watch(*t.parent, "parent");
  Watch(*t.leaf, "leaf");
  EXPECT_FALSE(t.leaf->onStage()) << "a tree not on the root is inactive";
  EXPECT_TRUE(seen.empty());

  root().AddChild(t.parent);
  EXPECT_EQ(seen, (Log{"parent+", "leaf+"})) << "delivered at once, down to descendants";
  EXPECT_TRUE(t.leaf->onStage());

  seen.clear();
  // The leaf's own flag is untouched; hiding an ancestor is enough to make it inactive.
  t.child->SetVisible(false);
  EXPECT_EQ(seen, (Log{"leaf-"}));
  EXPECT_FALSE(t.leaf->onStage());
  // Hidden while already inactive, so nothing is logged, and showing the child afterwards does not
  // bring the leaf back.
  t.leaf->SetVisible(false);
  t.child->SetVisible(true);
  EXPECT_EQ(seen, (Log{"leaf-"})) << "a hidden object stays inactive under a shown parent";
  t.leaf->SetVisible(true);
  EXPECT_EQ(seen, (Log{"leaf-", "leaf+"}));

  seen.clear();
  t.parent->RemoveFromParent();
  EXPECT_EQ(seen, (Log{"parent-", "leaf-"}));
  EXPECT_EQ(t.parent->parent(), nullptr);
  EXPECT_TRUE(t.parent->visible()) << "detaching keeps the visible flag";

  seen.clear();
  // The parent stays detached, so only the leaf reports.
  t.child->RemoveFromParent();
  root().AddChild(t.child);  // a subtree moved straight onto the root
  EXPECT_EQ(seen, (Log{"leaf+"}));
}

TEST_F(UiTest, MovingBetweenParentsDeactivatesOnlyWhenLeavingTheStage) {
  Tree t;
  auto other = std::make_shared<ui::Component>();
  root().AddChild(t.parent);
  root().AddChild(other);
  Log& seen = events;
  Watch(*t.leaf, "leaf");
  // Starts the log empty whatever Watch may have written for an object already on stage.
  seen.clear();
  other->AddChild(t.leaf);
  EXPECT_EQ(t.leaf->parent(), other.get());
  EXPECT_EQ(t.child->numChildren(), 0u);
  // Adding to a new parent takes the leaf off the old one first, so it leaves the stage and comes
  // back even though both parents are on it.
  EXPECT_EQ(seen, (Log{"leaf-", "leaf+"}));
  EXPECT_TRUE(t.leaf->onStage());
}

TEST_F(UiTest, GroupHidesItsMembers) {
  uitest::AddTestPackages();
  auto window = uitest::Make("Window");
  ASSERT_TRUE(window);
  root().AddChild(window);
  auto group = window->GetChild<ui::Group>("ouGroup");
  // The member is a child of the window, not of the group, so it is hidden through its group link
  // and not through a hidden parent.
  auto member = window->GetChild("ouValue");
  ASSERT_TRUE(group && member);
  EXPECT_EQ(member->group(), group);
  EXPECT_TRUE(member->onStage());
  group->SetVisible(false);
  EXPECT_FALSE(member->onStage());
  // Three answers differ here: visible() is the member's own flag and stays true, while
  // internalVisible() and onStage() take the group into account.
  EXPECT_FALSE(member->internalVisible());
  EXPECT_TRUE(member->visible());
  group->SetVisible(true);
  EXPECT_TRUE(member->onStage());
}

TEST_F(UiTest, ChildrenKeepSortingOrder) {
  auto c = std::make_shared<ui::Component>();
  auto make = [&](const char* name, int order) {
    auto o = std::make_shared<ui::Image>();
    o->SetName(name);
    o->SetSortingOrder(order);
    return o;
  };
  auto names = [&] {
    std::string out;
    for (auto& ch : c->children()) out += ch->name();
    return out;
  };
  c->AddChild(make("a", 0));
  c->AddChild(make("T", 100));
  c->AddChild(make("b", 0));
  c->AddChild(make("M", 10));
  // Order 0 comes first with a before b as added, then M at 10 and T at 100, whatever the order of
  // the calls.
  EXPECT_EQ(names(), "abMT");
  c->AddChildAt(make("z", 0), 0);
  EXPECT_EQ(names(), "zabMT");
  // Index 99 is clamped to the end of the order 0 run, after b and before M.
  c->SetChildIndex(*c->GetChild("z"), 99);  // stays within its sorting order
  EXPECT_EQ(names(), "abzMT");
  // A changed order moves the child at once, here past T at 100.
  c->GetChild("a")->SetSortingOrder(200);
  EXPECT_EQ(names(), "bzMTa");
  EXPECT_EQ(c->GetChildIndex(*c->GetChild("M")), 2);
  c->AddChild(c->GetChild("b"));  // adding again moves it above its equals
  EXPECT_EQ(names(), "zbMTa");
}

// A long seeded run of adds, moves, re-sorts and removals anywhere in the list keeps exactly
// the order of a plain list, and every index query agrees with it, also after many children
// left without the list being read in between.
TEST_F(UiTest, ChildOrderMatchesAPlainListThroughRemovalsAnywhere) {
  auto c = std::make_shared<ui::Component>();
  root().AddChild(c);
  std::vector<std::shared_ptr<ui::Image>> pool;
  // Every fourth image starts at order 5 and the rest at 0, so there are two runs to keep apart.
  for (int i = 0; i < 64; ++i) {
    auto o = std::make_shared<ui::Image>();
    o->SetName(std::to_string(i));
    o->SetSortingOrder(i % 4 == 0 ? 5 : 0);
    pool.push_back(o);
  }
  // Raw pointers are enough, because the pool owns the images for the whole test, including those
  // taken off the component.
  std::vector<ui::Object*> model;
  // Does nothing if the object is not in the model, so callers need not check first.
  auto take = [&](ui::Object* o) { model.erase(std::remove(model.begin(), model.end(), o), model.end()); };
  // Within the run of its sorting order, as near `wanted` as that allows.
  auto place = [&](ui::Object* o, int order, size_t wanted) {
    // lo counts children of a lower order and hi those of a lower or equal one, so lo to hi is
    // where the object may go. With orders 0, 0, 5 and an object of order 0 wanted at 3, lo is 0
    // and hi is 2, so it goes in at 2.
    size_t lo = 0, hi = 0;
    for (ui::Object* m : model) {
      lo += m->sortingOrder() < order;
      hi += m->sortingOrder() <= order;
    }
    model.insert(model.begin() + static_cast<std::ptrdiff_t>(std::clamp(wanted, lo, hi)), o);
  };
  // A failed ASSERT inside the lambda returns only from the lambda; the test itself runs on. The
  // scene object's child count is compared too, since it must keep step with the UI list.
  auto check = [&](int step) {
    ASSERT_EQ(c->numChildren(), model.size()) << "step " << step;
    ASSERT_EQ(c->sceneObject()->childCount(), model.size()) << "step " << step;
    for (size_t k = 0; k < model.size(); ++k) {
      ASSERT_EQ(c->children()[k].get(), model[k]) << "step " << step << ", child " << k;
      ASSERT_EQ(c->GetChildAt(k).get(), model[k]);
      ASSERT_EQ(c->GetChildIndex(*model[k]), static_cast<int>(k));
      ASSERT_EQ(model[k]->parent(), c.get());
    }
  };
  // A fixed seed repeats the same steps on each run, so a failing step number can be reproduced.
  std::mt19937 rng(7);
  for (int step = 0; step < 6000; ++step) {
    const auto& o = pool[rng() % pool.size()];
    // Reaches up to one past the end of the list, so the clamping of indexes that are too large is
    // tried as well.
    const size_t wanted = rng() % (model.size() + 2);
    // Runs of removals only, so that many holes are left before the next read.
    const unsigned op = step % 500 < 100 ? 3 + rng() % 2 : rng() % 6;
    switch (op) {
      case 0:
      case 1:
        take(o.get());
        // Adding a child that is already there moves it. The model takes it out first, and asking
        // for the end is clamped to the end of its own run.
        place(o.get(), o->sortingOrder(), model.size());
        c->AddChild(o);
        break;
      case 2:
        take(o.get());
        place(o.get(), o->sortingOrder(), wanted);
        c->AddChildAt(o, static_cast<int>(wanted));
        break;
      case 3:
        take(o.get());
        // The image may not be a child at all: the run opens with removals while the component is
        // still empty, and these must change nothing.
        c->RemoveChild(*o);
        break;
      case 4:
        // Guards the modulo below, which is undefined for an empty model.
        if (!model.empty()) {
          const size_t index = wanted % model.size();
          ui::Object* at = model[index];
          take(at);
          EXPECT_EQ(c->RemoveChildAt(index).get(), at);
        }
        break;
      case 5: {
        const int order = o->sortingOrder() == 0 ? 5 : 0;
        // A child goes to the end of its new run. An image off the component only takes the new
        // order, which counts when it is added later.
        if (o->parent() == c.get()) {
          take(o.get());
          place(o.get(), order, model.size());
        }
        o->SetSortingOrder(order);
        break;
      }
    }
    // Reads the full list only now and then, so that removals pile up in between. As 97 and 500
    // share no factor, the checks fall at different points of the removal runs. The count alone is
    // compared on each step.
    if (step % 97 == 0) check(step);
    ASSERT_EQ(c->numChildren(), model.size()) << "step " << step;
  }
  check(-1);
  c->RemoveChildren();
  EXPECT_EQ(c->numChildren(), 0u);
  EXPECT_EQ(c->sceneObject()->childCount(), 0u);
}

TEST_F(UiTest, AddingAnObjectInsideItselfIsRefused) {
  Tree t;
  // The parent is the leaf's grandparent, so accepting it would close a loop. The call must change
  // nothing and only log.
  t.leaf->AddChild(t.parent);
  EXPECT_EQ(t.parent->parent(), nullptr);
  EXPECT_EQ(t.leaf->numChildren(), 0u);
  EXPECT_TRUE(log.Contains("inside itself"));
}

// Positions are kept apart from the objects: each object keeps its own through the deaths and
// births of many others, and a new object starts at the origin even where a dead one stood.
TEST_F(UiTest, EveryObjectKeepsItsOwnPositionThroughOthersComingAndGoing) {
  std::vector<std::shared_ptr<ui::Image>> live;
  for (int i = 0; i < 9000; ++i) {
    // The vector holds the only pointer the test keeps, so resetting an entry later lets that
    // image die.
    live.push_back(std::make_shared<ui::Image>());
    // Each image gets its own pair (i, -i), so a position that slipped to a neighbour would show.
    live.back()->SetXY(static_cast<float>(i), static_cast<float>(-i));
  }
  for (size_t i = 0; i < live.size(); i += 2) live[i].reset();  // every other one dies
  for (size_t i = 0; i < live.size(); i += 2) {
    live[i] = std::make_shared<ui::Image>();
    EXPECT_EQ(live[i]->xy(), (engine::Vector2{0, 0})) << "new object " << i;
    // Only x is set, so a y left over from a dead object would be caught below. The extra 0.5
    // tells new images from old ones.
    live[i]->SetX(0.5f + static_cast<float>(i));
  }
  for (size_t i = 0; i < live.size(); ++i) {
    const float x = i % 2 == 0 ? 0.5f + static_cast<float>(i) : static_cast<float>(i);
    const float y = i % 2 == 0 ? 0.0f : -static_cast<float>(i);
    ASSERT_EQ(live[i]->xy(), (engine::Vector2{x, y})) << "object " << i;
  }
}

TEST_F(UiTest, PlacementAndCoordinates) {
  auto outer = std::make_shared<ui::Component>();
  auto inner = std::make_shared<ui::Component>();
  outer->SetXY(100, 50);
  inner->SetSize(200, 100);
  inner->SetXY(10, 20);
  outer->AddChild(inner);
  root().AddChild(outer);
  // 100 + 10 + 5 across and 50 + 20 + 5 down.
  EXPECT_EQ(inner->LocalToRoot({5, 5}), (engine::Vector2{115, 75}));
  EXPECT_EQ(inner->RootToLocal({115, 75}), (engine::Vector2{5, 5}));

  // Scaled about a centre pivot used as the anchor: the anchor point stays put.
  inner->SetPivot(0.5f, 0.5f, true);
  // With the anchor at the centre, (110, 70) is where the centre of the 200 x 100 box already was,
  // so this puts it back at its old place.
  inner->SetXY(110, 70);
  inner->SetScale(2, 2);
  EXPECT_EQ(inner->LocalToRoot({100, 50}), (engine::Vector2{210, 120}));
  // Doubled about the centre, the corner lies 200 left of and 100 above the root point (210, 120).
  EXPECT_EQ(inner->LocalToRoot({0, 0}), (engine::Vector2{10, 20}));
  EXPECT_EQ(inner->RootToLocal({10, 20}), (engine::Vector2{0, 0}));
  inner->SetScale(1, 1);
  inner->SetXY(0, 0, true);  // top-left placement with an anchored pivot
  // xy() still reports the anchor, which is half the size in from the top-left corner placed at
  // (0, 0).
  EXPECT_EQ(inner->xy(), (engine::Vector2{100, 50}));
  EXPECT_EQ(inner->LocalToRoot({0, 0}), (engine::Vector2{100, 50}));

  inner->SetPivot(0, 0);
  inner->SetRotation(90);  // clockwise: the local x axis points down
  engine::Vector2 p = inner->LocalToRoot({10, 0});
  // The origin is at root (200, 100), and ten units along local x now go down to y 110. The
  // comparison allows a tolerance because a rotation in floating point need not come out exact.
  EXPECT_NEAR(p.x, 200, 1e-3);
  EXPECT_NEAR(p.y, 110, 1e-3);

  auto box = std::make_shared<ui::Image>();
  box->SetSize(301, 100);
  root().AddChild(box);
  box->Center();
  // (1080 - 301) / 2 is 389.5, and the result is the whole number below it.
  EXPECT_EQ(box->xy(), (engine::Vector2{389, 1030}));
  box->MakeFullScreen();
  EXPECT_EQ(box->size(), root().size());
}

TEST_F(UiTest, DataSlotAndDispose) {
  Tree t;
  root().AddChild(t.parent);
  auto payload = std::make_shared<int>(7);
  t.leaf->data = payload;
  t.leaf->onClick.Add([](ui::InputEvent&) {});
  // Taken before disposal, to ask afterwards whether the scene object is still alive.
  engine::SceneObject* so = t.leaf->sceneObject();
  t.child->RemoveFromParent();
  root().AddChild(t.child);
  // any_cast needs the exact stored type and throws on another one. The copy it returns is gone by
  // the end of the statement, so it does not disturb the use count checked below.
  EXPECT_EQ(std::any_cast<std::shared_ptr<int>>(t.leaf->data), payload) << "the slot rides along";

  t.child->Dispose();
  EXPECT_TRUE(t.child->disposed());
  EXPECT_TRUE(t.leaf->disposed()) << "children go with their parent";
  EXPECT_FALSE(t.leaf->data.has_value());
  EXPECT_TRUE(t.leaf->onClick.empty());
  // Only the test's own pointer is left, so disposal emptied the slot although the leaf itself is
  // still held.
  EXPECT_EQ(payload.use_count(), 1);
  EXPECT_FALSE(so->alive());
  EXPECT_EQ(root().GetChildIndex(*t.child), -1);
  t.child->SetVisible(false);  // harmless after disposal
  // A disposed component accepts the call but takes no child.
  t.child->AddChild(std::make_shared<ui::Image>());
  EXPECT_EQ(t.child->numChildren(), 0u);
}

TEST_F(UiTest, ResetDisposesEveryObject) {
  uitest::AddTestPackages();
  auto window = uitest::Make("Window");
  root().AddChild(window);
  // Never attached to the root, so a reset that only walked the root's tree would miss it.
  auto detached = uitest::Make("Window");
  size_t before = ui::Object::liveCount();
  EXPECT_GT(before, 20u);
  ui::Reset();
  EXPECT_TRUE(window->disposed());
  EXPECT_TRUE(detached->disposed());
  EXPECT_EQ(ui::Package::GetByName("Test"), nullptr);
  // The test's own pointers keep the disposed windows in memory, so they are dropped before the
  // live objects are counted.
  window.reset();
  detached.reset();
  EXPECT_LE(ui::Object::liveCount(), 1u) << "only a fresh root may remain";
}

// A window draws the UI again only after a dirty mark: every change of what is drawn marks it,
// and setting what is already there does not (a still screen stays still).
TEST_F(UiTest, ChangesOfWhatIsDrawnMarkTheUIDirtyAndRepeatsDoNot) {
  uitest::AddTestPackages();
  auto window = uitest::Make("Window");
  ASSERT_TRUE(window);
  root().AddChild(window);
  auto title = std::dynamic_pointer_cast<ui::TextField>(window->GetChild("title"));
  auto input = std::dynamic_pointer_cast<ui::TextInput>(window->GetChild("nameInput"));
  auto count = std::dynamic_pointer_cast<ui::TextField>(window->GetChild("count"));
  auto bg = std::dynamic_pointer_cast<ui::Image>(window->GetChild("bg"));
  auto ok = std::dynamic_pointer_cast<ui::Button>(window->GetChild("okBtn"));
  auto bar = std::dynamic_pointer_cast<ui::ProgressBar>(window->GetChild("bar"));
  auto icon = std::dynamic_pointer_cast<ui::Loader>(window->GetChild("icon"));
  auto group = window->GetChild("ouGroup");
  // The casts give null if the package has a different type under that name, so this stops the
  // test before a change is tried on a missing object.
  ASSERT_TRUE(title && input && count && bg && ok && bar && icon && group);
  auto bare = std::make_shared<ui::ProgressBar>();  // draws its value itself
  auto label = std::make_shared<ui::Label>();       // draws its title itself
  window->AddChild(bare);
  window->AddChild(label);
  auto extra = std::make_shared<ui::Image>();
  auto picture = std::make_shared<engine::Texture>("t", 4, 4);

  // Each change runs twice, so it has to set a fixed state rather than step from the current one;
  // a toggle would mark again on the second run.
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases share one window and run in order: "child removed" needs the image added before it,
  // and reloading follows unloading. The title stays hidden after the visibility case, so its
  // later changes must mark the UI dirty even while it is not shown.
  const Case cases[] = {
      {"position", [&] { title->SetXY(21, 10); }},
      {"position (one coordinate)", [&] { title->SetY(11); }},
      {"size", [&] { title->SetSize(401, 50); }},
      {"scale", [&] { title->SetScale(2, 2); }},
      {"rotation", [&] { title->SetRotation(15); }},
      {"pivot", [&] { title->SetPivot(0.5f, 0.5f); }},
      {"alpha", [&] { title->SetAlpha(0.5f); }},
      {"visibility", [&] { title->SetVisible(false); }},
      {"a group's visibility", [&] { group->SetVisible(false); }},
      {"text", [&] { title->SetText("新标题"); }},
      {"template variable", [&] { count->SetVar("n", "3").FlushVars(); }},
      {"text colour", [&] { title->SetColor({1, 0, 0, 1}); }},
      {"font size", [&] { title->SetFontSize(20); }},
      {"alignment", [&] { title->SetAlign(ui::Align::Right); }},
      {"fit mode", [&] { title->SetAutoSize(ui::AutoSize::Clip); }},
      {"prompt", [&] { input->SetPromptText("请输入"); }},
      {"typed text", [&] { input->Type("abc"); }},
      {"password", [&] { input->SetPassword(true); }},
      {"picture", [&] { bg->SetUrl("ui://Test/other"); }},
      {"picture colour", [&] { bg->SetColor({0, 1, 0, 1}); }},
      {"loader url", [&] { icon->SetUrl("ui://Test/bg"); }},
      {"loader texture", [&] { icon->SetTexture(picture); }},
      {"button title", [&] { ok->SetTitle("好"); }},
      {"bare label title", [&] { label->SetTitle("标签"); }},
      {"button selection", [&] { ok->SetSelected(true); }},
      {"button mode", [&] { ok->SetMode(ui::ButtonMode::Check); }},
      {"bar value", [&] { bar->SetValue(7); }},
      {"bare bar value", [&] { bare->SetValue(40); }},
      {"bare bar maximum", [&] { bare->SetMax(50); }},
      {"sorting order", [&] { title->SetSortingOrder(5); }},
      {"child brought to the top", [&] { window->SetChildIndex(*bg, window->numChildren()); }},
      {"child added", [&] { window->AddChild(extra); }},
      {"child removed", [&] { window->RemoveChild(*extra); }},
      {"screen size", [&] { root().SetScreenSize(540, 1080); }},
      {"package assets unloaded", [&] { ui::Package::GetByName("Test")->UnloadAssets(); }},
      {"package assets reloaded", [&] { ui::Package::GetByName("Test")->ReloadAssets(); }},
      {"disposal", [&] { label->Dispose(); }},
  };
  for (const Case& c : cases) {
    uint64_t before = ui::DirtyMarks();
    c.change();
    // One change may mark more than once, so the counter only has to grow.
    EXPECT_GT(ui::DirtyMarks(), before) << c.what << " marks the UI dirty";
    before = ui::DirtyMarks();
    c.change();
    EXPECT_EQ(ui::DirtyMarks(), before) << c.what << " set again changes nothing";
  }

  // A controller's page and a transition move objects through the same setters.
  uint64_t before = ui::DirtyMarks();
  // The count taken before this covers both the page change and the first frames of the
  // transition.
  window->GetController("viewCtr")->SetSelectedIndex(1);
  Frames(5);  // the opening transition
  EXPECT_GT(ui::DirtyMarks(), before);
  // Sixty more frames carry the window past the transition, so the thirty after them should add no
  // mark.
  Frames(60);  // past it: a still window
  before = ui::DirtyMarks();
  Frames(30);
  EXPECT_EQ(ui::DirtyMarks(), before) << "nothing moves on a still window";
}

}  // namespace
