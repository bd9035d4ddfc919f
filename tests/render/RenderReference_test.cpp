// Shipped screens drawn and compared with their reference images (tests/render/reference; see
// the README for regenerating them), and captures through the capture manager, which read the
// renderer's frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "core/CaptureManager.h"
#include "core/ListExtension.h"
#include "core/Utility.h"
#include "platform/engine/application.h"
#include "screens/MainView.h"
#include "tests/account/login_fixture.h"
#include "tests/battle/battle_fixture.h"
#include "tests/render/render_test_util.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/flavour.h"
#include "view/ConfirmView.h"

namespace {

using rendertest::MatchesReference;

class RenderScreens : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Quiet();
  }
  static render::FrameView Draw() { return rendertest::Renderer().Render(); }
};

TEST_F(RenderScreens, TheConfirmDialogWithChineseText) {
  ConfirmView* dialog = ConfirmView::ShowView();
  ASSERT_NE(dialog, nullptr);
  dialog->SetTitle("退出游戏")->SetDesc("确定要退出游戏吗？未领取的挂机收益会保留。")->SetConfirmTitle("退出");
  Frames(60);  // past the opening animation
  EXPECT_TRUE(MatchesReference(Draw(), "confirm"));
}

TEST_F(RenderScreens, TheMainScreen) {
  // The menu's first activation opens the idle page, whose battle picks enemy paths at random
  // (seeded by the fixture).
  ASSERT_NE(MainView::ShowView(), nullptr);
  Frames(60);
  EXPECT_TRUE(MatchesReference(Draw(), "main"));
}

TEST_F(RenderScreens, ACaptureReadsTheRenderersFrame) {
  app::InstallCaptureScreen();
  engine::Application::SetDataPath(TempDir());
  ConfirmView::ShowView()->SetDesc("截图");
  Frames(30);
  std::shared_ptr<Image> captured;
  CaptureManager::Instance()->CaptureScreenTex(TempDir() + "/shot.png", [&](std::shared_ptr<Image> image) {
    captured = std::move(image);
  });
  Frames(1);
  ASSERT_TRUE(captured);
  Image frame = app::FrameToImage(Draw());
  EXPECT_EQ(captured->width, 1080);
  EXPECT_EQ(captured->height, 2160);
  EXPECT_TRUE(captured->pixels == frame.pixels) << "the capture is the frame";
  int w = 0, h = 0;
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(render::LoadPNG(TempDir() + "/shot.png", w, h, file, &error)) << error;
  ASSERT_EQ(w, 1080);
  ASSERT_EQ(h, 2160);
  bool same = true;
  for (int y = 0; y < h && same; ++y)
    for (int x = 0; x < w && same; ++x) {
      const Image::Pixel& p = frame.at(x, h - 1 - y);
      const uint8_t* q = &file[(static_cast<size_t>(y) * 1080 + static_cast<size_t>(x)) * 4];
      same = p.r == q[0] && p.g == q[1] && p.b == q[2] && p.a == q[3];
    }
  EXPECT_TRUE(same) << "the saved file holds the frame, top row first";

  // A rectangle is read from the same frame: the one-pixel rectangle at the top-left corner.
  CaptureManager::Instance()->CaptureRectTex({0, 2159, 1, 1}, "", [&](std::shared_ptr<Image> image) {
    captured = std::move(image);
  });
  Frames(1);
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->pixels.front(), frame.at(0, 2159));
}

class RenderLogin : public logintest::LoginTest {};

TEST_F(RenderLogin, TheLoginScreen) {
  Start(ChannelID::Kwintu);
  Frames(60);
  // The editor flavour shows its direct login in place of the channel's button.
  EXPECT_TRUE(MatchesReference(rendertest::Renderer().Render(), EditorExtension::isEditor ? "login-editor" : "login"));
}

class RenderBattle : public battletest::BattleTest {};

TEST_F(RenderBattle, ABattleFrameWithFixedSeeds) {
  Kind(4, 3000, 1500, 120);  // an explosive kind
  Growth(4, 40);
  AddHero(1);
  AddHero(2, 4);
  AddHero(3);
  FightSpaceView* field = MakeField(SelectType::关卡);
  ASSERT_NE(field, nullptr);
  field->FreshHeroes({1, 2, 3, 0, 0}, true, nullptr);
  field->Enter(Stage(90101, battletest::Json::array({Row(0, 0.5, 12, 4, 1500), Row(1, 1, 4, 2, 6000, 100)})));
  Frame(150);
  ASSERT_FALSE(field->enemys().empty());
  EXPECT_TRUE(MatchesReference(rendertest::Renderer().Render(), "battle"));
}

// A frame the renderer holds as current is the frame it would draw: frame by frame through
// shipped screens (opening animations, the login's answers, a battle), every frame held current
// is drawn again and must equal the one held. Still screens are held current.
class CurrentFrames {
 public:
  // Steps one frame; false when a frame held current differs from a fresh drawing.
  ::testing::AssertionResult Step(const std::function<void()>& frame) {
    frame();
    render::Renderer& r = rendertest::Renderer();
    ui::Root& root = ui::Root::inst();
    const int w = static_cast<int>(root.screenSize().x), h = static_cast<int>(root.screenSize().y);
    if (!r.Current(root, w, h)) {
      Keep(r.Render());
      return ::testing::AssertionSuccess();
    }
    ++held;
    render::FrameView again = r.Render();
    for (int y = 0; y < again.height; ++y)
      if (std::memcmp(again.at(0, y), &kept[static_cast<size_t>(y) * static_cast<size_t>(again.width) * 4],
                      static_cast<size_t>(again.width) * 4) != 0)
        return ::testing::AssertionFailure() << "a frame held current differs from a fresh one at row " << y;
    return ::testing::AssertionSuccess();
  }
  int held = 0;

 private:
  void Keep(const render::FrameView& f) {
    kept.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height) * 4);
    for (int y = 0; y < f.height; ++y)
      std::memcpy(&kept[static_cast<size_t>(y) * static_cast<size_t>(f.width) * 4], f.at(0, y),
                  static_cast<size_t>(f.width) * 4);
  }
  std::vector<uint8_t> kept;
};

TEST_F(RenderScreens, FramesHeldCurrentAreThoseDrawnThroughADialogAndTheMainScreen) {
  CurrentFrames frames;
  auto step = [] { Frames(1); };
  ConfirmView* dialog = ConfirmView::ShowView();
  ASSERT_NE(dialog, nullptr);
  dialog->SetTitle("退出游戏")->SetDesc("确定要退出游戏吗？");
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(frames.Step(step)) << "dialog frame " << i;
  EXPECT_GT(frames.held, 20) << "the dialog stands still once open";
  ConfirmView::CloseView();
  ListExtension::Seed(11);
  Utility::SeedRandom(11);
  ASSERT_NE(MainView::ShowView(), nullptr);
  for (int i = 0; i < 240; ++i) ASSERT_TRUE(frames.Step(step)) << "main screen frame " << i;
}

TEST_F(RenderLogin, FramesHeldCurrentAreThoseDrawnThroughTheLogin) {
  CurrentFrames frames;
  Start(ChannelID::Kwintu);
  for (int i = 0; i < 240; ++i) ASSERT_TRUE(frames.Step([] { Frames(1); })) << "frame " << i;
  EXPECT_GT(frames.held, 60) << "the login screen stands still once shown";
}

TEST_F(RenderBattle, ABattleIsDrawnEveryFrame) {
  AddHero(1);
  FightSpaceView* field = MakeField(SelectType::关卡);
  ASSERT_NE(field, nullptr);
  field->FreshHeroes({1, 0, 0, 0, 0}, true, nullptr);
  field->Enter(Stage(90102, battletest::Json::array({Row(0, 0.2, 20, 1, 100000)})));
  CurrentFrames frames;
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(frames.Step([] { Frame(1); })) << "frame " << i;
  ASSERT_FALSE(field->enemys().empty());
  const int before = frames.held;
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(frames.Step([] { Frame(1); }));
  EXPECT_EQ(frames.held, before) << "moving enemies make every frame new";
}

}  // namespace
