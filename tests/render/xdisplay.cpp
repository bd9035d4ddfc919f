/*
 * Drives and reads an SDL window from the X server's side, over a connection of its own. The calls
 * share g_display, so Open must succeed before any of them but Close. XidOf turns the SDL handle
 * into an X window id, and the input calls end with Sync, so the server has handled their requests
 * on return; SDL sees the events only when the test pumps them.
 */
#include "tests/render/xdisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace xdisplay {

namespace {

Display* g_display = nullptr;

::Window XidOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version from the struct and fails unless it is filled in first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

}  // namespace

bool Open() {
  if (!g_display) g_display = XOpenDisplay(nullptr);
  return g_display != nullptr;
}

void Close() {
  if (g_display) XCloseDisplay(g_display);
  g_display = nullptr;
}

void Sync() { XSync(g_display, False); }

std::vector<uint32_t> Shown(SDL_Window* window, int width, int height) {
  std::vector<uint32_t> out;
  XImage* image = XGetImage(g_display, XidOf(window), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return out;
  out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The mask drops any bits above the 24 of colour, so the values compare equal with 0xRRGGBB.
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  XDestroyImage(image);
  return out;
}

void PointAt(SDL_Window* window, int x, int y) {
  int rx = 0, ry = 0;
  ::Window child;
  // XTest moves the pointer in root coordinates: (10, 20) in a window at (100, 50) becomes (110,
  // 70).
  XTranslateCoordinates(g_display, XidOf(window), DefaultRootWindow(g_display), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(g_display, -1, rx, ry, 0);
  Sync();
}

void Press(unsigned button) {
  XTestFakeButtonEvent(g_display, button, True, 0);
  XTestFakeButtonEvent(g_display, button, False, 0);
  Sync();
}

void PressEscape(SDL_Window* window) {
  // XTest keys go to whichever window holds the focus, so it is set first.
  XSetInputFocus(g_display, XidOf(window), RevertToParent, CurrentTime);
  KeyCode escape = XKeysymToKeycode(g_display, XK_Escape);
  XTestFakeKeyEvent(g_display, escape, True, 0);
  XTestFakeKeyEvent(g_display, escape, False, 0);
  Sync();
}

void AskToClose(SDL_Window* window) {
  ::Window xid = XidOf(window);
  XEvent ev{};
  // The message only asks: the window stays until the program acts on it.
  ev.xclient.type = ClientMessage;
  ev.xclient.window = xid;
  ev.xclient.message_type = XInternAtom(g_display, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(g_display, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(g_display, xid, False, NoEventMask, &ev);
  Sync();
}

}  // namespace xdisplay
