// Shipped screens drawn and compared with their reference images (tests/render/reference; see
// the README for regenerating them), and captures through the capture manager, which read the
// renderer's frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "core/CaptureManager.h"
#include "core/ListExtension.h"
#include "core/TimeExtenstion.h"
#include "core/Utility.h"
#include "platform/engine/application.h"
#include "screens/MainView.h"
#include "tests/account/login_fixture.h"
#include "tests/battle/battle_fixture.h"
#include "tests/render/render_test_util.h"
#include "tests/screens/screen_fixture.h"
#include "view/ConfirmView.h"

namespace {

using rendertest::MatchesReference;

class RenderScreens : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200})"));
    // Quiet: no daily reset and no balloon due.
    role->main().lastWeeTime = TimeExtenstion::GetNowTime(true) + 3600000;
    role->main().lastBalloonTime = role->main().lastWeeTime;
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
  // The menu's first activation opens the idle page, whose battle picks enemy paths at random.
  ListExtension::Seed(11);
  Utility::SeedRandom(11);
  role->main().playerName = "测试玩家";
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
  EXPECT_TRUE(MatchesReference(rendertest::Renderer().Render(), "login"));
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

}  // namespace
