#pragma once
// Screen capture into images and PNG files. Each capture waits for the end of the current
// frame (the singleton's late-frame step, after everything else of the frame has run) and then
// reads the screen, a rectangle of it or what cameras render into an off-screen target.
//
// The platform has no renderer: the screen is what the installed screen source gives (by
// default an opaque black frame of the device screen's size) and a camera draws what the
// installed camera renderer draws (by default nothing, so its target stays transparent).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/Texture2DExtension.h"
#include "platform/async/task.h"

// A rectangle in pixels, origin bottom-left like the image rows.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

enum class TextureFormat { RGBA32, RGB24 };

class CaptureManager : public MonoSingleton<CaptureManager> {
 public:
  enum class ImageFormat { png = 0, jpg = 1 };
  // Receives the captured image; the receiver owns it.
  using Callback = std::function<void(std::shared_ptr<Image>)>;
  using ScreenSource = std::function<Image()>;
  using CameraRenderer = std::function<void(const Camera&, Image& target)>;

  static inline const std::string kDefaultScreenshot = "Screenshot.png";

  // The data folder + "/Photoes/" + name + "." + the format's name; creates the folder.
  static std::string CombinePath(const std::string& name, ImageFormat format = ImageFormat::png);

  // Writes a PNG of the screen to fileName (a relative name inside the data folder), or to
  // "Screenshot.png" when it is empty.
  void CaptureScreen(const std::string& fileName);
  void CaptureScreenTex(const std::string& fileName = {}, Callback callback = {});
  void CaptureRectTex(PixelRect rect, const std::string& fileName = {}, Callback callback = {},
                      TextureFormat format = TextureFormat::RGBA32);
  void CaptureCameraTex(const Camera& camera, PixelRect rect, const std::string& fileName = {},
                        Callback callback = {}, TextureFormat format = TextureFormat::RGBA32);
  void CaptureCameraTex(std::span<const Camera> cameras, PixelRect rect, const std::string& fileName = {},
                        Callback callback = {}, TextureFormat format = TextureFormat::RGBA32);

  // The routines behind the captures: after a capture the image is written as PNG to fileName
  // when it is not empty (whatever its extension), then handed to the callback. A rectangle
  // without area is refused (logged): no image, no file, no callback.
  async::Task<std::shared_ptr<Image>> IECaptureScreenTex(std::string fileName, Callback callback);
  async::Task<std::shared_ptr<Image>> IECaptureRectTex(PixelRect rect, std::string fileName, Callback callback,
                                                       TextureFormat format);
  async::Task<std::shared_ptr<Image>> IECaptureCameraTex(std::vector<Camera> cameras, PixelRect rect,
                                                         std::string fileName, Callback callback,
                                                         TextureFormat format);

  static void SetScreenSource(ScreenSource source);
  static void SetCameraRenderer(CameraRenderer renderer);
  // PNG file bytes of an image (8-bit RGBA, rows written top down).
  static std::vector<uint8_t> EncodeToPNG(const Image& image);

  void OnLateFrame() override;

  static void ResetForTests();

 private:
  async::Task<void> WaitForEndOfFrame();
  static Image Screen();
  // The rectangle of the source in a new image of its size; parts outside the source stay
  // transparent (logged).
  static std::shared_ptr<Image> ReadPixels(const Image& source, PixelRect rect, TextureFormat format);
  static std::shared_ptr<Image> Deliver(std::shared_ptr<Image> image, const std::string& fileName,
                                        const Callback& callback);
  static bool ValidRect(PixelRect rect);

  std::vector<async::Completion<void>> frameEnds_;
};
