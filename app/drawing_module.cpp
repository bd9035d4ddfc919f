// The drawing module's entry: the client's drawing through the renderer and the desktop window.
#include <memory>

#include "app/drawing.h"
#include "app/screen.h"
#include "core/Texture2DExtension.h"
#include "platform/render/window.h"

namespace app {

namespace {

// Adapts the renderer's window to the interface the executable knows, so that main needs no symbol
// of the render library for it.
class Window final : public DesktopWindow {
 public:
  explicit Window(std::unique_ptr<render::Window> window) : window_(std::move(window)) {}
  bool PumpEvents() override { return window_->PumpEvents(); }
  void Present() override { window_->Present(); }

 private:
  std::unique_ptr<render::Window> window_;
};

class ModuleDrawing final : public Drawing {
 public:
  bool Ready(std::string* error) override { return ScreenRenderer(error) != nullptr; }

  bool Screenshot(const std::string& path, std::string* error) override {
    render::Renderer* renderer = ScreenRenderer(error);
    if (!renderer) return false;
    // Drawn afresh first, so the file shows the UI as it stands now and not an earlier picture.
    renderer->Render();
    return renderer->SavePNG(path, error);
  }

  Image Capture() override { return CaptureScreen(); }

  std::unique_ptr<DesktopWindow> OpenWindow(std::string* error) override {
    render::Renderer* renderer = ScreenRenderer(error);
    if (!renderer) return nullptr;
    // The window is opened on the shared screen renderer; main drops the window before it calls
    // Release.
    std::unique_ptr<render::Window> window = render::Window::Open(*renderer, error);
    if (!window) return nullptr;
    return std::make_unique<Window>(std::move(window));
  }

  void Release() override { ReleaseScreenRenderer(); }
};

}  // namespace

}  // namespace app

extern "C" app::Drawing* torvessa_drawing() {
  // One object for the whole run: LoadDrawing keeps this pointer, and callers must not delete it.
  static app::ModuleDrawing drawing;
  return &drawing;
}
