// Screen capture: the photo path, captures taken at the end of the frame, rectangles read
// from the screen source and from cameras' off-screen targets, PNG files that decode back,
// and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CaptureManager.h"
#include "core/FileHelper.h"
#include "core/Texture2DExtension.h"
#include "platform/engine/application.h"
#include "platform/ui/root.h"
#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;

// A 4 x 3 screen whose pixel (x, y) is (x, y, 10 x + y, 200).
Image TestScreen() {
  // Each pixel is different, so a flipped row or swapped channel shows up; pixel (2, 1), for
  // example, is (2, 1, 21, 200). The alpha of 200 reveals whether a format keeps alpha or forces
  // it to 255.
  Image image = Image::Blank(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      image.at(x, y) = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(10 * x + y), 200};
  return image;
}

// Points the data folder at the test's temporary folder and the screen source at the known 4 x 3
// image. Both are set before each test, because one test removes the screen source.
class CaptureTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::SetDataPath(TempDir());
    CaptureManager::SetScreenSource(TestScreen);
  }

  // Captures into `captured` through the callback.
  CaptureManager::Callback Keep() {
    // The callback writes into the fixture, so a capture has to finish before its test ends.
    return [this](std::shared_ptr<Image> image) {
      captured = std::move(image);
      ++calls;
    };
  }

  // Gives nullopt when the file cannot be read. The string_view only borrows the bytes, which stay
  // alive until decoding returns.
  static std::optional<Image> ReadPng(const std::string& path) {
    auto bytes = FileHelper::ReadAllBytes(path);
    if (!bytes) return std::nullopt;
    return Texture2DExtension::DecodeImage(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  }

  std::shared_ptr<Image> captured;
  // Counted apart from the image, so that a repeated call or one with a null image is noticed.
  int calls = 0;
};

TEST_F(CaptureTest, PhotosGoToTheirFolderInTheDataFolder) {
  EXPECT_EQ(CaptureManager::CombinePath("shot"), TempDir() + "/Photoes/shot.png");
  EXPECT_EQ(CaptureManager::CombinePath("shot", CaptureManager::ImageFormat::jpg), TempDir() + "/Photoes/shot.jpg");
  // CombinePath creates the folder as well as building the path.
  EXPECT_TRUE(fs::is_directory(TempDir() + "/Photoes"));
}

TEST_F(CaptureTest, TheScreenIsCapturedAtTheEndOfTheFrameAndWrittenAsPng) {
  const std::string file = TempDir() + "/out/screen.jpg";  // PNG whatever the extension
  CaptureManager::Instance()->CaptureScreenTex(file, Keep());
  EXPECT_EQ(calls, 0) << "waits for the end of the frame";
  Frames(1);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(captured->pixels, TestScreen().pixels);
  auto written = ReadPng(file);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->width, 4);
  EXPECT_EQ(written->pixels, TestScreen().pixels) << "rows and channels survive the round trip";
  // Further frames must not repeat the capture: one request gives one callback.
  Frames(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(CaptureTest, ARectangleOfTheScreen) {
  // Rectangles are x, y, width, height. {1, 1, 2, 2} covers x 1 to 2 and y 1 to 2, so its first
  // pixel has blue 10 x 1 + 1 = 11. RGB24 has no alpha, so 200 becomes 255. {3, 0, 2, 1} also asks
  // for x = 4, beyond the last column 3, and that pixel comes back as all zeros.
  const struct {
    const char* what;
    PixelRect rect;
    TextureFormat format;
    std::vector<Image::Pixel> pixels;  // rows bottom up
  } cases[] = {
      {"inside", {1, 1, 2, 2}, TextureFormat::RGBA32, {{1, 1, 11, 200}, {2, 1, 21, 200}, {1, 2, 12, 200}, {2, 2, 22, 200}}},
      {"opaque", {3, 2, 1, 1}, TextureFormat::RGB24, {{3, 2, 32, 255}}},
      {"reaching outside", {3, 0, 2, 1}, TextureFormat::RGBA32, {{3, 0, 30, 200}, {0, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    CaptureManager::Instance()->CaptureRectTex(c.rect, "", Keep(), c.format);
    Frames(1);
    ASSERT_TRUE(captured) << c.what;
    EXPECT_EQ(captured->width, c.rect.width) << c.what;
    EXPECT_EQ(captured->pixels, c.pixels) << c.what;
    // Without this, the next round's check could pass on the image of the previous one.
    captured.reset();
  }
  EXPECT_TRUE(log.Contains("outside"));
}

TEST_F(CaptureTest, AnEmptyFileNameWritesNothingButStillCalls) {
  CaptureManager::Instance()->CaptureRectTex({0, 0, 2, 2}, "", Keep());
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(fs::is_empty(TempDir()));
}

TEST_F(CaptureTest, ARectangleWithoutAreaIsRefused) {
  for (PixelRect rect : {PixelRect{0, 0, 0, 2}, PixelRect{0, 0, 2, -1}}) {
    // The task is held here because its null result shows the refusal, beside the missing file and
    // the callback that is not called.
    auto task = CaptureManager::Instance()->IECaptureRectTex(rect, TempDir() + "/x.png", Keep(), TextureFormat::RGBA32);
    Frames(1);
    ASSERT_TRUE(task.done());
    EXPECT_EQ(task.result(), nullptr);
  }
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(fs::exists(TempDir() + "/x.png"));
  EXPECT_TRUE(log.Contains("cannot capture a rectangle"));
}

TEST_F(CaptureTest, CamerasRenderInOrderIntoOneTargetOfTheRectanglesSize) {
  std::vector<float> order;
  CaptureManager::SetCameraRenderer([&](const Camera& camera, Image& target) {
    // Pushed before the draw below, so the size is 1 for the first camera and 2 for the second.
    // The field of view serves as a tag that tells the cameras apart.
    order.push_back(camera.fieldOfView);
    EXPECT_EQ(target.width, 2);
    EXPECT_EQ(target.height, 1);
    target.at(order.size() == 1 ? 0 : 1, 0) = {static_cast<uint8_t>(camera.fieldOfView), 0, 0, 255};
  });
  Camera first, second;
  first.fieldOfView = 30;
  second.fieldOfView = 90;
  const Camera cameras[] = {first, second};
  CaptureManager::Instance()->CaptureCameraTex(cameras, {0, 0, 2, 1}, "", Keep());
  Frames(1);
  EXPECT_EQ(order, (std::vector<float>{30, 90}));
  ASSERT_TRUE(captured);
  // Both pixels survive only if the cameras share one target and the second does not clear what
  // the first drew.
  EXPECT_EQ(captured->pixels, (std::vector<Image::Pixel>{{30, 0, 0, 255}, {90, 0, 0, 255}}));

  // Removes the renderer, which refers to the local order. A capture without one still calls back,
  // with a transparent image.
  CaptureManager::SetCameraRenderer(nullptr);
  CaptureManager::Instance()->CaptureCameraTex(first, {0, 0, 1, 1}, "", Keep());
  Frames(1);
  EXPECT_EQ(captured->pixels, (std::vector<Image::Pixel>{{0, 0, 0, 0}})) << "nothing drawn";
}

TEST_F(CaptureTest, AScreenshotWithoutANameIsScreenshotPngOfTheDeviceScreen) {
  // Without a screen source the capture falls back to a black frame of the UI root's screen size.
  CaptureManager::SetScreenSource(nullptr);
  ui::Root::inst().SetScreenSize(6, 4);
  CaptureManager::Instance()->CaptureScreen("");
  CaptureManager::Instance()->CaptureScreen("named.png");
  // One frame completes both requests, and both files land in the data folder.
  Frames(1);
  for (const char* name : {"Screenshot.png", "named.png"}) {
    auto written = ReadPng(TempDir() + "/" + name);
    ASSERT_TRUE(written) << name;
    EXPECT_EQ(written->width, 6);
    EXPECT_EQ(written->height, 4);
    // (5, 3) is the last pixel of a 6 x 4 image.
    EXPECT_EQ(written->at(5, 3), (Image::Pixel{0, 0, 0, 255})) << "an opaque black frame";
  }
}

}  // namespace
