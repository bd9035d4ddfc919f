/*
 * Ties an SDL window to the UI root and the renderer. PumpEvents turns queued SDL events into root
 * touches, engine input and list scrolling; Present then has the renderer draw the root if its
 * last frame is out of date, and copies that frame to the window. The root's screen size follows
 * the window's, so mouse positions need only the root's own screen conversion. The SDL video
 * subsystem started in Open is stopped by the destructor, or by Open itself when a later step
 * fails.
 */
#include "platform/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/render/display.h"
#include "platform/render/renderer.h"
#include "platform/ui/list.h"
#include "platform/ui/root.h"

namespace render {

namespace {

constexpr float kWheelStep = 120;  // pixels of the design size a wheel notch scrolls

engine::Vector2 ToRoot(int x, int y) {
  return ui::Root::inst().ScreenToRoot({static_cast<float>(x), static_cast<float>(y)});
}

// Climbs from the object hit through its parents, so of nested lists the innermost is returned;
// null when nothing is hit or no list encloses it.
ui::List* ListAt(engine::Vector2 rootPoint) {
  ui::Object::Ptr hit = ui::Root::inst().HitTest(rootPoint);
  for (ui::Object* o = hit.get(); o; o = o->parent())
    if (auto* list = dynamic_cast<ui::List*>(o)) return list;
  return nullptr;
}

}  // namespace

std::unique_ptr<Window> Window::Open(Renderer& renderer, std::string* error, const std::string& title) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Asked first about the driver the environment requests, before SDL is started, and again below
  // about the driver SDL really chose.
  if (std::string why = NoDisplayReason(display, wayland, std::getenv("SDL_VIDEODRIVER")); !why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("no display to open a window on: ") + SDL_GetError() + "; " + std::string(kDisplayHint);
    return nullptr;
  }
  // SDL falls back to a driver that shows nothing when no display answers.
  if (std::string why = NoDisplayReason(display, wayland, SDL_GetCurrentVideoDriver()); !why.empty()) {
    if (error) *error = why;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Portrait, the design's shape, as tall as the display allows.
  SDL_Rect usable{0, 0, 540, 1080};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 540, 1080};
  // A usable area of 1920 by 1040 gives h = 956 and w = 478. On a narrow display usable.w limits w
  // instead, and h is taken again from w to keep the 1:2 shape.
  int h = std::min(2160, static_cast<int>(usable.h * 0.92));
  int w = std::min(h / 2, usable.w);
  h = w * 2;
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(w, 90),
                                        std::max(h, 180), SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  auto made = std::unique_ptr<Window>(new Window(renderer, window));
  made->Resized();
  return made;
}

Window::Window(Renderer& renderer, SDL_Window* window) : renderer_(renderer), window_(window) {}

Window::~Window() {
  // The window has to go while the video subsystem is still running.
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

void Window::Resized() { ui::Root::inst().SetScreenSize(width(), height()); }

bool Window::PumpEvents() {
  ui::Root& root = ui::Root::inst();
  // The axis keeps a wheel's value from the call that saw it until the next call, so code running
  // in between can read it.
  if (wheeled_) {
    engine::Input::SetAxis("Mouse ScrollWheel", 0);
    wheeled_ = false;
  }
  SDL_Event e;
  while (!closed_ && SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: closed_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resized();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) exposed_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !pressed_) {
          engine::Vector2 p = ToRoot(e.button.x, e.button.y);
          ui::Object::Ptr hit = root.HitTest(p);
          pressed_ = true;
          // An id, unlike a pointer, can be compared even if the object is gone by the release. 0
          // marks a press on nothing, which never becomes a click.
          pressedObject_ = hit ? hit->id() : 0;
          root.TouchBegin(0, p);
        }
        break;
      case SDL_MOUSEMOTION:
        if (pressed_) root.TouchMove(0, ToRoot(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && pressed_) {
          engine::Vector2 p = ToRoot(e.button.x, e.button.y);
          pressed_ = false;
          root.TouchEnd(0, p);
          // Tested after TouchEnd, so the click goes by the tree as the touch handlers left it.
          ui::Object::Ptr hit = root.HitTest(p);
          if (hit && pressedObject_ != 0 && hit->id() == pressedObject_) root.ClickLanded(*hit, p);
        }
        break;
      case SDL_MOUSEWHEEL: {
        float notches = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // A purely horizontal wheel movement has no vertical notches and must not touch the axis.
        if (notches == 0) break;
        engine::Input::SetAxis("Mouse ScrollWheel", notches * 0.1f);
        wheeled_ = true;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        if (ui::List* list = ListAt(ToRoot(mx, my))) {
          ui::ScrollPane& pane = list->scrollPane();
          // Positive notches move towards the start: 2 notches take a position of 300 to 60.
          if (list->layout() == ui::ListLayout::SingleRow) pane.SetPosX(pane.posX() - notches * kWheelStep);
          else pane.SetPosY(pane.posY() - notches * kWheelStep);
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0) engine::Input::SetKey("Escape", e.type == SDL_KEYDOWN);
        break;
      default: break;
    }
  }
  return !closed_;
}

void Window::Present() {
  if (closed_) return;
  int w = width(), h = height();
  ui::Root& root = ui::Root::inst();
  if (!renderer_.Current(root, w, h)) {
    renderer_.Render(root, w, h);
    ++draws_;
  }
  // A screenshot may have drawn the frame in between: what counts is whether it is on screen.
  if (renderer_.frames() == shownFrame_ && !exposed_) return;
  // Fetched for each showing, because SDL invalidates a window's surface when the window is
  // resized.
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target) {
    engine::Log::Error(std::string("render: the window has no surface: ") + SDL_GetError());
    // shownFrame_ and exposed_ stay as they were, so the next Present tries again.
    return;
  }
  SDL_BlitSurface(renderer_.surface(), nullptr, target, nullptr);
  SDL_UpdateWindowSurface(window_);
  shownFrame_ = renderer_.frames();
  exposed_ = false;
  ++shows_;
}

}  // namespace render
