// The desktop window under a virtual display of its own (the suite runs under xvfb-run): it
// shows the renderer's frame, a click of the pointer presses the shipped button under it, the
// Escape key reaches the engine as the back key, the wheel scrolls the list under the pointer,
// closing the window ends its event loop, and the client plays in a window.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/input.h"
#include "platform/render/window.h"
#include "tests/render/render_test_util.h"
#include "tests/render/xdisplay.h"
#include "tests/screens/screen_fixture.h"
#include "view/ConfirmView.h"

namespace {

class WindowTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(xdisplay::Open()) << "no X display: run under xvfb-run";
    std::string error;
    window = render::Window::Open(rendertest::Renderer(), &error, "Torvessa test");
    ASSERT_TRUE(window) << error;
    Settle(5);
  }
  void TearDown() override {
    window.reset();
    xdisplay::Close();
    ScreenTest::TearDown();
  }

  // Frames of input, game and drawing, with the X server caught up after each.
  void Settle(int frames) {
    for (int i = 0; i < frames; ++i) {
      window->PumpEvents();
      Frames(1);
      window->Present();
      xdisplay::Sync();
    }
  }
  // Runs frames until `done` (at most three seconds).
  bool Until(const std::function<bool()>& done) {
    for (int i = 0; i < 150; ++i) {
      Settle(1);
      if (done()) return true;
      SDL_Delay(20);
    }
    return false;
  }

  std::vector<uint32_t> Shown() { return xdisplay::Shown(window->sdlWindow(), window->width(), window->height()); }
  static std::vector<uint32_t> Frame(const render::FrameView& f) {
    std::vector<uint32_t> out;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const uint8_t* p = f.at(x, y);
        out.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
    return out;
  }

  void PointAt(const ui::Object& o) {
    engine::Vector2 p = ui::Root::inst().RootToScreen(o.LocalToRoot(o.size() / 2));
    xdisplay::PointAt(window->sdlWindow(), static_cast<int>(p.x), static_cast<int>(p.y));
  }

  std::unique_ptr<render::Window> window;
};

TEST_F(WindowTest, ItShowsTheFrameAndAClickPressesTheButtonUnderThePointer) {
  EXPECT_EQ(window->height(), window->width() * 2) << "portrait, the design's shape";
  EXPECT_EQ(ui::Root::inst().screenSize(), (engine::Vector2{float(window->width()), float(window->height())}));
  bool confirmed = false;
  ConfirmView* dialog = ConfirmView::ShowView();
  ASSERT_NE(dialog, nullptr);
  dialog->SetDesc("确定吗？")->SetConfirmAction([&] { confirmed = true; });
  Settle(40);
  std::vector<uint32_t> before = Shown();
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(before == Frame(rendertest::Renderer().frame())) << "the window shows the renderer's frame";

  PointAt(*dialog->confirmBtn);
  xdisplay::Press(1);
  ASSERT_TRUE(Until([&] { return confirmed; }));
  Settle(30);
  EXPECT_FALSE(UIManager::IsShowing(ComName::Confirm));
  EXPECT_TRUE(Shown() != before) << "the dialog is gone from the screen";
}

TEST_F(WindowTest, EscapeIsTheBackKeyTheWheelScrollsTheListUnderThePointerAndClosingEndsTheLoop) {
  auto list = std::make_shared<ui::List>();
  list->SetSize(1080, 1000);
  for (int i = 0; i < 10; ++i) {
    auto item = std::make_shared<ui::Image>();
    item->SetSize(1080, 300);
    list->AddChild(item);
  }
  ui::Root::inst().AddChild(list);
  Settle(2);
  PointAt(*list);
  xdisplay::Press(5);  // the wheel, one notch towards the player
  ASSERT_TRUE(Until([&] { return list->scrollPane().posY() > 0; }));
  EXPECT_EQ(list->scrollPane().posY(), 120);

  xdisplay::PressEscape(window->sdlWindow());
  EXPECT_TRUE(Until([] { return engine::Input::GetKeyDown("Escape"); }));

  xdisplay::AskToClose(window->sdlWindow());
  bool open = true;
  for (int i = 0; i < 150 && open; ++i, SDL_Delay(20)) open = window->PumpEvents();
  EXPECT_FALSE(open);
  EXPECT_TRUE(window->closed());
}

// A still window costs no drawing after its first frame; a change is drawn once; a frame drawn
// between two presents (a screenshot's) is the one the window then shows.
TEST_F(WindowTest, AStillWindowIsNotDrawnAgainAndAChangeIsDrawnOnce) {
  ConfirmView* dialog = ConfirmView::ShowView();
  ASSERT_NE(dialog, nullptr);
  dialog->SetDesc("确定吗？");
  Settle(60);  // past the opening animation
  const uint64_t draws = window->draws(), shows = window->shows();
  Settle(60);
  EXPECT_EQ(window->draws(), draws) << "nothing changed: no drawing";
  EXPECT_EQ(window->shows(), shows) << "nor a copy to the screen";
  EXPECT_TRUE(Shown() == Frame(rendertest::Renderer().frame()));

  dialog->SetDesc("真的确定吗？");
  Settle(10);
  EXPECT_EQ(window->draws(), draws + 1) << "a change is drawn once";
  const std::vector<uint32_t> changed = Shown();
  EXPECT_TRUE(changed == Frame(rendertest::Renderer().frame()));

  dialog->SetDesc("截图之前");
  rendertest::Renderer().Render();  // as a screenshot draws, between two presents
  window->Present();
  xdisplay::Sync();
  EXPECT_EQ(window->draws(), draws + 1) << "the screenshot's frame is current";
  EXPECT_TRUE(Shown() != changed);
  EXPECT_TRUE(Shown() == Frame(rendertest::Renderer().frame())) << "and it is on the screen";
}

TEST_F(WindowTest, SomethingMovingIsDrawnEveryFrame) {
  auto box = std::make_shared<ui::Image>();
  box->SetSize(100, 100);
  ui::Root::inst().AddChild(box);
  Settle(2);
  const uint64_t draws = window->draws();
  for (int i = 0; i < 20; ++i) {
    box->SetX(static_cast<float>(10 * (i + 1)));
    Settle(1);
  }
  EXPECT_EQ(window->draws(), draws + 20);
}

TEST_F(WindowTest, TheClientPlaysInAWindow) {
  const std::string shot = TempDir() + "/window.png";
  // The display driver that SDL loads and unloads in the client keeps allocations that the leak
  // check can no longer name; the client's own leaks are checked by the other tests.
  std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(TORVESSA_APP_PATH) + " --data '" + TempDir() + "' --window --frames 20 --screenshot '" +
                        shot + "' 2>&1";
  int status = -1;
  const std::string out = testsupport::RunCommand(command, status);
  ASSERT_NE(status, -1) << command;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("after 20 frames"), std::string::npos) << out;
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
  std::string error;
  ASSERT_TRUE(render::LoadPNG(shot, w, h, pixels, &error)) << error;
  EXPECT_EQ(h, 2 * w) << "the screen is the window";
  EXPECT_LT(w, 1080);
}

}  // namespace
