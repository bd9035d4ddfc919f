/*
 * Exercises the package reader and object factory from JSON text to live objects: descriptions are
 * added as a package, components are created from it by name or URL, and the resulting trees are
 * compared with what the text said. The later tests feed malformed, out-of-range, cyclic and
 * oversized input and expect null results with a logged reason. The last ones follow a package
 * through removal and its assets through loading, unloading and reloading. Packages are found by
 * name in a shared registry, so a test has to add one before it can create anything from it. The
 * fixture supplies the captured log and the root.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui_test_util.h"

namespace {

using uitest::UiTest;

// Checks one component that uses many kinds of child, in the order the description gives:
// children, then property values, controllers, transitions, nested components and finally lookups
// by path.
TEST_F(UiTest, ComponentIsBuiltFromItsDescription) {
  uitest::AddTestPackages();
  auto window = uitest::Make("Window");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->name(), "Window");
  EXPECT_EQ(window->size(), (engine::Vector2{800, 600}));
  EXPECT_TRUE(window->opaque());

  struct Child {
    const char* name;
    ui::Kind kind;
  };
  // The order matters here, because the loop compares entry i with GetChildAt(i). Adding a child
  // to the Window description means adding it at the same position in this table.
  const Child children[] = {
      {"bg", ui::Kind::Image},        {"title", ui::Kind::Text},       {"desc", ui::Kind::RichText},
      {"count", ui::Kind::Text},      {"nameInput", ui::Kind::Input},  {"okBtn", ui::Kind::Button},
      {"cancelBtn", ui::Kind::Button}, {"icon", ui::Kind::Loader},     {"ouGroup", ui::Kind::Group},
      {"ouValue", ui::Kind::Text},    {"model", ui::Kind::Graph},      {"bar", ui::Kind::ProgressBar},
      {"box", ui::Kind::ComboBox},    {"list", ui::Kind::List},        {"sub", ui::Kind::Component},
  };
  // This is a fatal assertion because the loop dereferences GetChildAt(i) for each table entry,
  // and a shorter child list would crash there instead of reporting a failure.
  ASSERT_EQ(window->numChildren(), std::size(children));
  for (size_t i = 0; i < std::size(children); ++i) {
    SCOPED_TRACE(children[i].name);
    auto c = window->GetChildAt(i);
    EXPECT_EQ(c->name(), children[i].name) << "children keep the description's order";
    EXPECT_EQ(c->kind(), children[i].kind);
    EXPECT_EQ(c->parent(), window.get());
  }

  auto title = window->GetChild<ui::TextField>("title");
  EXPECT_EQ(title->text(), "标题");
  EXPECT_EQ(title->xy(), (engine::Vector2{20, 10}));
  EXPECT_EQ(title->fontSize(), 36);
  EXPECT_EQ(title->align(), ui::Align::Center);
  EXPECT_NEAR(title->color().g, 0.8f, 1e-6);
  EXPECT_FALSE(window->GetChild("bg")->touchable());

  auto ok = window->GetChild<ui::Button>("okBtn");
  // The same title is read in two ways: through the button and through its "title" child. They
  // have to agree, since the button's title is shown by that child; cancelBtn below covers a
  // reference that gives no title.
  EXPECT_EQ(ok->title(), "确定") << "the reference's title overrides the component's";
  EXPECT_EQ(ok->GetChild("title")->text(), "确定");
  EXPECT_EQ(ok->xy(), (engine::Vector2{100, 500}));
  EXPECT_EQ(ok->size(), (engine::Vector2{200, 80}));
  EXPECT_EQ(window->GetChild<ui::Button>("cancelBtn")->title(), "按钮") << "else the title child's text";

  auto ctrl = window->GetController("viewCtr");
  ASSERT_TRUE(ctrl);
  EXPECT_EQ(ctrl->pageNames(), (std::vector<std::string>{"normal", "warn", "busy"}));
  EXPECT_EQ(ctrl->selectedIndex(), 0);
  EXPECT_EQ(window->GetControllerAt(0), ctrl);
  // Window has one controller, so index 1 is just past the end, and the lookup answers null
  // instead of failing.
  EXPECT_EQ(window->GetControllerAt(1), nullptr);

  auto show = window->GetTransition("show");
  ASSERT_TRUE(show);
  EXPECT_EQ(window->GetTransitionAt(1)->name(), "hide");
  EXPECT_TRUE(show->autoPlay());
  EXPECT_FLOAT_EQ(show->totalDuration(), 0.5f);
  EXPECT_EQ(show->GetLabelTime("showEnd"), 0.5f);
  EXPECT_FALSE(show->GetLabelTime("missing"));

  auto sub = window->GetChild<ui::Component>("sub");
  EXPECT_EQ(sub->GetController("c1")->selectedIndex(), 1) << "pages chosen by the reference";
  EXPECT_EQ(sub->GetChild("closeBtn")->kind(), ui::Kind::Button) << "a component of another package";
  auto content = window->GetChild<ui::Loader>("icon")->component();
  ASSERT_TRUE(content);
  EXPECT_EQ(content->name(), "Content");
  // A loaded component is not an entry in the window's own child list, yet it has a parent: the
  // loader that holds it. Walking up from the content therefore still reaches the window.
  EXPECT_EQ(content->parent(), window->GetChild("icon").get());

  auto bar = window->GetChild<ui::ProgressBar>("bar");
  EXPECT_EQ(bar->text(), "3/10");
  EXPECT_EQ(bar->GetChild("title")->text(), "3/10");
  EXPECT_FLOAT_EQ(bar->GetChild("bar")->width(), 90);

  auto box = window->GetChild<ui::ComboBox>("box");
  EXPECT_EQ(box->items(), (std::vector<std::string>{"全部", "火", "冰"}));
  // The value and the title are separate things: with the first item selected the value is "0",
  // while the title shows that item's text.
  EXPECT_EQ(box->value(), "0");
  EXPECT_EQ(box->title(), "全部");

  auto list = window->GetChild<ui::List>("list");
  ASSERT_EQ(list->numItems(), 2);
  EXPECT_EQ(list->GetChildAt(0)->name(), "first");
  EXPECT_EQ(list->GetChildAt(1)->text(), "二");
  EXPECT_EQ(list->GetChildAt(1)->y(), 110) << "items laid out with the line gap";

  // A path is split at the dots and resolved one component at a time. The two misses differ:
  // "sub.nothing" fails at the last name, while "title.x" tries to go down into a text field,
  // which has no children. Both give null.
  EXPECT_EQ(window->GetChildByPath("sub.closeBtn"), sub->GetChild("closeBtn"));
  EXPECT_EQ(window->GetChildByPath("sub.nothing"), nullptr);
  EXPECT_EQ(window->GetChildByPath("title.x"), nullptr);
}

// Two creations from the same description must share no mutable state. Children are compared as
// well as the top objects, and a page change on one copy is then looked for in the other.
TEST_F(UiTest, EveryCreationMakesNewObjects) {
  uitest::AddTestPackages();
  auto a = uitest::Make("Window");
  auto b = uitest::Make("Window");
  EXPECT_NE(a, b);
  EXPECT_NE(a->GetChild("okBtn"), b->GetChild("okBtn"));
  a->GetController("viewCtr")->SetSelectedIndex(2);
  EXPECT_EQ(b->GetController("viewCtr")->selectedIndex(), 0);
  // A created object belongs to nobody yet: it has no parent and is not on stage until the caller
  // adds it to something that is.
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_FALSE(a->onStage());
  auto url = ui::Package::CreateObjectFromURL(ui::Package::GetItemURL("Other", "Content"));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->name(), "Content");
}

TEST_F(UiTest, MissingPackagesAndComponentsGiveNothing) {
  EXPECT_EQ(ui::Package::CreateObject("Nope", "Window"), nullptr);
  EXPECT_TRUE(log.Contains("\"Nope\" is not added"));
  uitest::AddTestPackages();
  EXPECT_EQ(ui::Package::CreateObject("Test", "Nope"), nullptr);
  EXPECT_TRUE(log.Contains("has no component \"Nope\""));
  EXPECT_EQ(ui::Package::CreateObjectFromURL("Test/Window"), nullptr);
  EXPECT_EQ(ui::Package::CreateObjectFromURL("ui://Test/"), nullptr);

  // A reference into a missing package keeps its place with an empty component.
  ui::Package::AddPackage(R"({"name": "Refs", "components": [
      {"name": "A", "children": [{"type": "button", "name": "gone", "src": "X", "pkg": "Missing", "size": [10, 20]}]}]})",
                          "", {});
  auto a = uitest::Make("A", "Refs");
  ASSERT_TRUE(a);
  auto gone = a->GetChild("gone");
  ASSERT_TRUE(gone);
  // The reference says "button", but with no component to build from, the result is a plain
  // Component. It keeps the name and the size of the reference, so lookups and layout around it go
  // on working.
  EXPECT_EQ(gone->kind(), ui::Kind::Component);
  EXPECT_EQ(gone->size(), (engine::Vector2{10, 20}));
  EXPECT_TRUE(log.Contains("missing component \"Missing/X\""));
}

// Two kinds of recursion are handled differently. A and B refer to each other as children, which
// is noticed as a component containing itself. Self reaches itself through a loader's URL and is
// stopped by a nesting limit instead.
TEST_F(UiTest, ComponentsContainingThemselvesAreRefused) {
  ui::Package::AddPackage(R"({"name": "Loop", "components": [
      {"name": "A", "children": [{"name": "b", "src": "B"}]},
      {"name": "B", "children": [{"name": "a", "src": "A"}, {"type": "text", "name": "t"}]},
      {"name": "Self", "children": [{"type": "loader", "name": "me", "url": "ui://Loop/Self"}]}]})",
                          "", {});
  auto a = uitest::Make("A", "Loop");
  ASSERT_TRUE(a);
  auto b = a->GetChild<ui::Component>("b");
  ASSERT_TRUE(b);
  // The text stands after the recursive child in B's list, so finding it shows that cutting the
  // loop did not end the creation of the remaining siblings.
  EXPECT_TRUE(b->GetChild("t"));
  EXPECT_EQ(b->GetChild<ui::Component>("a")->numChildren(), 0u) << "the loop is cut with an empty component";
  EXPECT_TRUE(log.Contains("contains itself"));

  auto self = uitest::Make("Self", "Loop");  // a loader that loads its own component
  ASSERT_TRUE(self);
  int depth = 0;
  // The count includes the outermost component, so 16 means self plus 15 components loaded inside
  // one another. The walk ends at the loader whose component() is null; without a limit the
  // creation itself would never finish.
  for (auto c = self; c; c = std::static_pointer_cast<ui::Loader>(c->GetChild("me"))->component()) ++depth;
  EXPECT_EQ(depth, 16);
  EXPECT_TRUE(log.Contains("nested too deeply"));
}

TEST_F(UiTest, UnreadableDescriptionsAreRefused) {
  // The entries fall into groups: missing names, unknown kinds, values of the wrong JSON type, a
  // duplicate component name, and broken syntax. The "extra" entries put the error under a key the
  // package format does not use, so skipping unknown values without parsing them would let them
  // through. 1e400 is well-formed JSON but exceeds the range of a double, about 1.8e308.
  const char* bad[] = {
      "not json",
      R"({"components": []})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "sprocket"}]}]})",
      R"({"name": "P", "components": [{"name": "A", "size": [1]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "text", "color": "red"}]}]})",
      R"({"name": "P", "components": [{"name": "A"}, {"name": "A"}]})",
      R"({"name": "P", "components": [{"name": "A", "type": "text"}]})",
      R"({"name": "P", "components": [{"name": "A", "transitions": [{"name": "t", "items": [{"type": "spin"}]}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "text", "text": 5}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": {"a": {"type": "text"}}}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [5]}]})",
      R"({"name": "P", "components": [{"name": "A", "transitions": [{"items": []}]}]})",
      R"({"name": "P", "components": [{"name": "A", "controllers": [{"pages": ["a"]}]}]})",
      R"({"name": "P", "resources": [{"id": "x"}]})",
      R"({"name": "P", "components": []} {})",
      R"({"name": "P", "components": [],})",
      R"({"name": "P", "extra": [1,,2]})",
      R"({"name": "P", "extra": tru})",
      R"({"name": "P", "extra": 1e400})",
      R"([{"name": "P"}])",
  };
  ExpectRefused(bad);

  // Nesting: unknown keys are read too, and nothing nests deeper than 64 levels.
  auto nested = [](int levels) {
    // The brackets sit inside the package object, which counts as a level itself. So nested(64) is
    // 65 levels deep and is refused, while nested(63) is exactly 64 and is accepted.
    return R"({"name": "P", "extra": )" + std::string(static_cast<size_t>(levels), '[') +
           std::string(static_cast<size_t>(levels), ']') + "}";
  };
  // The log still holds messages from the refusals above, so it is emptied to make sure the depth
  // message comes from the call that follows.
  log.Clear();
  // A depth of 100,000 would exhaust the stack of a recursive reader that had no limit, so this
  // also checks that the limit is applied on the way down and not after the whole text is read.
  EXPECT_EQ(ui::Package::AddPackage(nested(100000), "", {}), nullptr);
  EXPECT_TRUE(log.Contains("nested more than 64 deep"));
  EXPECT_EQ(ui::Package::AddPackage(nested(64), "", {}), nullptr);
  EXPECT_TRUE(ui::Package::AddPackage(nested(63), "", {})) << "the package object and 63 levels";
}

TEST_F(UiTest, NumbersOutOfRangeRejectThePackage) {
  // Each value is valid JSON, and all but the last are numbers too large for their field. 407e7 is
  // 4,070,000,000, above the int maximum of 2,147,483,647; -2147483649 is one below the minimum;
  // 3e9 and 4e9 would still fit an unsigned 32-bit integer. 1e39 fits a double but not a float,
  // whose limit is about 3.4e38. The last entry gives a number as a string.
  const char* bad[] = {
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "text", "fontSize": 407e7}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "text", "fontSize": -2147483649}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "input", "maxLength": 1e300}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "text", "sortingOrder": 9223372036854775808}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "combo", "selectedIndex": 3e9}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"name": "b", "src": "A", "pages": {"c": 5e9}}]}]})",
      R"({"name": "P", "components": [{"name": "A", "controllers": [{"name": "c", "selected": 4e9}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "text", "xy": [1e39, 0]}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "text", "alpha": -1e300}]}]})",
      R"({"name": "P", "components": [{"name": "A", "transitions": [{"name": "t", "times": 1e10}]}]})",
      R"({"name": "P", "components": [{"name": "A", "transitions": [{"name": "t", "labels": {"l": 1e40}}]}]})",
      R"({"name": "P", "components": [{"name": "A", "transitions": [{"name": "t", "items": [{"type": "controller", "page": 1e20}]}]}]})",
      R"({"name": "P", "components": [{"name": "A", "transitions": [{"name": "t", "items": [{"type": "scale", "end": 1e39}]}]}]})",
      R"({"name": "P", "components": [{"name": "A", "children": [{"type": "text", "fontSize": "30"}]}]})",
  };
  ExpectRefused(bad);

  // In range: the whole part of a fractional int, the extremes of an int.
  ASSERT_TRUE(ui::Package::AddPackage(R"({"name": "P", "components": [{"name": "A", "children": [
      {"type": "text", "name": "a", "fontSize": 30.7, "sortingOrder": -2147483648},
      {"type": "text", "name": "b", "fontSize": 2147483647}]}]})", "", {}));
  auto a = uitest::Make("A", "P");
  ASSERT_TRUE(a);
  // 30.7 becomes 30, so the fraction is dropped; rounding to nearest would give 31.
  EXPECT_EQ(a->GetChild<ui::TextField>("a")->fontSize(), 30);
  // The literal 2147483648 does not fit in an int, so the expected value has a wider signed type,
  // and sortingOrder() is widened for the comparison without changing its value.
  EXPECT_EQ(a->GetChild("a")->sortingOrder(), -2147483648);
  EXPECT_EQ(a->GetChild<ui::TextField>("b")->fontSize(), 2147483647);
}

TEST_F(UiTest, OneCreationMakesABoundedNumberOfObjects) {
  // Six levels of seven copies of the next: 7^6 = 117,649 objects, far over the budget.
  std::string text = R"({"name": "Bomb", "components": [)";
  // Each level Ln holds seven references to the next, from L0 to L5, and L6 ends the chain with
  // one text. The package text stays tiny while the number of objects grows sevenfold per level.
  for (int level = 0; level < 6; ++level) {
    text += R"({"name": "L)" + std::to_string(level) + R"(", "children": [)";
    for (int i = 0; i < 7; ++i)
      text += std::string(i ? "," : "") + R"({"name": "c", "src": "L)" + std::to_string(level + 1) + R"("})";
    text += "]},";
  }
  text += R"({"name": "L6", "children": [{"type": "text", "name": "t"}]}]})";
  // Adding succeeds because reading the descriptions creates no objects; the budget applies when a
  // component is made.
  ASSERT_TRUE(ui::Package::AddPackage(text, "", {}));
  // Counted after the package is added, so that a difference later can come only from objects the
  // refused creation left alive.
  const size_t before = ui::Object::liveCount();
  EXPECT_EQ(ui::Package::CreateObject("Bomb", "L0"), nullptr);
  EXPECT_TRUE(log.Contains("\"Bomb/L0\" would make more than"));
  EXPECT_EQ(ui::Object::liveCount(), before) << "a refused creation leaves nothing behind";

  // Within the budget the same package still works, and the next creation starts afresh.
  auto small = uitest::Make("L3", "Bomb");  // 7^3 copies of L6 and their texts
  ASSERT_TRUE(small);
  // The first copy is still held here. One L3 is 1 + 7 + 49 + 343 components and 343 texts, 743
  // objects, and a budget carried over from the earlier calls would already be used up by the
  // refused L0.
  EXPECT_TRUE(uitest::Make("L3", "Bomb"));
}

TEST_F(UiTest, ManyChildrenAndLongTextsOutliveTheReading) {
  // Texts of lengths around the places where their storage changes, some with escapes; every
  // third child also has a rare setting.
  struct Case {
    size_t length;
    bool escaped;
  };
  const Case cases[] = {{0, false},    {1, false},    {15, false},   {16, true},    {2047, false},
                        {2049, true},  {8191, false}, {8192, false}, {20000, true}, {3, true}};
  std::string text = R"({"name": "Many", "components": [{"name": "A", "children": [)";
  std::vector<std::string> expected;
  // With ten cases, each length is used ten times. The rare setting goes to every third child, and
  // since 3 and 10 share no factor, each length appears both with and without it.
  constexpr int kChildren = 100;  // more than one block of descriptions
  for (int i = 0; i < kChildren; ++i) {
    const Case& c = cases[i % std::size(cases)];
    std::string written(c.length, static_cast<char>('a' + i % 26)), read = written;
    if (c.escaped && c.length > 0) {
      // The description and the expected value differ here: one letter becomes a six-character
      // JSON escape in the text and the two UTF-8 bytes of the same character in the result. A
      // length of 16 is thus written as 21 characters and read back as 17 bytes.
      written.replace(0, 1, "\\u00e9");
      read.replace(0, 1, "\xC3\xA9");
    }
    text += std::string(i ? "," : "") + R"({"type": "text", "name": "t)" + std::to_string(i) + R"(", "text": ")" +
            written + "\"" + (i % 3 == 0 ? R"(, "alpha": 0.5)" : "") + "}";
    expected.push_back(read);
  }
  text += "]}]}";
  ASSERT_TRUE(ui::Package::AddPackage(text, "", {}));
  // Any name or text that still pointed into the reader's buffers would be overwritten by this
  // second reading, and the comparisons below would then find it.
  ASSERT_TRUE(ui::Package::AddPackage(uitest::kOtherPackage, "", {}));  // the reader's buffers used again

  auto a = uitest::Make("A", "Many");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->numChildren(), static_cast<size_t>(kChildren));
  for (int i = 0; i < kChildren; ++i) {
    SCOPED_TRACE(i);
    auto child = a->GetChildAt(static_cast<size_t>(i));
    EXPECT_EQ(child->name(), "t" + std::to_string(i));
    EXPECT_EQ(child->text(), expected[static_cast<size_t>(i)]);
    EXPECT_FLOAT_EQ(child->alpha(), i % 3 == 0 ? 0.5f : 1.0f);
  }
}

TEST_F(UiTest, PackagesAreFoundReAddedAndRemoved) {
  auto first = ui::Package::AddPackage(uitest::kOtherPackage, "UI/Other", {});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "Other");
  EXPECT_EQ(first->assetNamePrefix(), "UI/Other");
  EXPECT_EQ(ui::Package::GetByName("Other"), first);
  // A second add under a known name returns the package already there, even though another prefix
  // is passed.
  EXPECT_EQ(ui::Package::AddPackage(uitest::kOtherPackage, "elsewhere", {}), first) << "added once";
  EXPECT_EQ(first->componentNames(), (std::vector<std::string>{"Content"}));

  // Made before the removal on purpose: the object has to outlive its package, and it is put on
  // stage further down.
  auto made = uitest::Make("Content", "Other");
  EXPECT_TRUE(ui::Package::RemovePackage("Other"));
  EXPECT_FALSE(ui::Package::RemovePackage("Other"));
  EXPECT_EQ(ui::Package::GetByName("Other"), nullptr);
  EXPECT_EQ(uitest::Make("Content", "Other"), nullptr);
  root().AddChild(made);
  EXPECT_TRUE(made->GetChild("closeBtn")->onStage()) << "objects made before stay usable";
}

// Follows the loader's request count step by step: 0 after creation, 1 after the first texture()
// call, 2 after loading everything, and 3 after the reload.
TEST_F(UiTest, AssetsLoadOnUseAndFollowUnloadAndReload) {
  uitest::AssetRequests requests;
  uitest::AddTestPackages(&requests);
  auto pkg = ui::Package::GetByName("Test");
  auto window = uitest::Make("Window");
  auto bg = window->GetChild<ui::Image>("bg");
  EXPECT_TRUE(requests.requests.empty()) << "nothing loads before it is needed";

  auto tex = bg->texture();
  ASSERT_TRUE(tex);
  ASSERT_EQ(requests.requests.size(), 1u);
  // The path is the package's prefix joined with the file's own path, and the extension is passed
  // separately.
  EXPECT_EQ(requests.requests[0].path, "UI/Test/bg");
  EXPECT_EQ(requests.requests[0].extension, ".png");
  EXPECT_EQ(requests.requests[0].type, ui::AssetType::Texture);
  EXPECT_EQ(bg->texture(), tex);
  EXPECT_EQ(requests.requests.size(), 1u) << "loaded once";

  pkg->LoadAllAssets();
  // The image was loaded already, so LoadAllAssets adds one request, for the sound. The count of 2
  // after the unload confirms this, and also that asking for a texture while unloaded sends no
  // request.
  EXPECT_EQ(pkg->loadedAssetCount(), 2u);
  EXPECT_EQ(requests.requests.back().type, ui::AssetType::Sound);

  pkg->UnloadAssets();
  EXPECT_FALSE(pkg->assetsLoaded());
  EXPECT_EQ(pkg->loadedAssetCount(), 0u);
  EXPECT_EQ(bg->texture(), nullptr) << "nothing shows while the assets are unloaded";
  EXPECT_EQ(requests.requests.size(), 2u);
  EXPECT_TRUE(uitest::Make("Window")) << "components can still be made";

  pkg->ReloadAssets();
  // The image object made before the unload gets its texture back without being created again. One
  // more request is made, for the image; the sound is not fetched again here.
  EXPECT_TRUE(bg->texture());
  EXPECT_EQ(requests.requests.size(), 3u);
  EXPECT_EQ(pkg->GetAsset("unknown"), nullptr);
}

TEST_F(UiTest, FailedAssetsAreTriedAgainOnlyAfterAReload) {
  int calls = 0;
  bool fail = true;
  // The loader captures calls and fail by reference, so the test can switch it from failing to
  // working without adding the package again. Both locals must outlive the last load.
  ui::Package::AddPackage(uitest::kTestPackage, "",
                          [&](const std::string& path, const std::string&, ui::AssetType, ui::DestroyMethod&) {
                            ++calls;
                            if (fail) throw std::runtime_error("disk on fire");
                            return std::make_shared<engine::Texture>(path, 1, 1);
                          });
  auto pkg = ui::Package::GetByName("Test");
  EXPECT_EQ(pkg->GetAsset("bg"), nullptr);
  EXPECT_EQ(pkg->GetAsset("bg"), nullptr);
  // The failure is remembered: the second GetAsset returns null without calling the loader. The
  // exception itself ends up in the log and does not reach the caller.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.Contains("disk on fire"));
  fail = false;
  pkg->ReloadAssets();
  auto tex = std::dynamic_pointer_cast<engine::Texture>(pkg->GetAsset("bg"));
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->name(), "bg") << "an empty prefix leaves the file's own path";
}

}  // namespace
