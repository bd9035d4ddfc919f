/*
 * Keeps the one renderer the client draws with and turns its frames into capture images.
 * CaptureScreen gets the renderer from ScreenRenderer, renders and converts the frame, and
 * InstallCaptureScreen hands that function to CaptureManager.
 */
#include "app/screen.h"

#include <memory>

#include "app/drawing.h"
#include "core/CaptureManager.h"
#include "platform/engine/log.h"

namespace app {

namespace {

struct Slot {
  std::unique_ptr<render::Renderer> renderer;
  std::string failure;  // why it could not be made; tried again on the next use
};

Slot& TheSlot() {
  static auto* slot = new Slot();  // never destroyed: outlives static destructors
  return *slot;
}

}  // namespace

render::Renderer* ScreenRenderer(std::string* error) {
  Slot& slot = TheSlot();
  if (!slot.renderer) {
    std::string why;
    slot.renderer = render::Renderer::Create(&why);
    // Creation is tried again on each call, so a reason is logged just when it differs from the
    // last one.
    if (!slot.renderer && why != slot.failure) engine::Log::Error("render: " + why);
    slot.failure = slot.renderer ? std::string() : why;
  }
  if (!slot.renderer && error) *error = slot.failure;
  return slot.renderer.get();
}

void ReleaseScreenRenderer() {
  TheSlot().renderer.reset();
  // Forgetting the reason lets the same failure be logged anew.
  TheSlot().failure.clear();
}

Image FrameToImage(const render::FrameView& frame) {
  Image image = Image::Blank(frame.width, frame.height);
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* row = frame.at(0, y);
    // Turns the rows over: with height 3, frame row 0 goes to image row 2.
    Image::Pixel* out = &image.at(0, frame.height - 1 - y);
    for (int x = 0; x < frame.width; ++x, row += 4) out[x] = {row[0], row[1], row[2], row[3]};
  }
  return image;
}

Image CaptureScreen() {
  render::Renderer* renderer = ScreenRenderer();
  return renderer ? FrameToImage(renderer->Render()) : BlackScreen();
}

void InstallCaptureScreen() { CaptureManager::SetScreenSource(CaptureScreen); }

}  // namespace app
