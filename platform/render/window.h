#pragma once
// A desktop window that shows what the renderer draws and feeds the player's input to the UI
// and the engine: the left mouse button as one finger (a release over the object it went down
// on clicks it), the wheel as scrolling of the list under the pointer (and the engine axis
// "Mouse ScrollWheel"), the Escape key as the key "Escape" (the Android back key). The UI root's
// screen is the window's size, so the design area fills it.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace render {

class Renderer;

class Window {
 public:
  // Opens a portrait window of the design's shape scaled to fit the display; nothing (with the
  // reason in `error`, naming DISPLAY and WAYLAND_DISPLAY) without a display, or when SDL has
  // only a video driver that shows nothing.
  static std::unique_ptr<Window> Open(Renderer& renderer, std::string* error, const std::string& title = "Torvessa");
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Delivers the input that has arrived; false once the window has been closed.
  bool PumpEvents();
  // Shows the UI as it stands in the window. The UI is drawn again only when something drawn
  // has changed (or the window's size has) since the frame the window shows; the window is
  // refreshed from that frame when the display asks for it.
  void Present();
  bool closed() const { return closed_; }
  // Presents that drew the UI, and those that put a frame on the screen.
  uint64_t draws() const { return draws_; }
  uint64_t shows() const { return shows_; }

  SDL_Window* sdlWindow() const { return window_; }
  int width() const;
  int height() const;

 private:
  Window(Renderer& renderer, SDL_Window* window);
  void Resized();

  Renderer& renderer_;
  SDL_Window* window_ = nullptr;
  bool closed_ = false;
  bool pressed_ = false;
  bool wheeled_ = false;
  uint32_t pressedObject_ = 0;  // id of the UI object the button went down on
  bool exposed_ = true;         // the display lost what the window showed
  uint64_t shownFrame_ = 0;     // the renderer's frame on the screen
  uint64_t draws_ = 0, shows_ = 0;
};

}  // namespace render
