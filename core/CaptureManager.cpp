/*
 * Turns the screen, a part of it or a camera picture into an image and, on request, a PNG file.
 * The public capture calls start a coroutine and return at once; the coroutine checks its
 * rectangle, waits in frameEnds_ until OnLateFrame completes the wait, reads the pixels and passes
 * them to Deliver. The picture itself comes from two replaceable functions held in static slots,
 * which are looked up after the wait, so the one installed at that moment counts.
 */
#include "core/CaptureManager.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "core/FileHelper.h"
#include "platform/async/scheduler.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/ui/root.h"

namespace {

// Limits each side of a requested rectangle. At 16384 x 16384 the raw PNG data is 16384 * (4 *
// 16384 + 1) = 1073758208 bytes, which still fits the 32-bit lengths used below.
constexpr int kMaxSide = 16384;
constexpr Image::Pixel kBlack{0, 0, 0, 255};

// A function-local static is built on first use, so a source can be installed during static
// initialisation too. An empty function means the default picture.
CaptureManager::ScreenSource& ScreenSourceSlot() {
  static CaptureManager::ScreenSource source;
  return source;
}

CaptureManager::CameraRenderer& CameraRendererSlot() {
  static CaptureManager::CameraRenderer renderer;
  return renderer;
}

// Writes the highest byte first, as PNG requires: 1920 is 0x780 and becomes 00 00 07 80.
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The type is four letters plus the terminating zero, hence the array of 5; the zero is not
// written. The length field counts the data alone, while the checksum covers type and data.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const std::vector<uint8_t>& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  // An offset rather than a pointer, because the inserts below may move the buffer.
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutBe32(out, static_cast<uint32_t>(crc));
}

}  // namespace

// ---- paths and files ----

std::string CaptureManager::CombinePath(const std::string& name, ImageFormat format) {
  const std::string folder = engine::Application::dataPath() + "/Photoes/";
  FileHelper::CreateDir(folder);
  return folder + name + (format == ImageFormat::jpg ? ".jpg" : ".png");
}

std::vector<uint8_t> CaptureManager::EncodeToPNG(const Image& image) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
  std::vector<uint8_t> header;
  PutBe32(header, static_cast<uint32_t>(image.width));
  PutBe32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  PutChunk(out, "IHDR", header);

  std::vector<uint8_t> raw;
  // Each row takes four bytes per pixel plus one leading filter byte. Widening to size_t before
  // multiplying keeps the product out of int range.
  raw.reserve((static_cast<size_t>(image.width) * 4 + 1) * static_cast<size_t>(image.height));
  for (int row = image.height - 1; row >= 0; --row) {  // PNG rows run top down
    // Filter type 0: the row's bytes follow unchanged.
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      const Image::Pixel& p = image.at(x, row);
      raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
    }
  }
  // The worst-case packed size is reserved first; compress then replaces size with the real
  // length, and the resize below cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  if (compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
    engine::Log::Error("CaptureManager: the image could not be compressed");
    // An empty result is the failure sign that Deliver tests for.
    return {};
  }
  packed.resize(size);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

std::shared_ptr<Image> CaptureManager::Deliver(std::shared_ptr<Image> image, const std::string& fileName,
                                               const Callback& callback) {
  // A failed write is logged but does not stop the delivery: the callback and the awaiting caller
  // still get the image, and both share the same object.
  if (!fileName.empty()) {
    std::vector<uint8_t> png = EncodeToPNG(*image);
    if (png.empty() || !FileHelper::CreateOrReplaceFile(fileName, png))
      engine::Log::Error("CaptureManager: the capture could not be written to " + fileName);
  }
  if (callback) callback(image);
  return image;
}

// ---- sources ----

void CaptureManager::SetScreenSource(ScreenSource source) { ScreenSourceSlot() = std::move(source); }

void CaptureManager::SetCameraRenderer(CameraRenderer renderer) { CameraRendererSlot() = std::move(renderer); }

void CaptureManager::ResetForTests() {
  ScreenSourceSlot() = nullptr;
  CameraRendererSlot() = nullptr;
}

Image CaptureManager::Screen() {
  if (ScreenSourceSlot()) return ScreenSourceSlot()();
  engine::Vector2 size = ui::Root::inst().screenSize();
  Image frame = Image::Blank(static_cast<int>(size.x), static_cast<int>(size.y));
  std::fill(frame.pixels.begin(), frame.pixels.end(), kBlack);
  return frame;
}

// Checks the size alone, since ReadPixels deals with a position outside the source. A width of 0
// or 16385 is refused.
bool CaptureManager::ValidRect(PixelRect rect) {
  if (rect.width > 0 && rect.height > 0 && rect.width <= kMaxSide && rect.height <= kMaxSide) return true;
  engine::Log::Error("CaptureManager: cannot capture a rectangle of " + std::to_string(rect.width) + " x " +
                     std::to_string(rect.height) + " pixels");
  return false;
}

std::shared_ptr<Image> CaptureManager::ReadPixels(const Image& source, PixelRect rect, TextureFormat format) {
  auto image = std::make_shared<Image>(Image::Blank(rect.width, rect.height));
  bool clipped = false;
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      // Maps a target pixel to its source pixel. With rect.x = -2 and width 5, columns 0 and 1
      // stay empty and columns 2 to 4 take source columns 0 to 2.
      const int sx = rect.x + x, sy = rect.y + y;
      if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) {
        clipped = true;
        continue;
      }
      Image::Pixel p = source.at(sx, sy);
      // The image keeps four channels in either format; RGB24 just makes the copied pixels opaque.
      if (format == TextureFormat::RGB24) p.a = 255;
      image->at(x, y) = p;
    }
  }
  if (clipped) engine::Log::Warning("CaptureManager: the rectangle reaches outside the image; that part stays empty");
  return image;
}

// ---- frame end ----

async::Task<void> CaptureManager::WaitForEndOfFrame() {
  // The completion stays in the list until OnLateFrame sets its result, which resumes the routine
  // that awaits the task.
  frameEnds_.emplace_back();
  return frameEnds_.back().task();
}

void CaptureManager::OnLateFrame() {
  // Resumed routines may wait again: they wait for the next frame's end.
  auto due = std::move(frameEnds_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly. Looping over the
  // separate list also keeps the iteration valid when a resumed routine adds a new wait.
  frameEnds_.clear();
  for (auto& frameEnd : due) frameEnd.SetResult();
}

// ---- routines ----

async::Task<std::shared_ptr<Image>> CaptureManager::IECaptureScreenTex(std::string fileName, Callback callback) {
  co_await WaitForEndOfFrame();
  co_return Deliver(std::make_shared<Image>(Screen()), fileName, callback);
}

async::Task<std::shared_ptr<Image>> CaptureManager::IECaptureRectTex(PixelRect rect, std::string fileName,
                                                                     Callback callback, TextureFormat format) {
  // Refused before the wait, so the task ends at once with null instead of at the end of the
  // frame.
  if (!ValidRect(rect)) co_return nullptr;
  co_await WaitForEndOfFrame();
  co_return Deliver(ReadPixels(Screen(), rect, format), fileName, callback);
}

async::Task<std::shared_ptr<Image>> CaptureManager::IECaptureCameraTex(std::vector<Camera> cameras, PixelRect rect,
                                                                       std::string fileName, Callback callback,
                                                                       TextureFormat format) {
  if (!ValidRect(rect)) co_return nullptr;
  co_await WaitForEndOfFrame();
  // One off-screen target of the rectangle's size for every camera, dropped after the read.
  Image target = Image::Blank(rect.width, rect.height);
  // The cameras draw in the order given into the same target, so a later one can draw over an
  // earlier one.
  if (const CameraRenderer& render = CameraRendererSlot())
    for (const Camera& camera : cameras) render(camera, target);
  co_return Deliver(ReadPixels(target, rect, format), fileName, callback);
}

// ---- operations ----

void CaptureManager::CaptureScreen(const std::string& fileName) {
  std::filesystem::path path(fileName.empty() ? kDefaultScreenshot : fileName);
  // A relative name is placed under the data folder and an absolute path is kept. The other
  // captures pass their file name on as it is.
  if (path.is_relative()) path = std::filesystem::path(engine::Application::dataPath()) / path;
  async::Spawn(IECaptureScreenTex(path.string(), {}), "CaptureManager.CaptureScreen");
}

void CaptureManager::CaptureScreenTex(const std::string& fileName, Callback callback) {
  async::Spawn(IECaptureScreenTex(fileName, std::move(callback)), "CaptureManager.CaptureScreenTex");
}

void CaptureManager::CaptureRectTex(PixelRect rect, const std::string& fileName, Callback callback,
                                    TextureFormat format) {
  async::Spawn(IECaptureRectTex(rect, fileName, std::move(callback), format), "CaptureManager.CaptureRectTex");
}

void CaptureManager::CaptureCameraTex(const Camera& camera, PixelRect rect, const std::string& fileName,
                                      Callback callback, TextureFormat format) {
  // The span points at the caller's camera, which is enough because the overload copies it before
  // returning.
  CaptureCameraTex(std::span<const Camera>(&camera, 1), rect, fileName, std::move(callback), format);
}

void CaptureManager::CaptureCameraTex(std::span<const Camera> cameras, PixelRect rect, const std::string& fileName,
                                      Callback callback, TextureFormat format) {
  // The cameras are copied into a vector because the coroutine reads them after its wait, when the
  // caller's span may no longer be valid.
  async::Spawn(IECaptureCameraTex({cameras.begin(), cameras.end()}, rect, fileName, std::move(callback), format),
               "CaptureManager.CaptureCameraTex");
}
