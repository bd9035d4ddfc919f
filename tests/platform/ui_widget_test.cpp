/*
 * Checks what single widgets show and report when they are driven by code, by simulated input and
 * by passing time. Simple widgets are built directly, while those that need named children or
 * package settings come from the test packages. Input needs the widget on the root, since typing,
 * submitting and clicking depend on whether it can be reached. Several tests drop the last
 * reference to an object on purpose, to pin down what survives and which listeners still run.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui_test_util.h"

namespace {

using uitest::UiTest;

TEST_F(UiTest, TemplateVariablesShowAfterFlush) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> vars;
    const char* shown;
  };
  // A variable shows its set value, else the default after "=". With neither, or without a closing
  // brace, the braces stay as written, and colour tags pass through untouched.
  const Case cases[] = {
      {"还剩{n=0}次", {}, "还剩0次"},
      {"还剩{n=0}次", {{"n", "3"}}, "还剩3次"},
      {"{a}/{b}", {{"a", "1"}, {"b", "5"}}, "1/5"},
      {"{missing} left", {}, "{missing} left"},
      {"{open", {{"open", "x"}}, "{open"},
      {"[color=#FF0000]{v}[/color]", {{"v", "9"}}, "[color=#FF0000]9[/color]"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    ui::TextField t;
    t.SetTemplateVars(true);
    t.SetText(c.text);
    for (auto& [k, v] : c.vars) t.SetVar(k, v);
    t.FlushVars();
    EXPECT_EQ(t.displayText(), c.shown);
    EXPECT_EQ(t.text(), c.text) << "the text keeps its variables";
  }
  // Template mode is never switched on for this field, so its braces show literally at first.
  // Setting a variable and flushing is enough to have them replaced.
  ui::TextField plain;
  plain.SetText("{n}");
  EXPECT_EQ(plain.displayText(), "{n}");
  plain.SetVar("n", "1");
  EXPECT_EQ(plain.displayText(), "{n}") << "shown only after FlushVars";
  plain.FlushVars();
  EXPECT_EQ(plain.displayText(), "1");
}

TEST_F(UiTest, RichTextMarkup) {
  EXPECT_EQ(ui::RichText::StripMarkup("[color=#FF0000]红[/color][size=24]字[/size][b]粗[/b]"), "红字粗");
  // A tag that is not known stays in the text, and a doubled "[[" stands for one literal bracket.
  EXPECT_EQ(ui::RichText::StripMarkup("[unknown]x[[y"), "[unknown]x[y");
  std::string outside = "[color=#00FF00]fake[/color]";
  // Text from elsewhere has to be escaped before it is joined with markup. Here only the outer red
  // tag acts as markup, and the inner green one survives as visible characters.
  std::string escaped = ui::RichText::Escape(outside);
  ui::RichText r;
  r.SetText("[color=#FF0000]" + escaped + "[/color]");
  EXPECT_EQ(r.plainText(), outside) << "escaped markup shows as text";
}

TEST_F(UiTest, TextInputTyping) {
  uitest::AddTestPackages();
  auto window = uitest::Make("Window");
  root().AddChild(window);
  auto input = window->GetChild<ui::TextInput>("nameInput");
  std::vector<std::string> changes;
  int submits = 0;
  input->onChanged.Add([&](ui::TextInput& i) { changes.push_back(i.text()); });
  input->onSubmit.Add([&](ui::TextInput&) { ++submits; });
  EXPECT_EQ(input->displayText(), "请输入账号");

  // Seven characters are typed. The rest is cut and the call still returns true, so the result
  // does not tell whether everything fitted.
  EXPECT_TRUE(input->Type("账号名字很长的"));
  EXPECT_EQ(input->text(), "账号名字很长") << "cut to 6 characters";
  EXPECT_TRUE(input->Type("账号名字很长"));  // unchanged: no event
  EXPECT_EQ(changes, (std::vector<std::string>{"账号名字很长"}));
  // The limit counts UTF-16 code units: a character beyond U+FFFF takes two of the six.
  EXPECT_TRUE(input->Type("ab\U0001F600\U0001F600cd"));
  EXPECT_EQ(input->text(), "ab\U0001F600\U0001F600");
  EXPECT_TRUE(input->Type("abcde\U0001F600"));
  EXPECT_EQ(input->text(), "abcde") << "never half a character";
  EXPECT_TRUE(input->Type("账号名字很长"));
  // Drops the events of the typing just above, so that the size check further down proves that the
  // calls made by code added none.
  changes.resize(1);
  input->SetPassword(true);
  // The mask has one star for each of the six characters. Once the text is empty, the prompt shows
  // again, unmasked, even in password mode.
  EXPECT_EQ(input->displayText(), "******");
  input->SetText("");  // set by code: no event
  EXPECT_EQ(input->displayText(), "请输入账号");
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_TRUE(input->Submit());
  EXPECT_EQ(submits, 1);

  input->SetEditable(false);
  EXPECT_FALSE(input->Type("x"));
  input->SetEditable(true);
  // The input itself stays editable and touchable here. It is the parent that blocks it, so
  // reachability is judged along the whole chain.
  window->SetTouchable(false);
  EXPECT_FALSE(input->Type("x")) << "an input that cannot be reached takes no typing";
  EXPECT_FALSE(input->Submit());
  EXPECT_EQ(input->text(), "");
}

TEST_F(UiTest, AListenerThatLetsGoOfWhatHoldsTheEventEndsTheCall) {
  uitest::AddTestPackages();
  int later = 0;
  {
    // A page change whose first listener drops the last hold on the component and its
    // controller: the second listener belongs to nothing.
    auto window = uitest::Make("Window");
    auto ctrl = window->GetController("viewCtr");
    // Both pointers have to go, since the window holds the controller too. Dropping just one would
    // leave the controller alive, and the second listener would rightly run.
    ctrl->onChanged.Add([&](ui::Controller&) {
      window.reset();
      ctrl.reset();
    });
    ctrl->onChanged.Add([&](ui::Controller&) { ++later; });
    // The call goes through a plain pointer because the listener empties the shared one while the
    // call is still running. The pointer must not be used after that.
    ui::Controller* raw = ctrl.get();
    raw->SetSelectedIndex(1);
    EXPECT_FALSE(window);
  }
  {
    // The same from a call nested inside another: a click whose listener submits an input
    // that lets go of itself.
    auto input = std::make_shared<ui::TextInput>();
    input->SetSize(100, 40);
    root().AddChild(input);
    auto button = std::make_shared<ui::Button>();
    button->SetSize(100, 40);
    button->SetY(100);
    root().AddChild(button);
    // The input is held by its parent and by this local pointer, so it has to leave the root
    // before the reset can release it.
    input->onSubmit.Add([&](ui::TextInput&) {
      input->RemoveFromParent();
      input.reset();
    });
    input->onSubmit.Add([&](ui::TextInput&) { ++later; });
    ui::TextInput* raw = input.get();
    button->onClick.Add([&, raw](ui::InputEvent&) { raw->Submit(); });
    // Counts in hundreds to keep the click's listener apart from the input's second one, which
    // adds 1. A total of 101 would mean that the released input's listener ran.
    button->onClick.Add([&](ui::InputEvent&) { later += 100; });
    EXPECT_TRUE(root().Click(*button));
    EXPECT_FALSE(input);
    EXPECT_EQ(later, 100) << "the click's own listeners all ran";
  }
  EXPECT_EQ(later, 100);
}

TEST_F(UiTest, ProgressBarValueAndTween) {
  uitest::AddTestPackages();
  auto window = uitest::Make("Window");
  root().AddChild(window);
  auto bar = window->GetChild<ui::ProgressBar>("bar");
  auto fill = bar->GetChild("bar");
  struct Case {
    ui::ProgressTitle type;
    double value, max;
    const char* text;
    float width;
  };
  // The fill is 300 wide at full value: 7 of 20 gives 300 * 0.35 = 105. The share is held between
  // 0 and 1, so 30 of 10 stays at 300 and -1 gives 0. A max of 0 gives an empty bar instead of a
  // division by zero.
  const Case cases[] = {
      {ui::ProgressTitle::ValueAndMax, 7, 20, "7/20", 105},
      {ui::ProgressTitle::Percent, 1, 3, "33%", 100},
      {ui::ProgressTitle::Value, 2.5, 10, "2.5", 75},
      {ui::ProgressTitle::Max, 30, 10, "10", 300},
      {ui::ProgressTitle::Percent, -1, 10, "0%", 0},
      {ui::ProgressTitle::ValueAndMax, 5, 0, "5/0", 0},
  };
  for (auto& c : cases) {
    bar->SetTitleType(c.type);
    bar->SetMax(c.max);
    bar->SetValue(c.value);
    EXPECT_EQ(bar->GetChild("title")->text(), c.text);
    EXPECT_FLOAT_EQ(fill->width(), c.width);
  }

  bar->SetTitleType(ui::ProgressTitle::ValueAndMax);
  bar->SetMax(100);
  bar->SetValue(0);
  bar->TweenValue(100, 1.0f);
  EXPECT_TRUE(bar->tweening());
  // The tween is linear: two quarter-second frames of a 1 s tween from 0 to 100 give 50, and two
  // more end it.
  Frames(2, 0.25f);
  EXPECT_DOUBLE_EQ(bar->value(), 50);
  Frames(2, 0.25f);
  EXPECT_DOUBLE_EQ(bar->value(), 100);
  EXPECT_FALSE(bar->tweening());
  bar->TweenValue(0, 1.0f);
  Frames(1, 0.25f);
  bar->SetValue(10);  // setting the value ends the tween
  // Long enough for the old tween to have reached 0, so a value still at 10 shows that it no
  // longer writes to the bar.
  Frames(4, 0.25f);
  EXPECT_DOUBLE_EQ(bar->value(), 10);
}

TEST_F(UiTest, LabelsAndButtonsShowTitleAndIconInTheirChildren) {
  auto label = std::make_shared<ui::Label>();
  auto title = std::make_shared<ui::TextField>();
  // The label finds its parts by the names "title" and "icon", so the children are named before
  // texts are set.
  title->SetName("title");
  auto icon = std::make_shared<ui::Loader>();
  icon->SetName("icon");
  label->AddChild(title);
  label->AddChild(icon);
  label->SetTitle("99+");
  label->SetIcon("ui://Test/bg");
  EXPECT_EQ(title->text(), "99+");
  EXPECT_EQ(icon->url(), "ui://Test/bg");
  EXPECT_EQ(label->text(), "99+");
  // Goes through the base class reference to show that the general SetText reaches the label's
  // title as well.
  ui::Object& asObject = *label;
  asObject.SetText("5");  // the shared text entry point
  EXPECT_EQ(title->text(), "5");
}

TEST_F(UiTest, LoaderShowsComponentsAndPictures) {
  uitest::AssetRequests requests;
  uitest::AddTestPackages(&requests);
  auto loader = std::make_shared<ui::Loader>();
  root().AddChild(loader);
  loader->SetUrl("ui://Other/Content");
  // Keeping a reference lets the test ask the old content whether it was disposed after the loader
  // has let go of it.
  auto content = loader->component();
  ASSERT_TRUE(content);
  EXPECT_TRUE(content->onStage());
  loader->SetVisible(false);
  EXPECT_FALSE(content->onStage()) << "the content follows its loader";

  loader->SetUrl("ui://Test/bg");
  EXPECT_TRUE(content->disposed()) << "a new url drops the old content";
  EXPECT_EQ(loader->component(), nullptr);
  EXPECT_TRUE(loader->texture());
  auto own = std::make_shared<engine::Texture>("own", 2, 2);
  // A texture set by hand replaces whatever the url had loaded, and the url is emptied so that it
  // does not name something no longer shown.
  loader->SetTexture(own);
  EXPECT_EQ(loader->texture(), own);
  EXPECT_EQ(loader->url(), "");
  // A url into an unknown package still clears the previous picture, so a failed load leaves the
  // loader empty.
  loader->SetUrl("ui://Nowhere/x");
  EXPECT_EQ(loader->texture(), nullptr);
  EXPECT_EQ(loader->numChildren(), 0u);
}

TEST_F(UiTest, GraphHostsSceneObjectsThatFollowItOnStage) {
  auto graph = std::make_shared<ui::Graph>();
  root().AddChild(graph);
  auto wrapper = std::make_shared<ui::SceneWrapper>();
  graph->SetWrapper(wrapper);
  engine::SceneObject* effect = engine::SceneObject::Create("effect");
  engine::SceneObject* model = engine::SceneObject::Create("model");
  // SetTarget hands back the object hosted before, which is null the first time. The caller gets
  // it back alive and has to deal with it.
  EXPECT_EQ(wrapper->SetTarget(effect), nullptr);
  EXPECT_EQ(effect->parent(), wrapper->sceneObject());
  EXPECT_TRUE(effect->activeInHierarchy());
  EXPECT_EQ(ui::DumpTree(*graph), "graph \"\" text=\"effect\"\n");

  std::vector<std::string>& seen = events;
  effect->AddBehaviour<uitest::ActivationLog>(&seen, "effect");
  // Removes whatever was logged while the behaviour was being added, so only the hide and show
  // below are compared.
  seen.clear();
  graph->SetVisible(false);
  graph->SetVisible(true);  // hiding and showing replays the hosted object's activation
  EXPECT_EQ(seen, (std::vector<std::string>{"effect-", "effect+"}));

  EXPECT_EQ(wrapper->SetTarget(model), effect);
  EXPECT_EQ(effect->parent(), nullptr) << "the previous object goes back to the top level";
  EXPECT_TRUE(effect->alive());
  EXPECT_EQ(wrapper->target(), model);

  // Disposing the graph deactivates the hosted object but does not destroy it. It returns to the
  // top level by the time the wrapper is released too.
  graph->Dispose();
  EXPECT_TRUE(model->alive()) << "hosted objects survive their graph";
  EXPECT_FALSE(model->activeInHierarchy());
  wrapper.reset();
  EXPECT_TRUE(model->alive());
  EXPECT_EQ(model->parent(), nullptr);
}

}  // namespace
