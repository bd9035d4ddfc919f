#pragma once
// The X display of the window tests, kept apart from the tests: Xlib's macros clash with C++
// headers. Input goes through the XTest extension, as from a real pointer and keyboard.
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace xdisplay {

bool Open();
void Close();
// Brings pending requests to the server and waits until it has handled them.
void Sync();
// The window's pixels as the server shows them, 0xRRGGBB, rows top down.
std::vector<uint32_t> Shown(SDL_Window* window, int width, int height);
// Moves the pointer to a point of the window.
void PointAt(SDL_Window* window, int x, int y);
// Presses and releases a pointer button (1 left, 4 and 5 the wheel).
void Press(unsigned button);
// Presses and releases Escape with the keyboard focus on the window.
void PressEscape(SDL_Window* window);
// Asks the window to close, as a window manager's close button does.
void AskToClose(SDL_Window* window);

}  // namespace xdisplay
