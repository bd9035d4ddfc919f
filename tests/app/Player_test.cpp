/*
 * Runs small text scripts through app::Player against a live UI and checks how they parse, step
 * and end. A test builds a tiny screen, hands a script to Play, then compares the end state, the
 * error text, the list of done lines and the presses recorded in calls. Play parses first and then
 * alternates one Step with one frame, so the engine can move on between two looks at the screen.
 * Many scripts give a limit of 0 seconds, which makes a miss fail without a long wait.
 */
#include "app/player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_transport.h"

namespace {

using app::Player;
using Calls = std::vector<std::string>;

class PlayerTest : public testsupport::EngineTest {
 protected:
  // A panel "Login" with the buttons "ok" (title "同意") and "box" (a check box), an input.
  void SetUp() override {
    EngineTest::SetUp();
    panel = std::make_shared<ui::Component>();
    panel->SetName("Login");
    panel->SetSize(600, 600);
    ok = Add<ui::Button>("ok", 0, 0);
    ok->SetTitle("同意");
    ok->onClick.Add([this](ui::InputEvent&) { calls.push_back("ok"); });
    box = Add<ui::Button>("box", 200, 0);
    box->SetMode(ui::ButtonMode::Check);
    box->onClick.Add([this](ui::InputEvent&) { calls.push_back("box"); });
    input = Add<ui::TextInput>("accountInput", 0, 200);
    ui::Root::inst().AddChild(panel);
  }

  // The objects are all 100x50 and must not overlap, or a tap meant for one could land on another:
  // ok covers x 0 to 100, box 200 to 300, and the input starts at y 200.
  template <class T>
  std::shared_ptr<T> Add(const char* name, float x, float y) {
    auto o = std::make_shared<T>();
    o->SetName(name);
    o->SetXY(x, y);
    o->SetSize(100, 50);
    panel->AddChild(o);
    return o;
  }

  // Plays the script frame by frame until it ends (or `frames` pass).
  Player::State Play(const std::string& script, int frames = 600) {
    std::string error;
    auto parsed = Player::Parse(script, &error);
    EXPECT_TRUE(parsed) << error;
    if (!parsed) return Player::State::Failed;
    player = std::move(*parsed);
    // A script that is still running after the last frame comes back as Running, not Failed, so
    // comparing with Done or Failed also catches a script that hangs.
    for (int i = 0; i < frames && player.Step() == Player::State::Running; ++i) Frames(1);
    return player.state();
  }

  std::shared_ptr<ui::Component> panel;
  std::shared_ptr<ui::Button> ok, box;
  std::shared_ptr<ui::TextInput> input;
  // Names of the pressed buttons in order, appended by the click handlers. Tests that play more
  // than one script clear it in between.
  Calls calls;
  // An empty script parses, and Parse takes a null error pointer; this gives the field a value
  // until Play replaces it.
  Player player = *Player::Parse("", nullptr);
};

TEST_F(PlayerTest, ScriptsThatCannotRunAreRefusedWithTheirLine) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"jump ok", "line 1: unknown command \"jump\""},
      {"wait ok\nif ok\nclick ok", "line 2: if without end"},
      {"end", "line 1: end without if"},
      {"click", "line 1: click needs a target"},
      {"click ok |", "line 1: click needs a target"},
      {"click | ok", "line 1: \"|\" needs a target on both sides"},
      {"click ok box", "line 1: two targets need a \"|\" between them"},
      {"click Login//ok", "line 1: an empty name in \"Login//ok\""},
      {"frames x", "line 1: frames needs a whole number"},
      {"frames 1.5", "line 1: frames needs a whole number"},
      {"# fine\n\nclick \"同意", "line 3: a quote is not closed"},
      {"type accountInput", "line 1: type needs a target and a text"},
      {"wait ok\nlogin now", "line 2: login takes nothing"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Player::Parse(c.script, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
  EXPECT_TRUE(Player::Parse(Player::DefaultScript(), nullptr)) << "the built-in script";
}

TEST_F(PlayerTest, PressesTheNamedButtonsThroughTheRootsHitTest) {
  // The same button is found by its quoted title and then by its name. In the last line the first
  // alternative matches nothing, so the second, with its wildcard, is pressed. expect is content
  // with a part of the text: "one" in "player one".
  EXPECT_EQ(Play("wait Login\nclick Login/\"同意\"\ntype Login/accountInput \"player one\"\nexpect accountInput one\n"
                 "click nothing | Log*/ok"),
            Player::State::Done)
      << player.error();
  EXPECT_EQ(calls, (Calls{"ok", "ok"}));
  EXPECT_EQ(input->text(), "player one");
  EXPECT_EQ(player.done().size(), 5u);

  // Something drawn above the button takes the tap: the player waits, then gives up.
  auto cover = std::make_shared<ui::Component>();
  cover->SetSize(1080, 2160);
  cover->SetOpaque(true);
  ui::Root::inst().AddChild(cover);
  calls.clear();
  EXPECT_EQ(Play("click 0 ok"), Player::State::Failed);
  EXPECT_EQ(player.error(), "line 1 (click 0 ok): ok did not come within 0 s");
  EXPECT_TRUE(calls.empty());
  cover->SetVisible(false);
  EXPECT_EQ(Play("click 0 ok"), Player::State::Done);
  EXPECT_EQ(calls, (Calls{"ok"}));
}

TEST_F(PlayerTest, ChecksOnceAndRunsIfBlocksOnWhatShows) {
  // The block under "if missing" holds an if of its own, so skipping it has to run on past the
  // inner end to the outer one.
  const std::string script =
      "if box\n  check box\nend\n"
      "if not box\n  click ok\nend\n"
      "if missing\n  click missing\n  if box\n    click box\n  end\nend\n";
  EXPECT_EQ(Play(script), Player::State::Done) << player.error();
  EXPECT_EQ(calls, Calls{"box"});
  EXPECT_TRUE(box->selected());
  // A second run finds the box checked and leaves it.
  calls.clear();
  EXPECT_EQ(Play(script), Player::State::Done) << player.error();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(box->selected());

  box->SetVisible(false);
  EXPECT_EQ(Play(script), Player::State::Done) << player.error();
  EXPECT_EQ(calls, Calls{"ok"});
  // The match goes one way: the shown text must contain the expected one. 同意 is a part of 不同意, not
  // the reverse, so this fails.
  EXPECT_EQ(Play("expect 0 ok 不同意"), Player::State::Failed);
  EXPECT_EQ(player.error(), "line 1 (expect 0 ok 不同意): ok did not show \"不同意\" within 0 s");
}

TEST_F(PlayerTest, ActsOnlyWhenNoAnswerIsUnderWay) {
  auto transport = testsupport::ScriptedTransport::Install();
  transport->Queue("/slow", testsupport::OkAnswer("{}"), 20);
  bool answered = false;
  web::Request request;
  request.url = "http://127.0.0.1:1/slow";
  web::Send(request, [&](web::Response) { answered = true; });
  // The answer hides the button: the press that was waiting never comes.
  ok->onClick.Add([&](ui::InputEvent&) { EXPECT_FALSE(answered); });
  std::string error;
  auto parsed = Player::Parse("if ok\n  click ok\nend\nframes 2", &error);
  ASSERT_TRUE(parsed) << error;
  player = std::move(*parsed);
  int frames = 0;
  // Step runs in the loop condition, ahead of the hiding below, so one Step can follow the answer
  // while ok still shows. The if must not be taken in that Step, or the click would be left
  // waiting for a hidden button.
  while (player.Step() == Player::State::Running && frames < 100) {
    if (answered) ok->SetVisible(false);
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(player.state(), Player::State::Done) << player.error();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(calls.empty()) << "the if looked after the answer";
  // The answer was queued with a delay of 20, so a higher count shows that the script held still
  // until it came.
  EXPECT_GT(frames, 20);
}

TEST_F(PlayerTest, QuotedTextsMatchTheRawTextOrTheTextAsShown) {
  auto tip = std::make_shared<ui::RichText>();
  tip->SetName("tip");
  tip->SetSize(300, 50);
  tip->SetText("[color=#FF0000]金币不足[/color]");
  panel->AddChild(tip);
  auto gold = std::make_shared<ui::TextField>();
  gold->SetName("gold");
  gold->SetSize(300, 50);
  gold->SetText("金币: {n}");
  // The variable brings markup of its own: the raw text stays "金币: {n}" while the shown text is
  // "金币: 12", and the cases below find the object by either.
  gold->SetVar("n", "[b]12[/b]").FlushVars();
  panel->AddChild(gold);
  const struct {
    const char* script;
    bool found;
  } cases[] = {
      {"wait 0 \"金币不足\"", true},
      {"wait 0 \"[color=#FF0000]金币不足[/color]\"", true},
      {"wait 0 Login/\"金币不足\"", true},
      {"wait 0 \"金币\"", false},  // the whole text, not a part
      {"wait 0 \"金币: 12\"", true},
      {"wait 0 \"金币: {n}\"", true},
      {"expect 0 tip 金币不足", true},
      {"expect 0 gold \": 12\"", true},
      {"expect 0 tip 金币够", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Play(c.script), c.found ? Player::State::Done : Player::State::Failed) << c.script << player.error();
  }
  EXPECT_EQ(Player::Shown(*tip), "金币不足");
  EXPECT_EQ(Player::Shown(*ok), "同意");
}

TEST_F(PlayerTest, LoginRunsTheDefaultLoginUnderItsLine) {
  // A login screen whose channel button shows the main screen; consent is a check box.
  auto login = std::make_shared<ui::Component>();
  login->SetName("LoginZup");
  login->SetSize(1080, 2160);
  auto consent = std::make_shared<ui::Button>();
  consent->SetName("okGButton");
  consent->SetMode(ui::ButtonMode::Check);
  consent->SetXY(0, 1000);
  consent->SetSize(100, 50);
  consent->onClick.Add([this](ui::InputEvent&) { calls.push_back("consent"); });
  auto channel = std::make_shared<ui::Button>();
  channel->SetName("zupLogin");
  channel->SetXY(300, 1000);
  channel->SetSize(100, 50);
  auto main = std::make_shared<ui::Component>();
  main->SetName("Main");
  main->SetSize(1080, 2160);
  // The handler sits on a child of login, so it takes login as a raw pointer; a shared one would
  // make the two keep each other alive.
  channel->onClick.Add([this, login = login.get(), main](ui::InputEvent&) {
    calls.push_back("zupLogin");
    login->SetVisible(false);
    ui::Root::inst().AddChild(main);
  });
  login->AddChild(consent);
  login->AddChild(channel);
  // The default login also looks for "同意", which is the title of the panel's ok button. Left
  // visible, the panel would draw the script into that block.
  panel->SetVisible(false);
  ui::Root::inst().AddChild(login);

  EXPECT_EQ(Play("# a first run\nlogin\nwait 0 Main"), Player::State::Done) << player.error();
  EXPECT_EQ(calls, (Calls{"consent", "zupLogin"}));
  // An if is listed whether or not its block runs, while comments and end lines are not. Nothing
  // follows "if \"同意\"" from its block, because no such text shows.
  EXPECT_EQ(player.done(), (std::vector<std::string>{
                               "login: wait 60 LoginZup | Main", "login: if LoginZup", "login: if okGButton",
                               "login: check okGButton",
                               "login: click zupLogin | quikLogin | velmikQuikLogin | gorvelQuikLogin | druxLogin",
                               "login: if \"同意\"", "login: wait 60 Main", "wait 0 Main"}));

  // Already in: the login only waits for the main screen.
  calls.clear();
  EXPECT_EQ(Play("login"), Player::State::Done) << player.error();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(player.done(), (std::vector<std::string>{"login: wait 60 LoginZup | Main", "login: if LoginZup",
                                                     "login: wait 60 Main"}));
}

}  // namespace
