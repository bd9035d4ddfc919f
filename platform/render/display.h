#pragma once
// Whether a desktop window can be shown. Reads only the values it is given, so that the client
// can ask before it loads any display library and the window can ask again once SDL has chosen
// its video driver.
#include <string>
#include <string_view>

namespace render {

// What a message that no window can be shown tells the player to do.
inline constexpr std::string_view kDisplayHint = "set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running display";

// Why no window can be shown, or "" when one can. `display` and `wayland` are the values of
// DISPLAY and WAYLAND_DISPLAY (null when unset); `driver` is the video driver SDL was told to use
// (SDL_VIDEODRIVER) or the one it chose, null when neither is known yet. SDL's "offscreen" and
// "dummy" drivers show nothing, and without a driver named the window needs one of the two
// variables.
inline std::string NoDisplayReason(const char* display, const char* wayland, const char* driver) {
  auto blank = [](const char* v) { return v == nullptr || *v == '\0'; };
  if (!blank(driver)) {
    std::string name(driver);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (name != "offscreen" && name != "dummy") return "";
    return "no display to open a window on: SDL has only its \"" + name + "\" video driver, which shows nothing; " +
           std::string(kDisplayHint);
  }
  if (blank(display) && blank(wayland))
    return "no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set; " + std::string(kDisplayHint);
  return "";
}

}  // namespace render
