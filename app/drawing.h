#pragma once
// What the client draws with: the renderer and the desktop window live in a module of their
// own (SDL, its fonts and images, the display and sound libraries it pulls in), which the client
// loads only when it draws. A headless run loads none of them.
#include <memory>
#include <string>

struct Image;

namespace app {

// The desktop window of a run, made by the drawing module.
class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;
  // Delivers the input that has arrived; false once the window has been closed.
  virtual bool PumpEvents() = 0;
  // Draws the UI as it stands into the window.
  virtual void Present() = 0;
};

// The drawing module's entry points.
class Drawing {
 public:
  // Makes the renderer (font, drawing library) if it is not there yet; false with the reason.
  virtual bool Ready(std::string* error) = 0;
  // Draws the UI as it stands and writes it as a PNG file; false with the reason.
  virtual bool Screenshot(const std::string& path, std::string* error) = 0;
  // The UI as it stands as a capture image (rows bottom up); black without a renderer.
  virtual Image Capture() = 0;
  // A portrait window on the desktop; nothing (with the reason) without a usable display.
  virtual std::unique_ptr<DesktopWindow> OpenWindow(std::string* error) = 0;
  // Drops the renderer.
  virtual void Release() = 0;

 protected:
  ~Drawing() = default;
};

// The drawing module beside the executable, loaded on first use and kept for the run; nullptr
// with the reason (the module or a library it needs is missing) in `error`.
Drawing* LoadDrawing(std::string* error);
// The drawing module if a run has loaded it, else nullptr; loads nothing.
Drawing* LoadedDrawing();

// Makes the capture manager's screen source read what the drawing module draws, loading the
// module on the first capture; without it the screen reads black.
void CaptureThroughDrawing();
// A black image of the screen's size: the capture of a run that cannot draw.
Image BlackScreen();

}  // namespace app

// The module's one exported symbol.
extern "C" app::Drawing* torvessa_drawing();
